// The double-peak analysis bridge.
#include <fifo/fifo.h>

#include "library.h"

using fifo::AsBool;
using fifo::Guarded;
using fifo::TFifoDP;
using fifo::TFifoLoad;

namespace {

// Runs a bridge operation so that the error code describes this call: a
// success leaves 0 even where a probe command on the way failed without
// stopping it (a frequency the analysis asked for).
template <typename Body>
FifoBool Bridge(Body&& body) noexcept {
  return Guarded<FifoBool>(0, [&body](TFifoLoad& load) {
    load.ErrorCode = fifo::kErrorNone;
    const bool done = body(fifo::Library().DoublePeak);
    if (done) load.ErrorCode = fifo::kErrorNone;
    return AsBool(done);
  });
}

}  // namespace

extern "C" {

FifoBool FifoInitDoublePeak(void) {
  return Bridge([](TFifoDP& bridge) { return bridge.Init(); });
}

FifoBool FifoTerminateDoublePeak(void) {
  return Bridge([](TFifoDP& bridge) { return bridge.Terminate(); });
}

FifoBool FifoSetDoublePeakLens(void) {
  return Bridge([](TFifoDP& bridge) { return bridge.SetLens(); });
}

FifoBool FifoGetMaxDoublePeakFrequency(int32_t argument, int32_t* maximum) {
  return Bridge([=](TFifoDP& bridge) { return bridge.GetMaxFrequency(argument, maximum); });
}

FifoBool FifoBeginReadDoublePeakMeasurements(uint16_t count, int32_t periodUs, uint8_t flag) {
  return Bridge([=](TFifoDP& bridge) { return bridge.BeginReadMeasurements(count, periodUs, flag); });
}

FifoBool FifoGetDoublePeakMeasurementsNum(int32_t* count) {
  return Bridge([=](TFifoDP& bridge) { return bridge.GetMeasurementsNum(count); });
}

FifoBool FifoGetDoublePeakMeasurements(FifoMeasurement* records, uint16_t count, int32_t* first,
                                       int32_t* second) {
  return Bridge([=](TFifoDP& bridge) { return bridge.GetMeasurements(records, count, first, second); });
}

FifoBool FifoShowDoublePeakGraph(float startX, float stepX) {
  return Guarded<FifoBool>(
      0, [=](TFifoLoad&) { return AsBool(fifo::Library().DoublePeak.ShowGraph(startX, stepX)); });
}

}  // extern "C"
