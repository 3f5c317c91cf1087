/*
 * The stage of the process-wide station, for emulated controllers that live
 * in a shared library of their own (a card library loaded by the scanner)
 * and must move the same world as everything else in the process.
 *
 * Axes: 0 is X, 1 is Y, 2 is Z. Lengths are millimetres, velocities
 * millimetres per second. The station is made on first use as for the
 * port space (STATION_CONFIG). No function throws; an unknown axis or a
 * station that cannot be made reads as a carriage at rest at 0 and takes
 * no commands. Called from one thread at a time.
 */
#ifndef STATION_STAGE_API_H
#define STATION_STAGE_API_H

#include <stdint.h>

#include "station/port_space.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Starts a move from where the carriage is. 1: started; 0: the target
 * lies beyond a limit switch, so the carriage runs to the switch and stops
 * there; -1: refused (unknown axis, velocity not above 0, target not
 * finite, no station). The velocity is capped at the axis's maximum. */
STATION_API int32_t StationStageMoveTo(int32_t axis, double targetMm, double velocityMmPerS);
STATION_API double StationStagePositionMm(int32_t axis);
STATION_API int32_t StationStageIsMoving(int32_t axis);
/* Stops at once where the carriage is. */
STATION_API void StationStageStop(int32_t axis);
/* -1 on the low limit switch, 1 on the high one, 0 between. */
STATION_API int32_t StationStageAtLimit(int32_t axis);
/* Puts the carriage somewhere at once, clamped to the limits (set-up). */
STATION_API void StationStagePlaceMm(int32_t axis, double positionMm);

#ifdef __cplusplus
}
#endif

#endif
