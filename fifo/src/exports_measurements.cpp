// Measurement exports: single records, buffered runs, streams, raw signals.
#include <fifo/fifo.h>

#include <cstdio>
#include <string_view>

#include "library.h"

using fifo::AsBool;
using fifo::Guarded;
using fifo::RefuseParameters;
using fifo::TFifoLoad;

extern "C" {

FifoBool FifoReadMeasurement(FifoMeasurement* record) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    // A null record is refused with the parameters error.
    return record == nullptr ? RefuseParameters(load) : AsBool(load.ReadMeasurement(*record));
  });
}

FifoBool FifoCapture(uint8_t reference) {
  // Any non-zero reference value means true.
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) { return AsBool(load.Capture(reference != 0)); });
}

FifoBool FifoBeginReadMeasurements(uint16_t count, uint16_t count2, uint8_t divide,
                                   int32_t interval, uint8_t trigger, uint16_t encoderMode) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    // `divide` is reduced to a bool; the other arguments pass through unchanged.
    return AsBool(load.BeginReadMeasurements(count, count2, divide != 0, interval, trigger, encoderMode));
  });
}

// The extension bytes belong to a board generation this library never
// drives; they are accepted and not sent.
FifoBool FifoBeginReadMeasurementsEx(uint16_t count, uint16_t count2, uint8_t divide,
                                     int32_t interval, uint8_t trigger, uint16_t encoderMode,
                                     uint8_t, int8_t, uint8_t) {
  // The three extension arguments are dropped; the result and the error code come from the plain
  // export.
  return FifoBeginReadMeasurements(count, count2, divide, interval, trigger, encoderMode);
}

int32_t FifoGetMeasurementsCount(void) {
  // -1 is the fallback result, so a failure is not read as an empty buffer.
  return Guarded<int32_t>(-1, [](TFifoLoad& load) { return load.GetMeasurementsCount(); });
}

FifoBool FifoGetMeasurements(FifoMeasurement* records, uint16_t count) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    // A null records pointer is allowed only with count 0.
    if (records == nullptr && count > 0) return RefuseParameters(load);
    return AsBool(load.GetMeasurements(records, count));
  });
}

int32_t FifoAbortMeasurements(void) {
  // The result of AbortMeasurements is returned as given.
  return Guarded<int32_t>(0, [](TFifoLoad& load) { return load.AbortMeasurements(); });
}

FifoBool FifoBeginReadMeasurementStream(int32_t interval, uint8_t trigger, uint16_t encoderMode) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    return AsBool(load.BeginReadMeasurementStream(interval, trigger, encoderMode));
  });
}

FifoBool FifoBeginReadMeasurementStreamEx(int32_t interval, uint8_t trigger, uint16_t encoderMode,
                                          uint8_t, int8_t, uint8_t) {
  // The extension arguments are dropped, as in FifoBeginReadMeasurementsEx.
  return FifoBeginReadMeasurementStream(interval, trigger, encoderMode);
}

FifoBool FifoGetMeasurementStream(FifoMeasurement* record) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    // A null record returns 0 without calling RefuseParameters, so the error code keeps whatever
    // value it had before this call.
    return record == nullptr ? FifoBool{0} : AsBool(load.GetMeasurementStream(*record));
  });
}

FifoBool FifoReadMeasurementStream(int32_t interval, uint8_t trigger,
                                   FifoStreamStartHandler onStart,
                                   FifoStreamMeasurementHandler onMeasurement,
                                   FifoStreamEndHandler onEnd, uint16_t encoderMode) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    // The three handlers are passed through unchecked, so null handlers reach
    // ReadMeasurementStream as given.
    return AsBool(load.ReadMeasurementStream(interval, trigger, onStart, onMeasurement, onEnd, encoderMode));
  });
}

FifoBool FifoReadMeasurementStreamEx(int32_t interval, uint8_t trigger,
                                     FifoStreamStartHandler onStart,
                                     FifoStreamMeasurementHandler onMeasurement,
                                     FifoStreamEndHandler onEnd, uint16_t encoderMode, uint8_t,
                                     int8_t, uint8_t) {
  // The extension arguments are dropped, and the plain streaming export does all the work.
  return FifoReadMeasurementStream(interval, trigger, onStart, onMeasurement, onEnd, encoderMode);
}

FifoBool FifoReadRawData(uint8_t kind, void* buffer, int32_t bytes, uint16_t* words) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    // As in FifoRead, a null buffer is allowed only when no bytes are requested.
    if (buffer == nullptr && bytes > 0) return RefuseParameters(load);
    // A negative byte count becomes a capacity of 0.
    const size_t capacity = bytes > 0 ? static_cast<size_t>(bytes) : 0;
    return AsBool(load.ReadRawData(kind, static_cast<uint8_t*>(buffer), capacity, words));
  });
}

FifoBool FifoSetMeasurementFilter(uint8_t kind, uint16_t low, uint16_t high) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    // `kind`, `low` and `high` are passed on unchecked.
    return AsBool(load.SetMeasurementFilter(kind, low, high));
  });
}

FifoBool FifoGetPulsesCount(uint16_t* first, uint16_t* second, uint16_t* third) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    // All three outputs are required; if any is null, nothing is read.
    if (first == nullptr || second == nullptr || third == nullptr) return RefuseParameters(load);
    return AsBool(load.GetPulsesCount(*first, *second, *third));
  });
}

int32_t FifoGetMaxFrequency(void) {
  // The maximum comes from the "MF" query, which takes no argument.
  return Guarded<int32_t>(0, [](TFifoLoad& load) { return load.QueryNumber("MF"); });
}

int32_t FifoGetMaxFrequencyEx(int32_t argument) {
  return Guarded<int32_t>(0, [=](TFifoLoad& load) {
    char text[16];
    // The argument is printed as unsigned hex, so a negative value sends its two's complement; for
    // example, -1 becomes "ffffffff". Eight digits always fit in 16 bytes.
    const int n = std::snprintf(text, sizeof text, "%x", static_cast<uint32_t>(argument));
    return load.QueryNumber("ME", std::string_view(text, static_cast<size_t>(n)));
  });
}

}  // extern "C"
