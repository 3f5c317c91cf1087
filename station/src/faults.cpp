/*
 * Counts each event. A fault fires while forced strikes remain, then on every Nth event; fired
 * counts strikes.
 */
#include "station/faults.h"

namespace station {

bool FaultTrigger::Strikes() {
  ++events;
  bool strikes = false;
  if (next > 0) {
    --next;
    strikes = true;
  } else if (every > 0 && events % every == 0) {
    strikes = true;
  }
  if (strikes) ++fired;
  return strikes;
}

}  // namespace station
