// SPDX-License-Identifier: MIT
// The lock a replacement takes: a lock file of the caller's beside the
// target. One table: a free lock is taken, and its file is gone once it is
// let go; a lock file of another user's is refused at once, even while that
// user holds it; a lock another run holds is not waited for once the
// program is ending or asked to stop; a lock file of the caller's that a
// killed run left read-only (a tight umask) still locks, and a new one is
// 0600 whatever the umask. Each row runs in a child, which holds
// what the row needs (another user's lock, a signal recorded).
#include "files/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "host/ending_signals.h"
#include "tests/support/child_run.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uid_t kOther = 65533;  // a user no one is, whose files root makes by chown
// Far longer than any row may take: a row that waited would fail ctest's
// time limit, and says so with its message below first.
constexpr int kLongWaitMs = 120000;

enum class Holder { kNobody, kThisUser, kOtherUser, kLeftReadOnly };
enum class Ending { kNone, kSignal, kStop };

struct Row {
  const char* name;
  Holder holder;
  Ending ending;
  const char* said;  // part of the error, or nullptr when the lock is taken
};

const Row kRows[] = {
    {"a free lock", Holder::kNobody, Ending::kNone, nullptr},
    {"a lock file of this user's left read-only by a killed run", Holder::kLeftReadOnly,
     Ending::kNone, nullptr},
    {"another user's lock file, held", Holder::kOtherUser, Ending::kNone,
     "/.out.lock: a lock file of user 65533, not this user's: refused, not waited for"},
    {"a held lock while the program ends", Holder::kThisUser, Ending::kSignal,
     "/.out.lock: held by another process, and this program is ending"},
    {"a held lock while a stop is asked for", Holder::kThisUser, Ending::kStop,
     "/.out.lock: held by another process, and this program is ending"},
};

TEST(FileLock, TakenOnlyWhenTheCallersAndNeverWaitedForPastAnEnding) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    if (row.holder == Holder::kOtherUser && geteuid() != 0) continue;
    testsupport::TempDir dir;
    const std::string lock_path = dir.File(".out.lock");
    int held = -1;
    if (row.holder == Holder::kLeftReadOnly) {
      const int left = open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0400);
      ASSERT_GE(left, 0);
      ASSERT_EQ(fchmod(left, 0400), 0);
      close(left);
    } else if (row.holder != Holder::kNobody) {
      held = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_GE(held, 0);
      if (row.holder == Holder::kOtherUser) {
        ASSERT_EQ(fchown(held, kOther, kOther), 0);
      }
      ASSERT_EQ(flock(held, LOCK_EX), 0);  // held by this process, the child's parent
    }
    int status = -1;
    const std::string said = testsupport::RunInChild(
        [&](int fd) {
          if (row.ending == Ending::kSignal) host::RecordEndingSignal(SIGTERM);
          if (row.ending == Ending::kStop) {
            host::StopOnRequest();
            raise(SIGTERM);
          }
          umask(0277);  // the tightest a user may set and still read their files
          const files::HeldPath place = files::HoldPath(dir.File("out"), false);
          const files::FileLock lock(place, kLongWaitMs);
          std::string text = lock.error();
          struct stat held {};
          if (lock.locked()) {
            text = stat(lock_path.c_str(), &held) == 0 && (held.st_mode & 07777) == 0600
                       ? "locked"
                       : "locked, but the lock file is not 0600";
          }
          (void)!write(fd, text.data(), text.size());
        },
        &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat st {};
    if (row.said == nullptr) {
      EXPECT_EQ(said, "locked");
      EXPECT_NE(stat(lock_path.c_str(), &st), 0) << "the lock file is removed when let go";
    } else {
      EXPECT_NE(said.find(row.said), std::string::npos) << said;
      EXPECT_EQ(said.find(dir.path()), 0u) << "names the lock file: " << said;
      EXPECT_EQ(stat(lock_path.c_str(), &st), 0) << "another's lock file is left to them";
    }
    if (held >= 0) close(held);
  }
  if (geteuid() != 0) GTEST_SKIP() << "another user's lock file needs root to make it";
}

}  // namespace
