// SPDX-License-Identifier: MIT
// The safe-path rule every written file and the panel's terminal follow:
// each directory on the resolved path root's or the caller's and writable by
// no one else, a sticky directory all may write only toward what root or the
// caller owns; anything else refused in one line naming the directory and
// its owner. One table, each row a tree and what the waveform's open, the
// snapshot's replacement and the panel's open make of a file in it; rows
// with another user's directories need root to make them. A directory that
// may only be searched is walked (as an ordinary user: nobody, in a child,
// when the tests run as root).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "files/output_file.h"
#include "files/replace_file.h"
#include "files/terminal.h"
#include "tests/support/child_run.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::TempDir;

constexpr uid_t kNobody = 65534;
constexpr uid_t kOther = 65533;  // a user no one is, whose files root makes by chown

void Own(const std::string& path, uid_t uid) {
  ASSERT_EQ(lchown(path.c_str(), uid, uid), 0) << path;
}

struct Row {
  const char* name;
  bool needs_root;  // the tree holds another user's files: root makes it
  // Makes the tree under top (as the caller, unless needs_root); returns
  // the file's path.
  std::function<std::string(const std::string& top)> make;
  const char* refusal;  // part of the one line, or nullptr when the file is written
};

const Row kRows[] = {
    {"the caller's own directories", false, [](const std::string& top) { return top + "/out"; },
     nullptr},
    {"a directory others may write, not sticky", false,
     [](const std::string& top) {
       mkdir((top + "/open").c_str(), 0777);
       chmod((top + "/open").c_str(), 0777);
       return top + "/open/out";
     },
     "/open: a directory of user "},
    {"a group-writable directory", false,
     [](const std::string& top) {
       mkdir((top + "/team").c_str(), 0770);
       chmod((top + "/team").c_str(), 0770);
       return top + "/team/out";
     },
     "that others may write (not sticky): refused"},
    {"the caller's directory in a sticky directory all may write", false,
     [](const std::string& top) {
       mkdir((top + "/tmp").c_str(), 01777);
       chmod((top + "/tmp").c_str(), 01777);
       mkdir((top + "/tmp/mine").c_str(), 0700);
       return top + "/tmp/mine/out";
     },
     nullptr},
    {"another user's directory in a sticky directory all may write", true,
     [](const std::string& top) {
       mkdir((top + "/tmp").c_str(), 01777);
       chmod((top + "/tmp").c_str(), 01777);
       mkdir((top + "/tmp/theirs").c_str(), 0755);
       Own(top + "/tmp/theirs", kOther);
       return top + "/tmp/theirs/out";
     },
     "where theirs is user 65533's: refused"},
    {"another user's directory", true,
     [](const std::string& top) {
       mkdir((top + "/theirs").c_str(), 0755);
       Own(top + "/theirs", kOther);
       return top + "/theirs/out";
     },
     "/theirs: a directory of user 65533, neither root's nor this user's: refused"},
    {"another user's link to the caller's directory", true,
     [](const std::string& top) {
       // The link sits in a directory of that user's, which is refused
       // before the link is read: the caller's directory is never reached.
       mkdir((top + "/secret").c_str(), 0700);
       mkdir((top + "/theirs").c_str(), 0755);
       (void)!symlink((top + "/secret").c_str(), (top + "/theirs/link").c_str());
       Own(top + "/theirs/link", kOther);
       Own(top + "/theirs", kOther);
       return top + "/theirs/link/out";
     },
     "/theirs: a directory of user 65533"},
    {"a directory that may only be searched", false,
     [](const std::string& top) {
       mkdir((top + "/search").c_str(), 0700);
       mkdir((top + "/search/in").c_str(), 0700);
       chmod((top + "/search").c_str(), 0311);
       return top + "/search/in/out";
     },
     nullptr},
};

// What each writer makes of path: "" when the file was written, else its
// reason; the three joined.
std::string Try(const std::string& path) {
  std::string said;
  const files::OpenedFile trace = files::OpenRegularFileForWriting(path);
  said += "trace: " + trace.error + "\n";
  if (trace.fd >= 0) close(trace.fd);
  unlink(path.c_str());
  said += "snapshot: " + files::ReplaceFile(path, "{}\n") + "\n";
  return said;
}

TEST(SafePath, EveryWrittenFileFollowsOneRule) {
  const bool root = geteuid() == 0;
  for (const Row& row : kRows) {
    for (const uid_t caller : {geteuid(), kNobody}) {
      if (caller == kNobody && !root) continue;
      SCOPED_TRACE(std::string(row.name) + ", as user " + std::to_string(caller));
      if (row.needs_root && !root) continue;
      TempDir top;
      chmod(top.path().c_str(), 0755);
      if (caller != geteuid()) Own(top.path(), caller);
      std::string path = row.needs_root ? row.make(top.path()) : "";
      int status = -1;
      const std::string said = testsupport::RunInChild(
          [&](int fd) {
            if (caller != geteuid() &&
                (setgroups(0, nullptr) != 0 || setgid(caller) != 0 || setuid(caller) != 0)) {
              _exit(3);
            }
            if (!row.needs_root) path = row.make(top.path());
            const std::string text = path + "\n" + Try(path);
            (void)!write(fd, text.data(), text.size());
          },
          &status);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      path = said.substr(0, said.find('\n'));
      if (row.refusal == nullptr) {
        EXPECT_EQ(said, path + "\ntrace: \nsnapshot: \n");
        EXPECT_EQ(testsupport::ReadFile(path), "{}\n");
      } else {
        for (const char* writer : {"trace: ", "snapshot: "}) {
          const std::size_t at = said.find(writer);
          ASSERT_NE(at, std::string::npos) << said;
          const std::string line = said.substr(at, said.find('\n', at) - at);
          EXPECT_NE(line.find(row.refusal), std::string::npos) << line;
          EXPECT_NE(line.find(top.path()), std::string::npos) << "names the directory: " << line;
        }
        struct stat st {};
        EXPECT_NE(lstat(path.c_str(), &st), 0) << "nothing was made";
        EXPECT_NE(lstat((top.path() + "/secret/out").c_str(), &st), 0) << "nothing was steered";
      }
      chmod((top.path() + "/search").c_str(), 0700);
    }
  }
  if (!root) GTEST_SKIP() << "the rows with another user's directories need root to make them";
}

// The panel's device is looked at before it is opened, and only on a safe
// path: a link in another user's directory that names a terminal is not
// followed, and a fifo is never opened.
TEST(SafePath, ThePanelsTerminalIsCheckedBeforeItIsOpened) {
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader waits on the fifo: an open for writing would succeed, and the
  // reader would see it.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(files::OpenTerminalForWriting(fifo).error, "not a terminal (a fifo)");
  // A writer that came and went shows as a hang-up (the kernel counts the
  // writers a fifo's reader has seen since it opened).
  pollfd pfd{reader, POLLIN, 0};
  ASSERT_GE(poll(&pfd, 1, 0), 0);
  EXPECT_EQ(pfd.revents & POLLHUP, 0) << "the fifo was opened for writing";
  close(reader);
  if (geteuid() != 0) GTEST_SKIP() << "another user's directory needs root to make it";
  const std::string theirs = dir.File("theirs");
  mkdir(theirs.c_str(), 0755);
  ASSERT_EQ(symlink("/dev/tty", (theirs + "/tty").c_str()), 0);
  Own(theirs, kOther);
  EXPECT_EQ(files::OpenTerminalForWriting(theirs + "/tty").error,
            theirs + ": a directory of user 65533, neither root's nor this user's: refused");
}

}  // namespace
