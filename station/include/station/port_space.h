/*
 * The virtual station's port space, as the probe library's "virtual" port
 * backend sees it.  libfifo loads the station library at run time and
 * resolves these functions by name, so the probe library never links the
 * station: it meets the emulated board at the same place where it meets a
 * real parallel port (three byte-wide registers at base, base+1, base+2).
 *
 * All functions are called from one thread at a time.
 */
#ifndef STATION_PORT_SPACE_H
#define STATION_PORT_SPACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define STATION_API __attribute__((visibility("default")))

typedef struct StationPort StationPort;

/* Opens the parallel port at `base` in the process-wide station (made on
 * first use from the ini file named by STATION_CONFIG, or the defaults).
 * A port without a board opens too: it reads as an empty port, so the
 * board's reset never completes.  Returns NULL only when the station
 * cannot be made (its configuration is unreadable); StationLastError()
 * then says why. */
STATION_API StationPort* StationPortOpen(int32_t base);
STATION_API void StationPortClose(StationPort* port);

/* Port registers: `address` is base (data), base+1 (status) or base+2
 * (control); other addresses read 0xFF and ignore writes. */
STATION_API uint8_t StationPortIn(StationPort* port, int32_t address);
STATION_API void StationPortOut(StationPort* port, int32_t address, uint8_t value);

/* The station clock, which paces the emulated devices.  In real mode it
 * follows the monotonic clock (optionally scaled); in stepped mode it only
 * moves when the devices are accessed or somebody sleeps on it, which makes
 * tests deterministic and lets long time-outs pass instantly. */
STATION_API int64_t StationClockNowUs(void);
STATION_API void StationClockSleepUs(int64_t microseconds);

/* Text of the last failure of StationPortOpen, in the station's own words. */
STATION_API const char* StationLastError(void);

#ifdef __cplusplus
}
#endif

#endif
