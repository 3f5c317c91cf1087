/*
 * Loads the card library through a LibraryLoader, resolves a fixed list of its functions at
 * construction and calls them by name through Fn. Moves are text commands sent with Translate and
 * followed by WaitStop. WaitStop polls Moving, then WaitForRelaxation, to judge whether the axis
 * settled. TNtQflWrapper and T95QflWrapper differ in their function lists and in which calls they
 * support. The Nt variant also turns an integer division fault inside InitBoard into a result of
 * 0, and MakeQflWrapper always builds it.
 */
#include "scanner/motion/qfl_wrapper.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace scanner {
namespace {

// Names in the order a build resolves them: the first missing one is the
// one reported.
const std::vector<const char*> kNtFunctions = {
    "c842_open", "c842_close", "get_pos",     "execute",         "translate", "moving",
    "Set_BaseAddress", "Axis_Installed", "InitBoard", "InitAxis", "Board_Installed", "Init_LS",
    "axis_select", "setQMC", "getQMC", "autodetect"};
const std::vector<const char*> k95Functions = {
    "get_pos", "get_PosErr", "get_stat", "execute", "translate", "moving", "Set_BaseAddress",
    "Axis_Installed", "InitBoard", "InitAxis", "Board_Installed", "MoveA", "MoveR", "WaitStop",
    "Init_LS", "axis_select", "setQMC", "getQMC", "autodetect"};

// Message texts name the axis by card axis number.
constexpr std::array<const char*, 3> kAxisNames = {" ", "X", "Y"};

// A non-empty value of kLibraryVariable in the environment overrides the build's library file.
std::string LibraryFile(const std::string& buildFile) {
  const char* chosen = std::getenv(TQflWrapper::kLibraryVariable);
  return chosen != nullptr && *chosen != '\0' ? std::string(chosen) : buildFile;
}

// The subtraction is done in 64 bits so the difference of two 32-bit positions cannot overflow
// before its sign is dropped.
std::int32_t Distance(std::int32_t a, std::int32_t b) {
  const std::int64_t d = static_cast<std::int64_t>(a) - b;
  return static_cast<std::int32_t>(d < 0 ? -d : d);
}

// Where an integer division by zero inside the card library returns to;
// set only around that one call (main thread only, like every card call).
sigjmp_buf* divisionFaultExit = nullptr;
// Holds the previous SIGFPE disposition, saved when InitBoard installs the handler and put back
// after the call or by the handler.
struct sigaction beforeAbsorbing {};

extern "C" void OnArithmeticFault(int signal, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code == FPE_INTDIV && divisionFaultExit != nullptr) {
    siglongjmp(*divisionFaultExit, 1);
  }
  // Not ours to absorb: the faulting instruction runs again under the
  // handler that was there before.
  ::sigaction(signal, &beforeAbsorbing, nullptr);
}

}  // namespace

// A constructor that throws never runs the destructor, so the library is closed here before
// reporting the first name, in list order, that does not resolve.
TQflWrapper::TQflWrapper(MotionClock& clock, std::unique_ptr<LibraryLoader> loader,
                         const std::string& file, const std::vector<const char*>& names)
    : clock_(clock), loader_(std::move(loader)) {
  const std::string path = LibraryFile(file);
  if (!loader_->Open(path)) throw QflError("Unable to find the file " + path);
  for (const char* name : names) {
    void* address = loader_->Resolve(name);
    if (address == nullptr) {
      loader_->Close();
      throw QflError(std::string("Unable to access the function ") + name);
    }
    functions_.emplace_back(name, address);
  }
}

TQflWrapper::~TQflWrapper() { loader_->Close(); }

// Linear search by string contents, so any pointer spelling a listed name finds it.
void* TQflWrapper::Function(const char* name) const {
  for (const auto& [known, address] : functions_) {
    if (std::strcmp(known, name) == 0) return address;
  }
  // Only names of the build's own list are asked for.
  throw QflError(std::string("Unable to access the function ") + name);
}

std::int32_t TQflWrapper::GetPosInt(std::uint8_t axis) { return Fn<QflAxisInt>("get_pos")(axis); }

bool TQflWrapper::C842Close() { return true; }

