// The probe dialog export: checks the caller's records, then hands them to
// the dialog plugin.
#include <fifo/fifo.h>

#include <array>
#include <string>

#include "dialog_loader.h"
#include "library.h"

using fifo::Guarded;
using fifo::TFifoLoad;

namespace {

constexpr int kLanguageCount = 3;
constexpr int kUnitSystemCount = 3;
constexpr int kGraphTypeCount = 8;

// True while a dialog is shown: its handler may call back into the library,
// but a second dialog inside the first would run a modal loop within a
// modal loop.
bool gShowing = false;

bool SettingsInRange(const FifoProbeDialogSettings& settings) {
  return settings.Language >= 0 && settings.Language < kLanguageCount &&
         settings.UnitSystem < kUnitSystemCount && settings.GraphType >= 0 &&
         settings.GraphType < kGraphTypeCount;
}

}  // namespace

extern "C" {

FifoBool ShowProbeDialog(uint8_t /*reserved*/, const FifoProbeDialogSettings* settings,
                         FifoProbeDialogResult* result) {
  return Guarded<FifoBool>(0, [&](TFifoLoad& load) {
    if (settings == nullptr || result == nullptr || !SettingsInRange(*settings)) {
      return fifo::RefuseParameters(load);
    }
    if (gShowing) {
      load.ErrorCode = fifo::kErrorReentrance;
      return FifoBool{0};
    }
    std::string failure;
    const fifo::dialog::EntryPoint entry = fifo::LoadDialogEntry(failure);
    if (entry == nullptr) {
      load.FailProgramImage(failure);
      return FifoBool{0};
    }
    std::array<char, fifo::kErrorTextSize> reason{};
    gShowing = true;
    const int32_t outcome = entry(settings, result, reason.data(), reason.size());
    gShowing = false;
    if (outcome == fifo::dialog::kFailed) {
      load.FailProgramImage(reason.data());
      return FifoBool{0};
    }
    // The dialog's own probe calls leave their codes behind; the export
    // reports only its own outcome.
    load.ErrorCode = fifo::kErrorNone;
    return fifo::AsBool(outcome == fifo::dialog::kAccepted);
  });
}

}  // extern "C"
