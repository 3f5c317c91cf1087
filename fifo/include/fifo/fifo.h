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

#include <stddef.h>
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

#if defined(__cplusplus)
#define FIFO_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define FIFO_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

#pragma pack(push, 1)

/* One measurement, 16 bytes, little-endian, as the controller delivers it. */
typedef struct FifoMeasurement {
  uint16_t PulseX;  /* encoder pulses of the first axis (low 16 bits); with the
                       rough distance estimate on, bytes 0..3 are a float32 in mm */
  uint16_t PulseY;  /* encoder pulses of the second axis */
  float Distance;   /* measured distance, mm */
  uint16_t Snr;     /* signal-to-noise ratio, 0..1023 */
  uint16_t Sat;     /* saturated pixels */
  uint16_t Total;   /* total signal, 0..32767 */
  uint8_t BitSet;   /* 0 valid; 255 rejected by the library's filter */
  uint8_t Tag;      /* running counter of streamed records, modulo 256 */
} FifoMeasurement;

/* One lens record, 256 bytes, in the order the controller delivers it.
   Bytes without a name are the controller's and are carried unchanged. */
typedef struct FifoLens {
  int16_t NominalSize;          /*   0: shown as the number before " mm" */
  char Letter;                  /*   2: shown after the number, 0 for none */
  uint8_t Reserved3;
  uint32_t Word4;               /*   4: sent most significant byte first */
  float RangeMin;               /*   8: lower end of the working range, mm */
  float RangeMax;               /*  12: upper end of the working range, mm */
  uint16_t DefaultPower;        /*  16 */
  uint16_t DefaultFinePower;    /*  18 */
  uint8_t Reserved20[16];
  int16_t ReferenceLevels[4];   /*  36..42: raw-signal reference levels */
  uint8_t Reserved44[2];
  int16_t PixelAxis[2];         /*  46, 48: pixel axis of the probe graphs */
  uint8_t Reserved50[4];
  uint16_t RdeCalibration;      /*  54: non-zero when calibrated for the rough distance estimate */
  uint8_t Reserved56[16];
  uint32_t Words72[5];          /*  72: sent most significant byte first */
  uint8_t Reserved92[8];
  int16_t ZTweakUser;           /* 100: user Z tweak, -30000..30000 */
  uint8_t Reserved102[14];
  uint16_t NotchCalibration[2]; /* 116, 118: non-zero when calibrated for the notch filter */
  uint8_t Reserved120[4];
  uint32_t Words124[2];         /* 124: sent most significant byte first */
  uint32_t Words132[4];         /* 132: sent most significant byte first */
  uint8_t Reserved148[108];
} FifoLens;

#pragma pack(pop)

FIFO_STATIC_ASSERT(sizeof(FifoMeasurement) == 16, "a measurement record is 16 bytes");
FIFO_STATIC_ASSERT(sizeof(FifoLens) == 256, "a lens record is 256 bytes");
FIFO_STATIC_ASSERT(offsetof(FifoMeasurement, Distance) == 4 && offsetof(FifoMeasurement, Tag) == 15,
                   "measurement fields at their offsets");
FIFO_STATIC_ASSERT(offsetof(FifoLens, RangeMin) == 8 && offsetof(FifoLens, DefaultPower) == 16 &&
                       offsetof(FifoLens, ReferenceLevels) == 36 && offsetof(FifoLens, PixelAxis) == 46 &&
                       offsetof(FifoLens, RdeCalibration) == 54 && offsetof(FifoLens, Words72) == 72 &&
                       offsetof(FifoLens, ZTweakUser) == 100 &&
                       offsetof(FifoLens, NotchCalibration) == 116 &&
                       offsetof(FifoLens, Words124) == 124 && offsetof(FifoLens, Words132) == 132,
                   "lens fields at their offsets");

/* Stream handlers, called on the caller's thread from inside
   FifoReadMeasurementStream(Ex).  The record is valid only during the call;
   a measurement handler returns non-zero to go on. */
typedef void (*FifoStreamStartHandler)(void);
typedef FifoBool (*FifoStreamMeasurementHandler)(int32_t index, FifoMeasurement* record);
typedef void (*FifoStreamEndHandler)(int32_t index, int32_t count);

