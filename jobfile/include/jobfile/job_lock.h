// A program that is about to write a job holds it, so that a second writer
// is refused instead of silently overwriting (or being overwritten by) the
// first: the scanner from loading a job it runs to saving it, jobtool from
// reading its input to writing OUT, the viewer while it saves.
//
// The hold is an advisory lock (an open-file-description lock, so two
// holders in one process exclude each other too) on a small file beside
// the job, "NAME.job.lock". Not on the job itself: a job is saved by
// renaming a new file over it, which would leave a lock on the old file
// behind. The lock file is removed when the hold ends; the system drops
// the lock of a program that dies, and a lock file left behind then locks
// nothing.
#pragma once

#include <filesystem>

#include "jobfile/result.h"

namespace jobfile {

class JobLock {
 public:
  // Holds the job at `job` (which need not exist yet). Fails with InUse
  // ("<job> is in use by another program ...") while another holder has
  // it, with WriteFailed and the system's reason when the lock file
  // cannot be made.
  static Result<JobLock> Take(const std::filesystem::path& job);

  JobLock(JobLock&& other) noexcept;
  JobLock& operator=(JobLock&& other) noexcept;
  JobLock(const JobLock&) = delete;
  JobLock& operator=(const JobLock&) = delete;
  ~JobLock();

  const std::filesystem::path& LockFile() const { return lockFile_; }

 private:
  JobLock(std::filesystem::path lockFile, int fd);
  void Release();

  std::filesystem::path lockFile_;
  int fd_ = -1;
};

// "<job> is in use by another program (it is being scanned or written); try again once that program has finished."
std::string InUseMessage(const std::filesystem::path& job);

}  // namespace jobfile
