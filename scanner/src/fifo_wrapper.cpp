/*
 * Exposes each function of the FIFO device library under scanner::fifowrapper with the same name
 * and signature. Each wrapper passes its arguments through to the global function unchanged and
 * returns that function's result as it is, with no checks, retries or conversions. Pointers to
 * records, lenses, counts and buffers, and the stream handlers, go to the library as given, so
 * their validity is up to the caller.
 */
#include "scanner/fifo_wrapper.h"

namespace scanner::fifowrapper {

// The :: qualifier is needed: without it the call would resolve to this same namespace function
// and recurse.
FifoBool FifoInit(int16_t base) { return ::FifoInit(base); }
int32_t FifoDetect() { return ::FifoDetect(); }
void FifoTerminate() { ::FifoTerminate(); }
void FifoResetFifo() { ::FifoResetFifo(); }
uint8_t FifoGetPortError() { return ::FifoGetPortError(); }
// Gives the library's last error code, which fifo_failure reads right before the error string.
uint8_t FifoGetError() { return ::FifoGetError(); }
const char* FifoGetErrorString() { return ::FifoGetErrorString(); }
int32_t FifoGetTimeOut() { return ::FifoGetTimeOut(); }
int32_t FifoSetTimeOut(int32_t milliseconds) { return ::FifoSetTimeOut(milliseconds); }
// The record is filled by the library through the caller's pointer.
FifoBool FifoReadMeasurement(FifoMeasurement* record) { return ::FifoReadMeasurement(record); }
FifoBool FifoBeginReadMeasurements(uint16_t count, uint16_t count2, uint8_t divide,
                                   int32_t interval, uint8_t trigger, uint16_t encoderMode) {
  return ::FifoBeginReadMeasurements(count, count2, divide, interval, trigger, encoderMode);
}
FifoBool FifoBeginReadMeasurementsEx(uint16_t count, uint16_t count2, uint8_t divide,
                                     int32_t interval, uint8_t trigger, uint16_t encoderMode,
                                     uint8_t extension1, int8_t extension2, uint8_t extension3) {
  return ::FifoBeginReadMeasurementsEx(count, count2, divide, interval, trigger, encoderMode,
                                       extension1, extension2, extension3);
}
int32_t FifoGetMeasurementsCount() { return ::FifoGetMeasurementsCount(); }
FifoBool FifoGetMeasurements(FifoMeasurement* records, uint16_t count) {
  return ::FifoGetMeasurements(records, count);
}
int32_t FifoAbortMeasurements() { return ::FifoAbortMeasurements(); }
// The three handlers are passed to the library, which decides when to call them.
FifoBool FifoReadMeasurementStream(int32_t interval, uint8_t trigger,
                                   FifoStreamStartHandler onStart,
                                   FifoStreamMeasurementHandler onMeasurement,
                                   FifoStreamEndHandler onEnd, uint16_t encoderMode) {
  return ::FifoReadMeasurementStream(interval, trigger, onStart, onMeasurement, onEnd, encoderMode);
}
FifoBool FifoReadMeasurementStreamEx(int32_t interval, uint8_t trigger,
                                     FifoStreamStartHandler onStart,
                                     FifoStreamMeasurementHandler onMeasurement,
                                     FifoStreamEndHandler onEnd, uint16_t encoderMode,
                                     uint8_t extension1, int8_t extension2, uint8_t extension3) {
  return ::FifoReadMeasurementStreamEx(interval, trigger, onStart, onMeasurement, onEnd,
                                       encoderMode, extension1, extension2, extension3);
}
// buffer and words are caller-provided and filled by the library, and bytes is passed on as given.
FifoBool FifoReadRawData(uint8_t kind, void* buffer, int32_t bytes, uint16_t* words) {
  return ::FifoReadRawData(kind, buffer, bytes, words);
}
int32_t FifoGetMaxFrequency() { return ::FifoGetMaxFrequency(); }
int32_t FifoGetLensCount() { return ::FifoGetLensCount(); }
FifoBool FifoGetLens(uint8_t index, FifoLens* lens) { return ::FifoGetLens(index, lens); }
int32_t FifoGetActiveLensIndex() { return ::FifoGetActiveLensIndex(); }
FifoBool FifoSetActiveLensIndex(uint8_t index) { return ::FifoSetActiveLensIndex(index); }
int32_t FifoGetHeadSN() { return ::FifoGetHeadSN(); }
int32_t FifoGetMCUVersion() { return ::FifoGetMCUVersion(); }
FifoBool FifoResetDSPs() { return ::FifoResetDSPs(); }
FifoBool FifoSetPower(uint8_t channel, uint16_t power) { return ::FifoSetPower(channel, power); }
FifoBool FifoSetFrequency(int32_t hertz) { return ::FifoSetFrequency(hertz); }
FifoBool FifoSetInBitSet(int32_t flags) { return ::FifoSetInBitSet(flags); }
FifoBool FifoGetInBitSetAvailability(int32_t flags) { return ::FifoGetInBitSetAvailability(flags); }

FifoBool FifoInitDoublePeak() { return ::FifoInitDoublePeak(); }
FifoBool FifoTerminateDoublePeak() { return ::FifoTerminateDoublePeak(); }
FifoBool FifoSetDoublePeakLens() { return ::FifoSetDoublePeakLens(); }
FifoBool FifoGetMaxDoublePeakFrequency(int32_t argument, int32_t* maximum) {
  return ::FifoGetMaxDoublePeakFrequency(argument, maximum);
}
FifoBool FifoBeginReadDoublePeakMeasurements(uint16_t count, int32_t periodUs, uint8_t flag) {
  return ::FifoBeginReadDoublePeakMeasurements(count, periodUs, flag);
}
// The count comes back through the caller's pointer, and the result only says whether the call
// succeeded.
FifoBool FifoGetDoublePeakMeasurementsNum(int32_t* count) {
  return ::FifoGetDoublePeakMeasurementsNum(count);
}
FifoBool FifoGetDoublePeakMeasurements(FifoMeasurement* records, uint16_t count, int32_t* first,
                                       int32_t* second) {
  return ::FifoGetDoublePeakMeasurements(records, count, first, second);
}
FifoBool FifoShowDoublePeakGraph(float startX, float stepX) {
  return ::FifoShowDoublePeakGraph(startX, stepX);
}

}  // namespace scanner::fifowrapper
