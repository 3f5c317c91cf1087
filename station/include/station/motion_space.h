/*
 * The virtual station's stage controller, as a program that drives the scan
 * table finds it: a serial controller answers on a pseudo-terminal whose
 * path the program opens in place of the COM port's device, a port-space
 * controller answers at its I/O addresses.  The program loads the station
 * library at run time (the same file the probe library loads, so both meet
 * one world) and resolves these functions by name.  The controllers behind
 * a vendor library (the PI card, the ACS link) live in libraries of their
 * own and need nothing here.
 *
 * The controller is the one the [Motion] section of the station's config
 * names; it is made on the first call.  All functions are called from one
 * thread at a time.
 */
#ifndef STATION_MOTION_SPACE_H
#define STATION_MOTION_SPACE_H

#include <stdint.h>

#include "station/port_space.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Copies the device path the serial controller answers on as COM port
 * `comPort` into `path` (NUL-terminated) and returns its length; 0 when no
 * serial controller answers as that port; -1 when the station or the
 * pseudo-terminal cannot be made, or the path does not fit in `size`
 * (StationLastError() says why). */
STATION_API int32_t StationSerialDevice(int32_t comPort, char* path, int32_t size);

/* The port space of the stage controllers (apart from the probe's parallel
 * ports): addresses where no controller answers read 0xFF and ignore
 * writes. */
STATION_API uint8_t StationMotionIn(int32_t address);
STATION_API void StationMotionOut(int32_t address, uint8_t value);

#ifdef __cplusplus
}
#endif

#endif