/* Trigger modes of runs and streams. */
enum { FIFO_TRIGGER_TIME = 0, FIFO_TRIGGER_PULSE = 1, FIFO_TRIGGER_TIME_TRIGGER = 2 };

/* In-bit set flags. */
enum {
  FIFO_INBIT_ROUGH_DISTANCE = 0x0001,
  FIFO_INBIT_PULSES = 0x0002,
  FIFO_INBIT_NOTCH_FILTER = 0x0004,
  FIFO_INBIT_DOUBLE_PEAK = 0x2000,
  FIFO_INBIT_SECOND_BOARD = 0x4000
};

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
  FIFO_ERROR_PROGRAM_IMAGE = 15, /* the probe dialog plugin could not be loaded or started */
  FIFO_ERROR_PROBE_MESSAGE = 21,
  FIFO_ERROR_DOUBLE_PEAK_INIT = 23,
  FIFO_ERROR_DOUBLE_PEAK_UNINITIALISED = 24,
  FIFO_ERROR_DOUBLE_PEAK_TIMEOUT = 25,
  FIFO_ERROR_DOUBLE_PEAK_REPLY_SIZE = 26,
  FIFO_ERROR_DOUBLE_PEAK_REPLY_DATA = 27,
  /* 28..37: the analysis program's statuses 6..15 */
  FIFO_ERROR_DOUBLE_PEAK_ANALYSIS_FIRST = 28,
  FIFO_ERROR_UNKNOWN = 38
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

/* Measurements. */
FIFO_API FifoBool FifoReadMeasurement(FifoMeasurement* record);
FIFO_API FifoBool FifoCapture(uint8_t reference);
FIFO_API FifoBool FifoBeginReadMeasurements(uint16_t count, uint16_t count2, uint8_t divide,
                                           int32_t interval, uint8_t trigger, uint16_t encoderMode);
FIFO_API FifoBool FifoBeginReadMeasurementsEx(uint16_t count, uint16_t count2, uint8_t divide,
                                             int32_t interval, uint8_t trigger, uint16_t encoderMode,
                                             uint8_t extension1, int8_t extension2, uint8_t extension3);
FIFO_API int32_t FifoGetMeasurementsCount(void);
FIFO_API FifoBool FifoGetMeasurements(FifoMeasurement* records, uint16_t count);
FIFO_API int32_t FifoAbortMeasurements(void);
FIFO_API FifoBool FifoBeginReadMeasurementStream(int32_t interval, uint8_t trigger, uint16_t encoderMode);
FIFO_API FifoBool FifoBeginReadMeasurementStreamEx(int32_t interval, uint8_t trigger,
                                                  uint16_t encoderMode, uint8_t extension1,
                                                  int8_t extension2, uint8_t extension3);
FIFO_API FifoBool FifoGetMeasurementStream(FifoMeasurement* record);
FIFO_API FifoBool FifoReadMeasurementStream(int32_t interval, uint8_t trigger,
                                           FifoStreamStartHandler onStart,
                                           FifoStreamMeasurementHandler onMeasurement,
                                           FifoStreamEndHandler onEnd, uint16_t encoderMode);
FIFO_API FifoBool FifoReadMeasurementStreamEx(int32_t interval, uint8_t trigger,
                                             FifoStreamStartHandler onStart,
                                             FifoStreamMeasurementHandler onMeasurement,
                                             FifoStreamEndHandler onEnd, uint16_t encoderMode,
                                             uint8_t extension1, int8_t extension2,
                                             uint8_t extension3);
FIFO_API FifoBool FifoReadRawData(uint8_t kind, void* buffer, int32_t bytes, uint16_t* words);
FIFO_API FifoBool FifoSetMeasurementFilter(uint8_t kind, uint16_t low, uint16_t high);
FIFO_API FifoBool FifoGetPulsesCount(uint16_t* first, uint16_t* second, uint16_t* third);
FIFO_API int32_t FifoGetMaxFrequency(void);
FIFO_API int32_t FifoGetMaxFrequencyEx(int32_t argument);

