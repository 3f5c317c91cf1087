// Lens and EEPROM exports.
#include <fifo/fifo.h>

#include "library.h"
#include "record_bytes.h"

using fifo::AsBool;
using fifo::Guarded;
using fifo::RefuseParameters;
using fifo::TFifoLoad;

extern "C" {

int32_t FifoGetLensCount(void) {
  // The count is the number parsed from the "LC" reply.
  return Guarded<int32_t>(0, [](TFifoLoad& load) { return load.QueryNumber("LC"); });
}

FifoBool FifoGetLens(uint8_t index, FifoLens* lens) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    if (lens == nullptr) return RefuseParameters(load);
    // The caller's FifoLens is filled as raw bytes, so its layout must match the record GetLens
    // writes.
    return AsBool(load.GetLens(index, reinterpret_cast<uint8_t*>(lens)));
  });
}

FifoBool FifoSetLens(uint8_t index, const FifoLens* lens) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    if (lens == nullptr) return RefuseParameters(load);
    // The caller's record is read as raw bytes in the same layout GetLens fills.
    return AsBool(load.SetLens(index, reinterpret_cast<const uint8_t*>(lens)));
  });
}

int32_t FifoGetActiveLensIndex(void) {
  return Guarded<int32_t>(0, [](TFifoLoad& load) { return load.QueryNumber("LA"); });
}

FifoBool FifoSetActiveLensIndex(uint8_t index) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    // An index above kMaxLensIndex is refused before anything is sent; a valid index goes out as
    // decimal text.
    if (index > fifo::kMaxLensIndex) return RefuseParameters(load);
    return AsBool(load.CheckReply(load.TransactText("LF", "%i", index)));
  });
}

int16_t FifoGetLensZTweakUser(uint8_t index) {
  // -1 is the fallback result, separating failure from a zero tweak.
  return Guarded<int16_t>(-1, [=](TFifoLoad& load) { return load.GetLensZTweakUser(index); });
}

FifoBool FifoSetLensZTweakUser(uint8_t index, int16_t tweak) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) { return AsBool(load.SetLensZTweakUser(index, tweak)); });
}

const uint8_t* FifoGetHeadEerom(void) {
  // The fallback is the library's own head record buffer, so callers get a non-null pointer even
  // when the body yields none. Note that this argument is evaluated before the guard runs.
  return Guarded<const uint8_t*>(fifo::Library().Load.HeadRecord.data(),
                                 [](TFifoLoad& load) { return load.GetHeadEerom(); });
}

int32_t FifoGetHeadSN(void) {
  // The head serial number is the int32 stored at offset 0 of the head record.
  return Guarded<int32_t>(0, [](TFifoLoad& load) { return fifo::Int32At(load.GetHeadEerom(), 0); });
}

const uint8_t* FifoGetInstrumentEerom(void) {
  // Unlike the head record, the instrument record falls back to null.
  return Guarded<const uint8_t*>(nullptr, [](TFifoLoad& load) { return load.GetInstrumentEerom(); });
}

FifoBool FifoSetInstrumentEerom(const uint8_t* record) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) {
    // A null record is refused with the parameters error before anything is sent.
    if (record == nullptr) return RefuseParameters(load);
    return AsBool(load.SetInstrumentEerom(record));
  });
}

FifoBool FifoFormatEerom(int32_t serial, uint8_t instrument) {
  return Guarded<FifoBool>(0, [=](TFifoLoad& load) { return AsBool(load.FormatEerom(serial, instrument)); });
}

}  // extern "C"
