/*
 * The virtual station's probe faults that a program switches while it
 * runs, for window and program tests that meet the station through the
 * library the probe library loaded.  Called from one thread at a time.
 */
#ifndef STATION_FAULT_API_H
#define STATION_FAULT_API_H

#include <stdint.h>

#include "station/port_space.h"

#ifdef __cplusplus
extern "C" {
#endif

/* on nonzero: the probe controller behind the board at `base` answers no
 * command from now on, as a hung controller or a pulled cable does; 0: it
 * answers again.  0 on success; -1 when no board sits at `base` or the
 * station cannot be made (StationLastError() says why). */
STATION_API int32_t StationSetProbeMute(int32_t base, int32_t on);

#ifdef __cplusplus
}
#endif

#endif
