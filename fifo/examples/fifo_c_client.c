/*
 * A plain C caller of libfifo that loads the library with dlopen and
 * resolves each export by name, the way an outside program does.  It proves
 * that the exports keep C linkage and their one-byte bool and fixed-width
 * integer layouts.
 *
 * usage: fifo_c_client PATH/TO/libfifo.so
 * With FIFO_BACKEND=virtual it brings up the virtual probe.
 */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>

typedef int32_t (*Int32OfVoid)(void);
typedef uint8_t (*Uint8OfVoid)(void);
typedef const char* (*TextOfVoid)(void);
typedef int32_t (*Int32OfInt32)(int32_t);
typedef const char* (*TextOfCommand)(const char*, const char*);

struct Exports {
  Int32OfVoid detect;
  Int32OfVoid mcuVersion;
  Int32OfVoid mcuVersionRequired;
  Int32OfVoid dspVersion;
  Uint8OfVoid error;
  TextOfVoid errorString;
  Int32OfInt32 setTimeOut;
  TextOfCommand readString;
};

static void* Resolve(void* library, const char* name, int* missing) {
  void* symbol = dlsym(library, name);
  if (symbol == NULL) {
    fprintf(stderr, "fifo_c_client: libfifo lacks the export %s\n", name);
    *missing = 1;
  }
  return symbol;
}

int main(int argc, char** argv) {
  void* library;
  struct Exports fifo;
  int missing = 0;
  int32_t base;
  int32_t mcu;

  if (argc != 2) {
    fprintf(stderr, "usage: fifo_c_client PATH/TO/libfifo.so\n");
    return 2;
  }
  library = dlopen(argv[1], RTLD_NOW);
  if (library == NULL) {
    fprintf(stderr, "fifo_c_client: %s\n", dlerror());
    return 1;
  }
  /* Casting through a union keeps ISO C quiet about object-to-function pointers. */
#define RESOLVE(field, type, name)                     \
  do {                                                 \
    union { void* object; type function; } cast;       \
    cast.object = Resolve(library, name, &missing);    \
    fifo.field = cast.function;                        \
  } while (0)
  RESOLVE(detect, Int32OfVoid, "FifoDetect");
  RESOLVE(mcuVersion, Int32OfVoid, "FifoGetMCUVersion");
  RESOLVE(mcuVersionRequired, Int32OfVoid, "FifoGetMCUVersionRequired");
  RESOLVE(dspVersion, Int32OfVoid, "FifoGetDSPVersion");
  RESOLVE(error, Uint8OfVoid, "FifoGetError");
  RESOLVE(errorString, TextOfVoid, "FifoGetErrorString");
  RESOLVE(setTimeOut, Int32OfInt32, "FifoSetTimeOut");
  RESOLVE(readString, TextOfCommand, "FifoReadString");
#undef RESOLVE
  if (missing) return 1;

  if (fifo.setTimeOut(2000) != 2000) {
    fprintf(stderr, "fifo_c_client: FifoSetTimeOut did not return its argument\n");
    return 1;
  }
  base = fifo.detect();
  if (base == 0) {
    fprintf(stderr, "fifo_c_client: no probe found: %s\n", fifo.errorString());
    return 1;
  }
  printf("port 0x%X\n", (unsigned)base);
  mcu = fifo.mcuVersion();
  if (mcu <= 0) {
    fprintf(stderr, "fifo_c_client: the controller gave no MCU version: %s\n", fifo.errorString());
    return 1;
  }
  printf("MCU version %d (required %d)\n", mcu, fifo.mcuVersionRequired());
  printf("DSP version %d\n", fifo.dspVersion());
  printf("maximum frequency %s Hz\n", fifo.readString("MF", NULL));
  if (fifo.error() != 0) {
    fprintf(stderr, "fifo_c_client: %s\n", fifo.errorString());
    return 1;
  }
  dlclose(library);
  return 0;
}
