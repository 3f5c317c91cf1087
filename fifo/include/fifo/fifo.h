/*
 * fifo: the KestraProbe interface library.
 *
 * Plain C exports with fixed names and layouts.  A result described as a
 * bool is one byte, 1 for success and 0 for failure; a failed call leaves
 * its reason in the library's error code (FifoGetError, FifoGetErrorString).
 * Every command-sending export clears the error code first, so it always
 * describes the most recent operation.  Texts and records returned by the
 * library live in its own static buffers and stay valid until the next call
 * of the same export; callers free nothing.
 *
 * The library keeps one connection for the whole process and is meant to be
 * driven by one thread at a time.
 *
 * The port backend is chosen by the environment variable FIFO_BACKEND when a
 * port is initialised: "ppdev" (default), "raw" or "virtual".
 */
#ifndef FIFO_FIFO_H
#define FIFO_FIFO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(FIFO_BUILDING_LIBRARY)
#define FIFO_API __attribute__((visibility("default")))
#else
#define FIFO_API
#endif

/* One byte: 1 success, 0 failure. */
typedef uint8_t FifoBool;

/* Error codes left by the exports (FifoGetError). */
enum {
  FIFO_ERROR_NONE = 0,
  FIFO_ERROR_COMMUNICATION = 1,
  FIFO_ERROR_PARAMETERS = 2,
  FIFO_ERROR_TIMEOUT = 3,
  FIFO_ERROR_OLD_MCU_VERSION = 4,
  FIFO_ERROR_UNCALIBRATED_LENS = 5,
  FIFO_ERROR_REENTRANCE = 6,
  FIFO_ERROR_UPLOAD_SIZE = 9,
  FIFO_ERROR_BAD_STATUS = 11,
  FIFO_ERROR_PROBE_MESSAGE = 21
};

/* Port error codes (FifoGetPortError). */
enum {
  FIFO_PORT_OK = 0,
  FIFO_PORT_DEVICE_UNAVAILABLE = 1,
  FIFO_PORT_NOT_READY = 2,
  FIFO_PORT_REGISTER_TEST_FAILED = 3
};

/* Reply kinds (FifoGetLinkRxStatus). */
enum {
  FIFO_REPLY_NOTHING = 0,
  FIFO_REPLY_DATA = 1,
  FIFO_REPLY_ERROR = 2,
  FIFO_REPLY_ACKNOWLEDGE = 3
};

/* Connection, port and errors. */
FIFO_API FifoBool FifoInit(int16_t base);
FIFO_API FifoBool FifoInitEx(int32_t base);
FIFO_API int32_t FifoDetect(void);
FIFO_API FifoBool FifoPortInit(int16_t base);
FIFO_API void FifoTerminate(void);
FIFO_API void FifoResetFifo(void);
FIFO_API uint8_t FifoReadByte(void);
FIFO_API void FifoWriteByte(uint8_t value);
FIFO_API FifoBool FifoWriteDividerToEPLD(int32_t word);
FIFO_API uint8_t FifoGetPortError(void);
FIFO_API uint8_t FifoGetLinkRxStatus(void);
FIFO_API uint8_t FifoGetError(void);
FIFO_API const char* FifoGetErrorString(void);
FIFO_API int32_t FifoGetTimeOut(void);
FIFO_API int32_t FifoSetTimeOut(int32_t milliseconds);

/* Generic commands: `command` is two characters; `argument` may be null. */
FIFO_API int32_t FifoReadInteger(const char* command, const char* argument);
FIFO_API const char* FifoReadString(const char* command, const char* argument);
FIFO_API FifoBool FifoWriteInteger(const char* command, int32_t value);
FIFO_API FifoBool FifoWriteString(const char* command, const char* argument);
FIFO_API FifoBool FifoRead(const char* source, void* buffer, int32_t bytes, uint16_t* words);

/* Versions and the in-bit set. */
FIFO_API int32_t FifoGetMCUVersion(void);
FIFO_API int32_t FifoGetMCUVersionRequired(void);
FIFO_API int32_t FifoGetDSPVersion(void);
FIFO_API FifoBool FifoSetInBitSet(int32_t flags);
FIFO_API FifoBool FifoGetInBitSetAvailability(int32_t flags);

#ifdef __cplusplus
}
#endif

#endif
