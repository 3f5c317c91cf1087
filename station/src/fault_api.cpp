// The C face of the station's run-time faults. No exception leaves it.
#include "station/fault_api.h"

#include <exception>
#include <string>

#include "last_error.h"
#include "station/station.h"

extern "C" {

// Returns 0 on success, or -1 with the last error set. A non-zero on sets muteAfterCommands to 0,
// so the board's controller mutes every command it accepts from then on. Zero sets -1, which turns
// muting off. The change is made under the station's lock.
int32_t StationSetProbeMute(int32_t base, int32_t on) {
  try {
    station::Station& station = station::Station::Instance();
    station::Board* board = station.BoardAt(base);
    if (board == nullptr) {
      station::SetLastError("The virtual station has no probe board at " + std::to_string(base) + ".");
      return -1;
    }
    station.Locked([&] { board->Faults().muteAfterCommands = on != 0 ? 0 : -1; });
    return 0;
  } catch (const std::exception& error) {
    station::SetLastError(error.what());
  } catch (...) {
    station::SetLastError("The virtual station could not be made.");
  }
  return -1;
}

}  // extern "C"