/* Lenses, EEPROM records and instrument settings. */
FIFO_API int32_t FifoGetLensCount(void);
FIFO_API FifoBool FifoGetLens(uint8_t index, FifoLens* lens);
FIFO_API FifoBool FifoSetLens(uint8_t index, const FifoLens* lens);
FIFO_API int32_t FifoGetActiveLensIndex(void);
FIFO_API FifoBool FifoSetActiveLensIndex(uint8_t index);
FIFO_API int16_t FifoGetLensZTweakUser(uint8_t index);
FIFO_API FifoBool FifoSetLensZTweakUser(uint8_t index, int16_t tweak);
/* The 12-byte head record; bytes 0..3 are the head's serial number. */
FIFO_API const uint8_t* FifoGetHeadEerom(void);
FIFO_API int32_t FifoGetHeadSN(void);
/* The 256-byte instrument record, or null when it could not be read. */
FIFO_API const uint8_t* FifoGetInstrumentEerom(void);
FIFO_API FifoBool FifoSetInstrumentEerom(const uint8_t* record);
FIFO_API FifoBool FifoFormatEerom(int32_t serial, uint8_t instrument);
FIFO_API int32_t FifoGetMCUVersion(void);
FIFO_API int32_t FifoGetMCUVersionRequired(void);
FIFO_API int32_t FifoGetDSPVersion(void);
FIFO_API FifoBool FifoResetDSPs(void);
FIFO_API FifoBool FifoSetPower(uint8_t channel, uint16_t power);
FIFO_API int32_t FifoGetPower(int8_t channel);
FIFO_API FifoBool FifoSetFrequency(int32_t hertz);
FIFO_API FifoBool FifoSetDACValue(uint16_t value);
FIFO_API FifoBool FifoSetAOVoltage(float volts);
FIFO_API FifoBool FifoSetInBitSet(int32_t flags);
FIFO_API FifoBool FifoGetInBitSetAvailability(int32_t flags);

/* Double-peak analysis, done by an outside program the library starts (or
   finds running) and talks to through a shared block and two named
   semaphores; see the README for how the program and the names are found.
   Each call blocks its caller until the program answers or the call's wait
   runs out (error 25, the bridge stays set up). */
FIFO_API FifoBool FifoInitDoublePeak(void);
FIFO_API FifoBool FifoTerminateDoublePeak(void);
FIFO_API FifoBool FifoSetDoublePeakLens(void);
FIFO_API FifoBool FifoGetMaxDoublePeakFrequency(int32_t argument, int32_t* maximum);
FIFO_API FifoBool FifoBeginReadDoublePeakMeasurements(uint16_t count, int32_t periodUs, uint8_t flag);
FIFO_API FifoBool FifoGetDoublePeakMeasurementsNum(int32_t* count);
FIFO_API FifoBool FifoGetDoublePeakMeasurements(FifoMeasurement* records, uint16_t count, int32_t* first,
                                                int32_t* second);
/* The result carries no meaning. */
FIFO_API FifoBool FifoShowDoublePeakGraph(float startX, float stepX);

/* The library's own probe dialog: a live view of the probe (distance, Z,
   statistics, raw-signal, contrast and spectrum graphs) with its power,
   fine power and frequency.

   The dialog's window code lives in a plugin, libfifo_dialog.so, that
   ShowProbeDialog loads at run time, so that this library itself needs no
   window toolkit.  The plugin is looked for beside libfifo.so; the
   environment variable FIFO_DIALOG_PLUGIN, when set, names it instead.  The
   dialog makes its own application object when the calling program has
   none, so a plain C program may call it; without a display (no DISPLAY,
   WAYLAND_DISPLAY or QT_QPA_PLATFORM) it refuses to start.

   The dialog's events, passed to the caller's handler before the dialog
   handles them: `window` is an opaque handle of the dialog, the same for
   every call of one showing; `message` the window toolkit's event number
   (Qt's QEvent::Type: 17 show, 18 hide, 19 close, 24 activate, 13 move,
   14 resize, 6 key press, 2 mouse press ...); `first` and `second` its
   parameters: width and height for a resize, x and y for a move and for
   mouse events, Qt's key code and modifier flags for key events, 0 and 0
   otherwise.  The handler only observes; it runs on the caller's thread
   and may call the library, but not ShowProbeDialog (error 6). */
typedef void (*FifoProbeDialogMessageHandler)(void* window, uint32_t message, intptr_t first,
                                              intptr_t second);

