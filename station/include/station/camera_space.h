/*
 * The virtual station's camera, as a program's video capture finds it: the
 * program loads the station library at run time (the same file the probe
 * library loads, so both meet one world) and resolves this function by
 * name.  The camera looks down at the part beside the probe and follows
 * the stage.  Called from one thread at a time.
 */
#ifndef STATION_CAMERA_SPACE_H
#define STATION_CAMERA_SPACE_H

#include <stdint.h>

#include "station/port_space.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Renders one picture of `width` x `height` pixels at `mmPerPixel` around
 * the stage's present X and Y into `rgb` (3 bytes a pixel, rows from the
 * top, width * height * 3 bytes): the part's heights shaded from dark (low)
 * to bright (high), holes dark blue, a red cross at the probe spot in the
 * centre; +X to the right, +Y up.  0 on success; -1 when a size lies
 * outside 1..4096, the scale is not a finite number above 0, `rgb` is null
 * or the station cannot be made (StationLastError() says why). */
STATION_API int32_t StationCameraFrame(int32_t width, int32_t height, double mmPerPixel, uint8_t* rgb);

#ifdef __cplusplus
}
#endif

#endif
