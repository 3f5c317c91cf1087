/*
 * Brings a PI card up and homes its table through TQflWrapper. FindPiCard opens the driver,
 * selects the base address and retries axis detection while the user allows. HomePiCard then sends
 * the gains, drives axis 0 far toward the negative end, waits until axis 1 (and 2 with BothAxes)
 * stops changing, and defines home there. It moves out by kHomeOffsetCounts and defines home
 * again. Each failure returns false with a sentence in failure.
 */
#include "scanner/motion/pi_table_homing.h"

#include <sstream>
#include <string>
#include <vector>

#include "safeio/input_file.h"

namespace scanner {
namespace {

constexpr std::int32_t kEndStopCounts = -3000000;  // far beyond any travel
constexpr std::int32_t kHomeOffsetCounts = 10000;

}  // namespace

// Reads one integer per PiGains element in order. A missing, unreadable or out-of-range number, or
// a file that cannot be read within the size cap, returns kDefaultPiGains whole, never a partial
// mix; text after the last number is ignored.
PiGains ReadPiGains(const std::filesystem::path& file) {
  // Four numbers; a file of more than a page is not a gains file.
  constexpr std::uint64_t kMaxGainsBytes = 4096;
  std::string text;
  if (!safeio::ReadWholeFile(file, text, kMaxGainsBytes)) return kDefaultPiGains;
  std::istringstream in(text);
  PiGains gains{};
  for (std::int32_t& gain : gains) {
    long long value = 0;
    if (!(in >> value) || value < INT32_MIN || value > INT32_MAX) return kDefaultPiGains;
    gain = static_cast<std::int32_t>(value);
  }
  return gains;
}

bool FindPiCard(TQflWrapper& card, const PiHomingOptions& options, std::string& failure) {
  if (!card.C842Open()) {
    failure = "the PI card's driver did not open";
    return false;
  }
  card.SetBaseAddress(options.BaseAddress);
  if (!card.BoardInstalled()) {
    failure = "no PI card answers at address " + std::to_string(options.BaseAddress);
    return false;
  }
  // Detection is retried for as long as AskAbort answers false; with no AskAbort, or a true
  // answer, the loop ends and the detection after InitBoard decides.
  while (card.AutoDetect() < 0) {
    if (!options.AskAbort || options.AskAbort(kLimitSwitchText)) break;
  }
  card.InitBoard(9);
  if (card.AutoDetect() < 0) {
    failure = "the PI card could not detect its axes (a limit switch is pressed)";
    return false;
  }
  return true;
}

// Rest means every listed axis reads the same before and after one kSettlePollMs sleep; elapsed
// time is an unsigned tick difference, so a counter wrap still measures correctly.
bool WaitPiAxesAtRest(TQflWrapper& card, MotionClock& clock, const std::vector<std::uint8_t>& axes,
                      std::int32_t limitMs, std::string& failure) {
  const std::uint32_t start = clock.TickMs();
  std::vector<std::int32_t> first(axes.size());
  for (;;) {
    for (std::size_t i = 0; i < axes.size(); ++i) first[i] = card.GetPosInt(axes[i]);
    clock.SleepMs(kSettlePollMs);
    bool same = true;
    for (std::size_t i = 0; i < axes.size(); ++i) same = same && card.GetPosInt(axes[i]) == first[i];
    if (same) return true;
    if (static_cast<std::int32_t>(clock.TickMs() - start) >= limitMs) {
      failure = "the PI card's axes did not come to rest within " + std::to_string(limitMs) + " ms";
      return false;
    }
  }
}

bool HomePiCard(TQflWrapper& card, MotionClock& clock, const PiHomingOptions& options,
                std::string& failure) {
  if (!FindPiCard(card, options, failure)) return false;
  const PiGains& g = options.Gains;
  card.Exec({"DP" + std::to_string(g[0]), "DI" + std::to_string(g[1]), "DD" + std::to_string(g[2]),
             "DL" + std::to_string(g[3]), "DF" + std::to_string(g[4]), "SA" + std::to_string(g[5]),
             "SV200000", "SOP"});
  card.MoveR(0, kEndStopCounts);
  std::vector<std::uint8_t> axes{1};
  if (options.BothAxes) axes.push_back(2);
  if (!WaitPiAxesAtRest(card, clock, axes, options.SettleLimitMs, failure)) {
    failure = "the PI card's axes did not come to rest at the negative end";
    return false;
  }
  card.Exec({"DH"});
  card.MoveR(0, kHomeOffsetCounts);
  // The single-axis table waits for the card once more before defining home.
  if (!options.BothAxes) card.WaitStop(0);
  card.Exec({"DH"});
  return true;
}

}  // namespace scanner
