// Two writers of one job: the second is refused while the first holds it,
// in one process and across processes, whatever name each uses for it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "jobfile/job_lock.h"

namespace {

namespace fs = std::filesystem;
using jobfile::ErrorCode;
using jobfile::JobLock;

// Each test gets its own folder named after the process id, with a "sub" folder inside so a path
// can go down into it and back up again; only the tests that need the job file write it.
class JobLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("job-lock-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "sub");
    job_ = folder_ / "part.job";
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  fs::path job_;
};

TEST_F(JobLockTest, ASecondHolderInTheSameProcessIsRefusedByAnyNameOfTheJob) {
  std::ofstream(job_) << "a job";
  fs::create_symlink(job_, folder_ / "link.job");
  // The first hold lives in an optional so that reset can let it go partway through the test
  // without leaving the scope.
  std::optional<jobfile::Result<JobLock>> first(JobLock::Take(job_));
  ASSERT_TRUE(first->ok()) << first->error().Describe();
  struct Case {
    const char* name;
    fs::path path;
    bool refused;
  };
  // Three names reach the same file (plain, through "sub/..", through a symlink) and must all be
  // refused; "other.job" does not exist yet and must still be granted, so the hold is per job, not
  // per folder.
  const Case cases[] = {
      {"the same name", job_, true},
      {"through a subfolder and back", folder_ / "sub" / ".." / "part.job", true},
      {"through a link", folder_ / "link.job", true},
      {"another job beside it", folder_ / "other.job", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each second Result is destroyed at the end of its iteration, so the hold it gets on
    // "other.job" is let go before the next case.
    const jobfile::Result<JobLock> second = JobLock::Take(c.path);
    EXPECT_EQ(!second.ok(), c.refused);
    if (c.refused && !second.ok()) {
      EXPECT_EQ(second.error().code, ErrorCode::InUse);
      // The message quotes the path as the caller passed it, not the resolved file, hence
      // c.path.string() rather than job_.
      EXPECT_EQ(second.error().message, c.path.string() +
                                            " is in use by another program (it is being scanned or written); try "
                                            "again once that program has finished.");
    }
  }
  // The lock file's path is read before the reset, while the hold still exists.
  const fs::path lockFile = (*first)->LockFile();
  EXPECT_TRUE(fs::exists(lockFile));
  first.reset();
  EXPECT_FALSE(fs::exists(lockFile)) << "the hold leaves nothing behind";
  EXPECT_TRUE(JobLock::Take(job_).ok()) << "free once the first let go";
}

TEST_F(JobLockTest, AHoldMovesWithItsObject) {
  jobfile::Result<JobLock> taken = JobLock::Take(job_);
  ASSERT_TRUE(taken.ok());
  // Moving leaves taken as a moved-from object that stays in scope; only moved owns the hold, so
  // resetting moved alone must free the job.
  std::optional<JobLock> moved(std::move(*taken));
  EXPECT_FALSE(JobLock::Take(job_).ok()) << "the moved-from object must not have let go";
  moved.reset();
  EXPECT_TRUE(JobLock::Take(job_).ok());
}

TEST_F(JobLockTest, ALockFileThatCannotBeMadeSaysWhy) {
  // The folder "missing" is never made, so no lock file can be created beside the job.
  const jobfile::Result<JobLock> lock = JobLock::Take(folder_ / "missing" / "part.job");
  ASSERT_FALSE(lock.ok());
  EXPECT_EQ(lock.error().code, ErrorCode::WriteFailed);
  EXPECT_NE(lock.error().message.find("Could not lock"), std::string::npos) << lock.error().message;
  // The system's own reason text follows the program's wording.
  EXPECT_NE(lock.error().message.find("No such file or directory"), std::string::npos) << lock.error().message;
}

// A second program: it holds the job until told to end, or dies holding it.
TEST_F(JobLockTest, AnotherProgramsHoldRefusesUntilItEndsOrDies) {
  const struct {
    const char* name;
    bool dies;  // killed while holding, without letting go
  } cases[] = {{"ends", false}, {"dies", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ready carries the child's one-byte verdict to the parent; finish carries the parent's
    // go-ahead to the child.
    int ready[2];
    int finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child leaves with _exit, so neither held's destructor nor anything of the parent's
      // test state copied by fork runs in it; either way its hold ends only when its process ends.
      // A failed pipe read or write exits with 2.
      const jobfile::Result<JobLock> held = JobLock::Take(job_);
      const char said = held.ok() ? 'y' : 'n';
      if (::write(ready[1], &said, 1) != 1) ::_exit(2);
      char go = 0;
      if (::read(finish[0], &go, 1) != 1) ::_exit(2);
      ::_exit(0);
    }
    char said = 0;
    // Waiting for the child's verdict first means it already holds the job, so the refusal that
    // follows cannot be a race.
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ASSERT_EQ(said, 'y');
    const jobfile::Result<JobLock> whileHeld = JobLock::Take(job_);
    ASSERT_FALSE(whileHeld.ok());
    EXPECT_EQ(whileHeld.error().code, ErrorCode::InUse);
    // SIGKILL cannot be caught, so the child ends while holding the job with no chance to let go.
    if (c.dies) {
      ::kill(child, SIGKILL);
    } else {
      const char go = 'g';
      ASSERT_EQ(::write(finish[1], &go, 1), 1);
    }
    int status = 0;
    // Reaping the child before the last Take makes sure its process, and with it its hold, is
    // gone.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (int fd : {ready[0], ready[1], finish[0], finish[1]}) ::close(fd);
    const jobfile::Result<JobLock> after = JobLock::Take(job_);
    EXPECT_TRUE(after.ok()) << (after.ok() ? "" : after.error().Describe());
  }
}

}  // namespace
