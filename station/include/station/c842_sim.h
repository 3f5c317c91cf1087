/*
 * Test controls of the emulated C-842 servo card (libc842sim.so), next to
 * the card functions the scanner resolves in it. A test loads the library
 * itself (or finds these with dlsym in the copy the scanner loaded) to
 * switch faults on before it drives the card.
 *
 * The card counts kC842SimCountsPerMm counts per millimetre of the world's
 * axis; card axis 1 moves the world's X, card axis 2 its Y.
 */
#ifndef STATION_C842_SIM_H
#define STATION_C842_SIM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define C842SIM_API __attribute__((visibility("default")))

enum {
  kC842SimCountsPerMm = 10000
};

typedef enum C842SimFault {
  /* The drive never turns: the card keeps reporting the axis as moving
   * while the carriage stays where it was. */
  C842SimStall = 1,
  /* Once stopped, the position reading swings by 30 counts from one
   * reading to the next, so the axis never settles. */
  C842SimDrift = 2,
  /* The next move runs into a limit switch halfway and stops there. */
  C842SimLimitTrip = 3,
  /* The card does not answer: the driver does not open, no board answers,
   * commands are refused with an error and positions read 0. */
  C842SimMute = 4
} C842SimFault;

/* Switches one fault on (nonzero) or off. Returns 0, or -1 for an unknown
 * fault. */
C842SIM_API int32_t C842SimSetFault(int32_t fault, int32_t on);
/* Every fault off and the card as at power-on: card zero at the world's
 * zero, default velocity, nothing opened. The world is left as it is. */
C842SIM_API void C842SimReset(void);

#ifdef __cplusplus
}
#endif

#endif