/* Languages and unit systems of the dialog. */
enum { FIFO_LANGUAGE_ENGLISH = 0, FIFO_LANGUAGE_FRENCH = 1, FIFO_LANGUAGE_GERMAN = 2 };
enum { FIFO_UNITS_MM = 0, FIFO_UNITS_MILS = 1, FIFO_UNITS_UM = 2 };

/* The caller's settings, read while the dialog is shown.  Natural
   alignment: the handler sits at the first pointer-aligned offset after the
   12 bytes of settings, 16 on a 64-bit build (the record is then 24 bytes),
   so that it holds a whole pointer on every build.  ShowProbeDialog refuses
   (error 2) a language, unit system or graph type outside its range. */
typedef struct FifoProbeDialogSettings {
  int8_t Language;            /*  0: FIFO_LANGUAGE_* */
  uint8_t UnitSystem;         /*  1: FIFO_UNITS_*, for Z and distances */
  int8_t GraphType;           /*  2: graph shown first, 0..7 (None, Raw A, Raw B, Raw A & B,
                                     Raw A - B, Raw A + B, Contrast, Frequency) */
  uint8_t ExtendedStatistics; /*  3: non-zero: all seven statistics rows */
  uint8_t ExtendedGraph;      /*  4: non-zero: pixel axes with their labels */
  uint8_t ShowAnalogueOutput; /*  5: non-zero: the analogue-output fields are shown */
  int16_t Power;              /*  6: power shown first, 0..63 (outside: the nearest end) */
  int16_t FinePower;          /*  8: fine power shown first, 0..63 (outside: the nearest end) */
  int16_t Frequency;          /* 10: frequency shown first, Hz; outside 20..maximum: the
                                     nearest end of that range, sent at once */
  FifoProbeDialogMessageHandler Handler; /* the caller's handler, or null */
} FifoProbeDialogSettings;

/* Written on OK only; Cancel leaves it as it was. */
typedef struct FifoProbeDialogResult {
  int16_t Power;     /* 0 */
  int16_t FinePower; /* 2 */
  int32_t Frequency; /* 4: Hz */
} FifoProbeDialogResult;

#if defined(__cplusplus)
#define FIFO_SIZEOF_HANDLER sizeof(FifoProbeDialogSettings::Handler)
#else
#define FIFO_SIZEOF_HANDLER sizeof(((FifoProbeDialogSettings*)0)->Handler)
#endif
FIFO_STATIC_ASSERT(offsetof(FifoProbeDialogSettings, Power) == 6 &&
                       offsetof(FifoProbeDialogSettings, Frequency) == 10,
                   "dialog settings at their offsets");
FIFO_STATIC_ASSERT(offsetof(FifoProbeDialogSettings, Handler) % sizeof(void*) == 0 &&
                       offsetof(FifoProbeDialogSettings, Handler) >= 12 &&
                       FIFO_SIZEOF_HANDLER == sizeof(void*),
                   "the dialog's handler field holds a whole, aligned pointer");
#undef FIFO_SIZEOF_HANDLER
FIFO_STATIC_ASSERT(sizeof(void*) != 8 || (offsetof(FifoProbeDialogSettings, Handler) == 16 &&
                                          sizeof(FifoProbeDialogSettings) == 24),
                   "on a 64-bit build the handler is at 16 and the record 24 bytes");
FIFO_STATIC_ASSERT(sizeof(FifoProbeDialogResult) == 8 &&
                       offsetof(FifoProbeDialogResult, FinePower) == 2 &&
                       offsetof(FifoProbeDialogResult, Frequency) == 4,
                   "a dialog result record is 8 bytes");

/* Shows the probe dialog modally on the caller's thread and returns 1 when
   it was closed with OK (the result record written), 0 on Cancel (error 0,
   the result untouched) or on failure: error 2 for a null or out-of-range
   record, error 6 when called while a dialog is shown (from its handler),
   error 15 when the plugin cannot be loaded or the dialog cannot start (the
   text says why).  `reserved` is ignored.  Powers and
   frequencies changed in the dialog are sent to the probe at once and stay
   there after Cancel. */
FIFO_API FifoBool ShowProbeDialog(uint8_t reserved, const FifoProbeDialogSettings* settings,
                                  FifoProbeDialogResult* result);

#ifdef __cplusplus
}
#endif

#endif
