// The shared objects between the library and the outside double-peak
// analysis program: one block of shared memory and two events, each found
// by name so that either side may create it first.
//
// Names are the analysis program's own object names with the leading "/"
// POSIX wants.  FIFO_DOUBLE_PEAK_SESSION, when set, adds "." and its value:
// two stations (or two test runs) on one machine then keep apart, as
// objects of different log-in sessions do where the program comes from.
// Both sides must see the same value; a program the library starts
// inherits it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <semaphore.h>

namespace fifo {

constexpr const char* kInitiateEventName = "_FIFO_DOUBLE_PEAK_ANALYIS_INITIATE_EVENT";
constexpr const char* kReturnEventName = "_FIFO_DOUBLE_PEAK_ANALYIS_RETURN_EVENT";
constexpr const char* kDataChannelName = "_FIFO_DOUBLE_PEAK_ANALYIS_DATACHANNEL";
constexpr const char* kSessionVariable = "FIFO_DOUBLE_PEAK_SESSION";

// The suffix of the current session: empty, or "." and the variable's
// value with every character outside [A-Za-z0-9_.-] replaced by '_' (a
// POSIX name may hold no further "/").
std::string DoublePeakSessionSuffix();

// "/" + `name` + the session suffix.
std::string DoublePeakObjectName(const char* name);

// An auto-reset event on a named semaphore.  A semaphore counts where an
// event only latches, so Signal posts only while the count is 0: a second
// signal before the first wait is absorbed, as an event absorbs it.
class NamedEvent {
 public:
  NamedEvent() = default;
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;
  ~NamedEvent();

  // Opens the event `name` (a full POSIX name), creating it unsignalled
  // when it does not exist.  An event left by an earlier run may still be
  // signalled; waiters check the block for what they expect anyway.
  // False (and nothing open) when the system refuses.
  bool Open(const std::string& name);
  bool IsOpen() const { return semaphore_ != SEM_FAILED; }

  bool Signal();
  // Blocks up to `timeoutMs` ms on the monotonic clock.  True when the
  // event was signalled (and is reset by this wait); false on time-out.
  bool Wait(int32_t timeoutMs);
  // Blocks up to `timeoutMs` ms until a signal has been taken by a waiter
  // (polling); true when it was, or when none was pending.
  bool WaitUntilTaken(int32_t timeoutMs);

  // Closes the handle and removes the name, so that nothing is left
  // behind; true when both succeeded (a name the other side already removed
  // counts as removed).  Closing a closed event does nothing and succeeds.
  bool Close();

 private:
  sem_t* semaphore_ = SEM_FAILED;
  std::string name_;
};

// The block of shared memory, mapped for reading and writing.
class SharedBlock {
 public:
  SharedBlock() = default;
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;
  ~SharedBlock();

  // Opens the block `name`, creating it when it does not exist and growing
  // it to `bytes` when it is shorter; maps all `bytes`.
  bool Open(const std::string& name, size_t bytes);
  bool IsOpen() const { return view_ != nullptr; }
  std::span<uint8_t> View() { return {static_cast<uint8_t*>(view_), bytes_}; }

  // Unmaps, closes and removes the name; as NamedEvent::Close.
  bool Close();

 private:
  int fd_ = -1;
  void* view_ = nullptr;
  size_t bytes_ = 0;
  std::string name_;
};

}  // namespace fifo
