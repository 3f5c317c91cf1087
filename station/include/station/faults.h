// Faults the station can inject into the probe link, so that reliability
// tests see the failures real cables, boards and controllers produce.
#pragma once

#include <cstdint>

namespace station {

// Decides, event by event, whether a fault strikes. Both rules may be set;
// `next` is used up first.
struct FaultTrigger {
  int32_t every = 0;   // strikes at events every, 2 * every, ... (0: never)
  int32_t next = 0;    // strikes at each of the next `next` events, counting down
  int64_t events = 0;  // events seen so far
  int64_t fired = 0;   // strikes so far

  // Counts one event and says whether the fault strikes at it.
  bool Strikes();
};

// A fault that is simply on or off.
struct FaultSwitch {
  bool on = false;
  int64_t fired = 0;
};

// The faults of one interface board and its controller. Public fields: tests
// and the config file set them directly; `fired` counters say what happened.
struct FaultPlan {
  // Reply faults strike reply frames (data, acknowledgement, error),
  // repeats included: link control frames are never spoiled, which keeps
  // every injected fault recoverable by the host's rules. Events for the
  // body faults are reply frames with a body; for the parity fault, all.
  FaultTrigger corruptReply;    // one reply body byte flipped on the way
  FaultTrigger dropReplyByte;   // one reply body byte lost on the way
  FaultTrigger badParity;       // reply header sent with even parity
  // Events are command bodies the controller reads.
  FaultTrigger corruptCommand;  // one command body byte flipped on the way in
  // Events are accepted commands. The controller answers a struck command
  // with a link reset instead of executing it, and answers the host's
  // repeat of that command normally.
  FaultTrigger linkReset;

  // Every reply frame reaches the host this much later (station clock).
  int32_t replyDelayMs = 0;
  int64_t repliesDelayed = 0;

  // The controller answers this many commands and then none at all;
  // negative: never falls silent. `commandsMuted` counts the unanswered.
  int32_t muteAfterCommands = -1;
  int64_t commandsMuted = 0;

  // Events are streamed records on their way into the receive FIFO (not
  // those already lost to a full FIFO). A dropped record is measured and
  // takes its tag, so the host sees a gap; a corrupted one arrives with
  // the top byte of its distance spoiled.
  FaultTrigger dropRecord;
  FaultTrigger corruptRecord;
  // Every stream stops delivering after this many records, as a hung
  // controller would, so the host's stream ends by its time-out; negative:
  // never. `streamsStalled` counts the streams it stopped.
  int32_t stallStreamAfter = -1;
  int64_t streamsStalled = 0;

  // A FIFO reset never reports completion (the host's start-up fails).
  FaultSwitch neverReady;
  // Card register 5 reads back with bit 4 stuck at 0 (the host's register
  // test fails); fired counts reads that came back wrong.
  FaultSwitch registerTestFails;
};

}  // namespace station
