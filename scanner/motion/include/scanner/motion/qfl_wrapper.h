// The PI C-842 servo card, reached only through the card's function
// library, which is loaded at run time and whose functions are resolved by
// name. The library comes in two builds with different function lists; one
// wrapper class per build offers the same card operations, plus the
// waiting and position-settling logic the card itself lacks.
//
// Library files (Linux names; SCANNER_C842_LIBRARY overrides either):
//   TNtQflWrapper   "libqflnt.so"
//   T95QflWrapper   "libqflw32d.so"
//
// Positions and distances are card counts. Card axis 1 is X, 2 is Y; axis
// 0 in a text command addresses the card as a whole.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "scanner/motion/library_loader.h"
#include "scanner/motion/motion_clock.h"

namespace scanner {

// One command of the card by record, passed by value to the library's
// `execute`: code, mnemonic length, mnemonic padded with zero bytes.
struct TCmdipc {
  std::uint16_t Code;
  std::uint8_t Length;
  std::array<char, 5> Mnemonic;
};
static_assert(sizeof(TCmdipc) == 8, "the card library takes an 8-byte record");

// Stop the axis at once. The only record command the program uses.
inline constexpr TCmdipc kCmdST{0x14E5, 3, {'S', 'T', ':', '\0', '\0'}};

// The card library could not be loaded or lacks a function; also raised
// by the operations one build does not offer. what() is the message for
// the operator.
class QflError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Size of every reply buffer handed to the library.
inline constexpr std::size_t kReportSize = 128;
using TReport = std::array<char, kReportSize>;

// The library's functions, as the program calls them: plain C, axis
// numbers and integers in 32-bit slots.
extern "C" {
using QflVoidInt = std::int32_t (*)();
using QflVoid = void (*)();
using QflAxisInt = std::int32_t (*)(std::int32_t);
using QflAxisValueInt = std::int32_t (*)(std::int32_t, std::int32_t);
using QflTranslate = std::int32_t (*)(const char*, char*);
using QflExecute = std::int32_t (*)(std::int32_t, TCmdipc, std::int32_t, char*);
using QflInitLS = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
}

class TQflWrapper {
 public:
  virtual ~TQflWrapper();
  TQflWrapper(const TQflWrapper&) = delete;
  TQflWrapper& operator=(const TQflWrapper&) = delete;

