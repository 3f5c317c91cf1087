// The bridge to the outside double-peak analysis program: numbered
// requests and replies through one shared block, a request announced on
// InitiateEvent and a reply on ReturnEvent (see double_peak_channel.h for
// the objects, double_peak_program.h for the process and
// double_peak_messages.h for the block).
//
// Every operation blocks its caller while it waits for a reply.  Failures
// leave their code in the connection's ErrorCode and return false; a
// time-out leaves the bridge set up.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include <fifo/fifo.h>

#include "double_peak_channel.h"
#include "double_peak_messages.h"
#include "double_peak_program.h"

namespace fifo {

class TFifoLoad;

// Longest waits for a reply, each a step that starts again whenever a
// signal turns out to announce some other message.
constexpr int32_t kHelloStepMs = 100;
constexpr int32_t kHelloAttemptMs = 1000;
constexpr int32_t kHelloAttempts = 15;
constexpr int32_t kLensStepMs = 1000;
constexpr int32_t kMaxFrequencyStepMs = 4000;
constexpr int32_t kBeginRunStepMs = 1000;
constexpr int32_t kRecordsAvailableStepMs = 2000;
constexpr int32_t kRecordsStepMs = 3000;

class TFifoDP {
 public:
  // `load` receives the error codes and carries the probe commands; it
  // must outlive the bridge.
  explicit TFifoDP(TFifoLoad* load);
  TFifoDP(const TFifoDP&) = delete;
  TFifoDP& operator=(const TFifoDP&) = delete;
  // Ends the bridge as Terminate does.
  virtual ~TFifoDP();

  // Sets up the shared objects and finds the program running (greeting
  // it, without minding an answer) or starts it.  Does nothing when set
  // up already.  Error 23 when an object or the program cannot be had;
  // everything made so far is undone then.
  bool Init();
  // Tells the program to end, removes the shared objects, kills the
  // program if it still runs.  True without a set-up; false (error 24)
  // when an object could not be closed or removed.
  bool Terminate();
  // Hands the active lens's record to the program.
  bool SetLens();
  // Asks for the highest probe frequency the analysis keeps up with; the
  // program may first ask for any number of probe frequencies, each set
  // on the probe before waiting on.
  bool GetMaxFrequency(int32_t argument, int32_t* maximum);
  // Starts a run of `count` records every `periodUs` µs.  Needs the
  // controller's double-peak feature: error 4 when it lacks it.
  bool BeginReadMeasurements(uint16_t count, int32_t periodUs, uint8_t flag);
  // The rest of BeginReadMeasurements once the feature is known to be
  // there: argument checks (error 2), probe frequency, request.
  bool StartRun(uint16_t count, int32_t periodUs, uint8_t flag);
  bool GetMeasurementsNum(int32_t* count);
  // `count` records and the two results of the analysis; the records are
  // written only when the reply is good.
  bool GetMeasurements(FifoMeasurement* records, uint16_t count, int32_t* first, int32_t* second);
  // Asks the program to show its graph; no reply.  Does nothing unless set up.
  bool ShowGraph(float startX, float stepX);

  bool IsInitialised() const { return Initialised; }
  int32_t LastSequence() const { return Sequence; }
  pid_t ProgramPid() const { return Process.Pid(); }

 private:
  bool Fail(uint8_t code);
  void Send(uint8_t id, std::initializer_list<std::span<const uint8_t>> pieces = {});
  // Waits in steps of `stepMs` until the block holds one of `ids` with the
  // sequence number that answers the last request.  Nothing on time-out,
  // or as soon as the program is seen to have ended.
  std::optional<uint8_t> WaitForReply(std::initializer_list<uint8_t> ids, int32_t stepMs);
  // One wait on ReturnEvent, cut short when the program has ended.
  bool WaitSignalled(int32_t timeoutMs);
  // The data of the reply in the block (its size field never runs past
  // the block).
  std::span<const uint8_t> ReplyData();
  bool SetProbeFrequency(int32_t hertz);
  void CloseChannel(bool& allClosed);

  TFifoLoad* Load;
  OutsideProgram Process;
  NamedEvent InitiateEvent;
  NamedEvent ReturnEvent;
  SharedBlock Mapping;
  bool Initialised = false;
  int32_t Sequence = 0;
  // The last request has no reply, so nothing yet shows it was read.
  bool awaitingTakeUp_ = false;
};

}  // namespace fifo