// Waits for the axis to settle first, but reads the position whether or not it did.
std::int32_t TQflWrapper::GetPos(std::uint8_t axis) {
  WaitForRelaxation(axis);
  return GetPosInt(axis);
}

// Always returns 0; the library writes its answer into reply.
std::int32_t TQflWrapper::Execute(std::uint8_t axis, TCmdipc command, std::int32_t parameter,
                                  TReport& reply) {
  Fn<QflExecute>("execute")(axis, command, parameter, reply.data());
  return 0;
}

std::int32_t TQflWrapper::Translate(const std::string& command, TReport& reply) {
  return Fn<QflTranslate>("translate")(command.c_str(), reply.data());
}

bool TQflWrapper::Moving(std::uint8_t axis) { return Fn<QflAxisInt>("moving")(axis) != 0; }

void TQflWrapper::SetBaseAddress(std::int32_t address) { Fn<QflAxisInt>("Set_BaseAddress")(address); }

std::int32_t TQflWrapper::AxisInstalled() { return Fn<QflVoidInt>("Axis_Installed")(); }

std::int32_t TQflWrapper::InitBoard(std::uint8_t value) { return Fn<QflAxisInt>("InitBoard")(value); }

std::int32_t TQflWrapper::InitAxis(std::uint8_t axis) { return Fn<QflAxisInt>("InitAxis")(axis); }

bool TQflWrapper::BoardInstalled() { return Fn<QflVoidInt>("Board_Installed")() != 0; }

// Sends "<axis>MA<position>" (axis 1 to 500 is "1MA500"), then blocks in WaitStop and keeps its
// result in LastStopResult.
void TQflWrapper::MoveA(std::uint8_t axis, std::int32_t position) {
  Exec({std::to_string(axis) + "MA" + std::to_string(position)});
  LastStopResult = WaitStop(axis);
}

void TQflWrapper::MoveR(std::uint8_t axis, std::int32_t distance) {
  Exec({std::to_string(axis) + "MR" + std::to_string(distance)});
  LastStopResult = WaitStop(axis);
}

// Returns 1 when, after kStallTestMs, the axis still moves yet is within kStallCounts of where it
// started, or once MaxMoveWaitMs passes. Otherwise it returns 0 if the axis then relaxes and -1 if
// not. Tick differences are unsigned, so a counter wrap still measures correctly.
std::int32_t TQflWrapper::WaitStop(std::uint8_t axis) {
  const std::uint32_t t0 = clock_.TickMs();
  const std::int32_t p0 = GetPosInt(axis);
  while (Moving(axis)) {
    const std::uint32_t spent = clock_.TickMs() - t0;
    if (spent > static_cast<std::uint32_t>(kStallTestMs) && Distance(p0, GetPosInt(axis)) < kStallCounts) {
      return 1;
    }
    if (spent > static_cast<std::uint32_t>(MaxMoveWaitMs)) return 1;
    clock_.SleepMs(kMovePollMs);
  }
  WaitForRelaxation(axis);
  return Relaxed ? 0 : -1;
}

std::int32_t TQflWrapper::InitLS(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return Fn<QflInitLS>("Init_LS")(a, b, c, d);
}

std::int32_t TQflWrapper::AxisSelect(std::uint8_t axis) { return Fn<QflAxisInt>("axis_select")(axis); }

std::int32_t TQflWrapper::SetQMC(std::uint8_t axis, std::int32_t value) {
  return Fn<QflAxisValueInt>("setQMC")(axis, value);
}

std::int32_t TQflWrapper::GetQMC(std::uint8_t axis) { return Fn<QflAxisInt>("getQMC")(axis); }

std::int32_t TQflWrapper::AutoDetect() { return Fn<QflVoidInt>("autodetect")(); }

// Results are dropped, and Report keeps only the last command's reply.
void TQflWrapper::Exec(const std::vector<std::string>& commands) {
  for (const std::string& command : commands) Translate(command, Report);
}