  virtual std::int32_t GetPosInt(std::uint8_t axis);
  virtual bool C842Open() = 0;
  // Leaves the card as it is: true without a call.
  virtual bool C842Close();
  // The position once the axis has settled (or after WaitForRelaxation's
  // 600 ms, settled or not).
  virtual std::int32_t GetPos(std::uint8_t axis);
  virtual std::int32_t GetPosErr(std::uint8_t axis) = 0;
  virtual std::int32_t GetStatus(std::uint8_t axis) = 0;
  // Always 0: the card's own result says nothing the program uses.
  virtual std::int32_t Execute(std::uint8_t axis, TCmdipc command, std::int32_t parameter,
                               TReport& reply);
  virtual std::int32_t Translate(const std::string& command, TReport& reply);
  virtual bool Moving(std::uint8_t axis);
  virtual void SetBaseAddress(std::int32_t address);
  virtual std::int32_t AxisInstalled();
  virtual std::int32_t InitBoard(std::uint8_t value);
  virtual std::int32_t InitAxis(std::uint8_t axis);
  virtual bool BoardInstalled();
  // Both send the move as a text command and wait for its end (WaitStop);
  // the result of that wait is kept in LastStopResult.
  virtual void MoveA(std::uint8_t axis, std::int32_t position);
  virtual void MoveR(std::uint8_t axis, std::int32_t distance);
  // 1: stalled (still moving, but less than 50 counts from where the wait
  // began after 5 s; or still moving when MaxMoveWaitMs ran out);
  // 0: stopped and settled; -1: stopped but not settled.
  virtual std::int32_t WaitStop(std::uint8_t axis);
  virtual std::int32_t InitLS(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
  virtual std::int32_t AxisSelect(std::uint8_t axis);
  virtual std::int32_t SetQMC(std::uint8_t axis, std::int32_t value);
  virtual std::int32_t GetQMC(std::uint8_t axis);
  // Negative while a limit switch is pressed.
  virtual std::int32_t AutoDetect();

  // Translate of each command in order, replies into Report, results
  // ignored.
  void Exec(const std::vector<std::string>& commands);
  // Waits up to 600 ms for three successive readings within 20 counts of a
  // reference; sets Relaxed, SettledPosition and LastDeviation. Returns
  // Relaxed.
  bool WaitForRelaxation(std::uint8_t axis);
  // A positive WaitStop result: asks the operator (ask gets the message
  // and returns true for "abort") and, unless aborted, calls retry.
  void ProcessAbnormalResult(std::int32_t result, std::uint8_t axis, std::int32_t position,
                             const std::function<bool(const std::string&)>& ask,
                             const std::function<void(std::uint8_t, std::int32_t)>& retry);

  float SettledPosition = 0.0F;
  bool Relaxed = false;
  std::int32_t LastDeviation = 0;
  std::int32_t LastStopResult = 0;
  // The card's text replies of every Translate and Execute.
  TReport Report{};
  // The longest wait of one move. The card's own stall test only compares
  // with the position where the wait began, so an axis that crept on, or
  // stalled after moving, would otherwise be waited for without end.
  std::int32_t MaxMoveWaitMs = 120000;

  static constexpr std::int32_t kStallTestMs = 5000;
  static constexpr std::int32_t kStallCounts = 50;
  static constexpr std::int32_t kMovePollMs = 200;
  static constexpr std::int32_t kRelaxWindowMs = 600;
  static constexpr std::int32_t kRelaxPollMs = 20;
  static constexpr std::int32_t kRelaxCounts = 20;
  static constexpr std::int32_t kRelaxReadings = 3;

  // Environment variable naming the library file instead of the build's.
  static constexpr const char* kLibraryVariable = "SCANNER_C842_LIBRARY";

 protected:
  // Loads `file` (or the file named by kLibraryVariable when that is set
  // and not empty) and resolves `names` in order: QflError
  // "Unable to find the file <file>" or "Unable to access the function
  // <name>" at the first that fails.
  TQflWrapper(MotionClock& clock, std::unique_ptr<LibraryLoader> loader, const std::string& file,
              const std::vector<const char*>& names);

  // The resolved address of name (one of the constructor's names).
  void* Function(const char* name) const;
  template <typename F>
  F Fn(const char* name) const {
    return reinterpret_cast<F>(Function(name));
  }

 private:
  MotionClock& clock_;
  std::unique_ptr<LibraryLoader> loader_;
  std::vector<std::pair<const char*, void*>> functions_;
};

// The build for Windows of the NT family.
class TNtQflWrapper final : public TQflWrapper {
 public:
  static constexpr const char* kLibraryFile = "libqflnt.so";
  TNtQflWrapper(MotionClock& clock, std::unique_ptr<LibraryLoader> loader);
  bool C842Open() override;
  // Not offered by this build: QflError "Accessing untested function. Error 17".
  std::int32_t GetPosErr(std::uint8_t axis) override;
  std::int32_t GetStatus(std::uint8_t axis) override;
  // This build's board set-up may divide by zero on some cards; the fault
  // is absorbed and reads as 0. Other arithmetic faults are not touched.
  std::int32_t InitBoard(std::uint8_t value) override;
};

// The build for Windows 9x.
class T95QflWrapper final : public TQflWrapper {
 public:
  static constexpr const char* kLibraryFile = "libqflw32d.so";
  T95QflWrapper(MotionClock& clock, std::unique_ptr<LibraryLoader> loader);
  bool C842Open() override { return true; }
  std::int32_t GetPosErr(std::uint8_t axis) override;
  std::int32_t GetStatus(std::uint8_t axis) override;
};

// Which build a table uses on this platform: the NT one.
std::unique_ptr<TQflWrapper> MakeQflWrapper(MotionClock& clock);

}  // namespace scanner
