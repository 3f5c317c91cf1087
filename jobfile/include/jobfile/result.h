#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace jobfile {

// Why a load or a save failed. The first five are the refusals the job file
// format itself defines; the rest are damage and system failures.
enum class ErrorCode {
  NotJobFile,          // the identification is not "Job"
  PreviousVersion,     // version index below the oldest readable one
  DifferentScanTable,  // the station's own scan-table kind was required and differs
  DifferentProbeType,  // probe type above 7 or not among the accepted ones
  PasswordRejected,    // protected job: no answer, a wrong one, or not a whole number
  FileTruncated,       // a block, the extension or the skipped bytes run past the end
  NegativeCount,       // PointsX, PointsY or the skip count below zero
  AbsurdDimensions,    // the grid overflows 32 bits or is larger than a job can be
  NotANumber,          // NaN or infinity where the file must hold a number
  ReadFailed,          // the file could not be opened or read
  WriteFailed,         // the new file could not be written; the old one is unchanged
  DiskFull,            // not enough free space for the new file; nothing written
  InconsistentJob,     // the job in memory cannot be written: an array does not match its flag
  OutOfMemory,         // the job's arrays do not fit in the memory this program may use
  InUse,               // another program holds the job for writing (JobLock)
};

struct Error {
  ErrorCode code = ErrorCode::ReadFailed;
  // The sentence the operator sees: for file problems always one of the
  // format's own messages (see messages.h), for system failures the system's.
  std::string message;
  // What exactly was wrong, for logs and engineers; may be empty.
  std::string detail;
  // Byte offset in the file where the problem lies, when there is one.
  std::optional<std::uint64_t> offset;

  // message, followed by " (detail)" when there is a detail.
  std::string Describe() const {
    return detail.empty() ? message : message + " (" + detail + ")";
  }
};

// A value or the reason there is none. Accessing the value of a failed
// result is a programming error and throws std::logic_error.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}   // NOLINT: implicit by design
  Result(Error error) : state_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return (Require(), std::get<0>(state_)); }
  const T& value() const& { return (Require(), std::get<0>(state_)); }
  T&& value() && { return (Require(), std::get<0>(std::move(state_))); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // Only valid when !ok().
  const Error& error() const {
    if (ok()) throw std::logic_error("jobfile::Result: no error in a successful result");
    return std::get<1>(state_);
  }

 private:
  void Require() const {
    if (!ok()) throw std::logic_error("jobfile::Result: " + std::get<1>(state_).Describe());
  }

  std::variant<T, Error> state_;
};

// Success or the reason for failure, for operations without a value.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Only valid when !ok().
  const Error& error() const {
    if (ok()) throw std::logic_error("jobfile::Status: no error in a successful status");
    return *error_;
  }

 private:
  std::optional<Error> error_;
};

}  // namespace jobfile