// Each reading is compared with a reference. A jump beyond kRelaxCounts resets the streak and
// moves the reference there. kRelaxReadings close readings in a row within kRelaxWindowMs count as
// relaxed, with SettledPosition the mean of the last reading and the reference: 1000 and 1002 give
// 1001.
bool TQflWrapper::WaitForRelaxation(std::uint8_t axis) {
  const std::uint32_t t0 = clock_.TickMs();
  std::int32_t reference = GetPosInt(axis);
  Relaxed = false;
  SettledPosition = 0.0F;
  std::int32_t streak = 0;
  while (clock_.TickMs() - t0 < static_cast<std::uint32_t>(kRelaxWindowMs)) {
    const std::int32_t p = GetPosInt(axis);
    LastDeviation = Distance(reference, p);
    if (LastDeviation > kRelaxCounts) {
      streak = 0;
      SettledPosition = 0.0F;
      Relaxed = false;
      reference = p;
    } else if (++streak >= kRelaxReadings) {
      Relaxed = true;
      SettledPosition = static_cast<float>((static_cast<double>(p) + reference) / 2.0);
      return true;
    }
    clock_.SleepMs(kRelaxPollMs);
  }
  Relaxed = false;
  return false;
}

// Only positive results, the stall or timeout code of WaitStop, raise the question; a false answer
// from ask retries the move, a true one does nothing more.
void TQflWrapper::ProcessAbnormalResult(std::int32_t result, std::uint8_t axis,
                                        std::int32_t position,
                                        const std::function<bool(const std::string&)>& ask,
                                        const std::function<void(std::uint8_t, std::int32_t)>& retry) {
  if (result <= 0) return;
  const char* name = axis < kAxisNames.size() ? kAxisNames[axis] : " ";
  const std::string text = std::string("Diagnostics displays that the ") + name +
                           " motor is inmobile because any problems." +
                           "Either correct hardware problems or press abort to terminate application";
  if (!ask(text)) retry(axis, position);
}

TNtQflWrapper::TNtQflWrapper(MotionClock& clock, std::unique_ptr<LibraryLoader> loader)
    : TQflWrapper(clock, std::move(loader), kLibraryFile, kNtFunctions) {}

bool TNtQflWrapper::C842Open() { return Fn<QflVoidInt>("c842_open")() != 0; }

// If the handler cannot be installed the call runs unprotected. sigsetjmp saves the signal mask,
// so the jump out of the handler also unblocks SIGFPE; after a jump result keeps its 0.
std::int32_t TNtQflWrapper::InitBoard(std::uint8_t value) {
  struct sigaction absorb {};
  absorb.sa_sigaction = OnArithmeticFault;
  absorb.sa_flags = SA_SIGINFO;
  sigemptyset(&absorb.sa_mask);
  if (::sigaction(SIGFPE, &absorb, &beforeAbsorbing) != 0) return TQflWrapper::InitBoard(value);
  sigjmp_buf exit;
  // volatile: the value must survive the jump back.
  volatile std::int32_t result = 0;
  divisionFaultExit = &exit;
  if (sigsetjmp(exit, 1) == 0) result = TQflWrapper::InitBoard(value);
  divisionFaultExit = nullptr;
  ::sigaction(SIGFPE, &beforeAbsorbing, nullptr);
  return result;
}

// The Nt function list has no get_PosErr or get_stat, so these two calls throw instead of
// resolving.
std::int32_t TNtQflWrapper::GetPosErr(std::uint8_t) {
  throw QflError("Accessing untested function. Error 17");
}

std::int32_t TNtQflWrapper::GetStatus(std::uint8_t) {
  throw QflError("Accessing untested function. Error 17");
}

T95QflWrapper::T95QflWrapper(MotionClock& clock, std::unique_ptr<LibraryLoader> loader)
    : TQflWrapper(clock, std::move(loader), kLibraryFile, k95Functions) {}

std::int32_t T95QflWrapper::GetPosErr(std::uint8_t axis) { return Fn<QflAxisInt>("get_PosErr")(axis); }

std::int32_t T95QflWrapper::GetStatus(std::uint8_t axis) { return Fn<QflAxisInt>("get_stat")(axis); }

// Construction throws QflError when the library or one of its functions is missing.
std::unique_ptr<TQflWrapper> MakeQflWrapper(MotionClock& clock) {
  return std::make_unique<TNtQflWrapper>(clock, MakeDynamicLoader());
}

}  // namespace scanner
