/*
 * Test controls of the emulated ACS communication library (libacssim.so),
 * next to the link functions the scanner resolves in it. A test finds these
 * with dlsym in the copy the scanner loaded to switch faults on.
 *
 * The controller behind the link drives the world's X (letter X) and Y
 * (letter Y) at kAcsSimCountsPerMm counts per millimetre. It understands:
 *   "S<a>MO<n>"            motor on/off
 *   "S<a>LV<v>"            velocity, counts/s
 *   "S<a>RP<d>", "B<a>"    relative target, begin the move
 *   "K<a>"                 kill (stop)
 *   "R<a>CP"               "<a>CP:" + the position in 10 characters + "\r\n"
 *   "T0"                   "X <m>\rY <m>\r", m 'R' while the axis runs, else 'S'
 *   "PX HOME" (program)    both axes run into their negative switches, where
 *                          the zero is set once both stand
 *   "SFE<n>"               answers "OK" unless a homing is still running
 *   "ADXSE<n> <v>", "SXGA<n>", "S<a>PI<n>", "S<a>SL<n>", "S<a>EL<n>"
 *                          accepted (gains, position-event trigger)
 * Leading blanks are ignored; accepted commands answer ":", anything else
 * "?\r\n:".
 */
#ifndef STATION_ACS_SIM_H
#define STATION_ACS_SIM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ACSSIM_API __attribute__((visibility("default")))

enum {
  kAcsSimCountsPerMm = 10000
};

typedef enum AcsSimFault {
  /* No controller behind the port: the link does not open. */
  AcsSimNoLink = 1,
  /* The controller takes commands and never finishes one: the reply stays
   * pending. */
  AcsSimNoAnswer = 2,
  /* The drive never turns: moves are reported running until killed. */
  AcsSimStall = 3,
  /* The next move runs into a limit switch halfway and stops there. */
  AcsSimLimitTrip = 4
} AcsSimFault;

/* Switches one fault on (nonzero) or off; 0, or -1 for an unknown fault. */
ACSSIM_API int32_t AcsSimSetFault(int32_t fault, int32_t on);
/* Every fault off, the link closed, zero at the world's zero. */
ACSSIM_API void AcsSimReset(void);
/* The position-event window last armed on X, in counts, and its interval
 * (0 when none was armed). */
ACSSIM_API void AcsSimPegWindow(int32_t* startCounts, int32_t* endCounts, int32_t* interval);

#ifdef __cplusplus
}
#endif

#endif
