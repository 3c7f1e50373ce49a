// SPDX-License-Identifier: MIT
// The files the simulator writes for the user: what each opening refuses
// (a planted link, a fifo, a directory, a device) without blocking and
// without touching what a link points to; new files with the user's umask;
// the snapshot's replacement, whole or not at all.
#include "files/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/replace_file.h"
#include "files/terminal.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::FileSizeLimit;
using testsupport::ReadFile;
using testsupport::TempDir;

// What stands at the path before the opening.
enum class Planted { kNothing, kRegular, kLinkToRegular, kFifo, kDirectory };

// One row of the table both opening and replacing are run through, so a new kind of path is
// covered for the two by adding a Planted value, its branch in Plant and a row.
struct Case {
  const char* name;
  Planted planted;
  const char* refusal;  // nullptr: accepted
};

// The refusals are compared whole, not searched for, so a change of wording in the service must be
// made here too.
const Case kCases[] = {
    {"new file", Planted::kNothing, nullptr},
    {"regular file", Planted::kRegular, nullptr},
    {"planted link", Planted::kLinkToRegular, "a symbolic link, not followed"},
    {"fifo", Planted::kFifo, "not a regular file (a fifo)"},
    {"directory", Planted::kDirectory, "not a regular file (a directory)"},
};

// Plants what the case says at dir/out; the link points to dir/target,
// which holds "keep".
std::string Plant(const TempDir& dir, Planted planted) {
  const std::string path = dir.File("out");
  {
    // The target is written for every case, not only the link's, so the callers can check its
    // contents and count the same two entries whatever was planted.
    std::FILE* f = std::fopen(dir.File("target").c_str(), "w");
    std::fputs("keep", f);
    std::fclose(f);
  }
  switch (planted) {
    case Planted::kNothing:
      break;
    case Planted::kRegular: {
      std::FILE* f = std::fopen(path.c_str(), "w");
      std::fputs("old contents", f);
      std::fclose(f);
      break;
    }
    case Planted::kLinkToRegular:
      // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
      // returning a string does not allow.
      EXPECT_EQ(symlink(dir.File("target").c_str(), path.c_str()), 0);
      break;
    case Planted::kFifo:
      // Nothing ever opens this fifo for reading, so a plain blocking open for writing would hang
      // on it.
      EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
      break;
    case Planted::kDirectory:
      EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
      break;
  }
  return path;
}

// Names starting with a dot are counted, and "." and ".." are not, so a hidden temporary left
// beside the target raises the number.
int Entries(const TempDir& dir) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++n;
  }
  return n;
}

TEST(OutputFile, OpeningForTheWaveformRefusesAllButRegularFiles) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = Plant(dir, c.planted);
    const files::OpenedFile file = files::OpenRegularFileForWriting(path);  // a fifo must not block
    if (c.refusal == nullptr) {
      ASSERT_GE(file.fd, 0) << file.error;
      // Three bytes over the twelve of "old contents" would leave "new contents" had the opening
      // not emptied the file.
      EXPECT_EQ(write(file.fd, "new", 3), 3);
      close(file.fd);
      EXPECT_EQ(ReadFile(path), "new");  // truncated first
    } else {
      EXPECT_LT(file.fd, 0);
      EXPECT_EQ(file.error, c.refusal);
    }
    EXPECT_EQ(ReadFile(dir.File("target")), "keep");
  }
}

TEST(OutputFile, ReplacingForTheSnapshotRefusesAllButRegularFiles) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = Plant(dir, c.planted);
    // The check alone must give the same answer as the replacement after it; an empty string means
    // the path is accepted.
    EXPECT_EQ(files::CheckReplaceable(path), c.refusal ? c.refusal : "");
    const std::string why = files::ReplaceFile(path, "{}\n");
    if (c.refusal == nullptr) {
      EXPECT_EQ(why, "");
      EXPECT_EQ(ReadFile(path), "{}\n");
    } else {
      EXPECT_EQ(why, c.refusal);
    }
    EXPECT_EQ(ReadFile(dir.File("target")), "keep");
    // In the "new file" case Plant made only the target, and the replacement itself adds the
    // second entry.
    EXPECT_EQ(Entries(dir), 2) << "target and out only: no temporary file is left";
  }
}

TEST(OutputFile, DevicesOtherThanTerminalsAreRefused) {
  // A character device that is no terminal, so both kinds of opening have to turn it down, each
  // with its own wording.
  EXPECT_EQ(files::OpenRegularFileForWriting("/dev/full").error,
            "not a regular file (a character device)");
  EXPECT_EQ(files::CheckReplaceable("/dev/full"), "not a regular file (a character device)");
  EXPECT_EQ(files::OpenTerminalForWriting("/dev/full").error, "not a terminal");
}

TEST(OutputFile, NewFilesTakeTheUsersUmask) {
  TempDir dir;
  const mode_t before = umask(027);
  const files::OpenedFile file = files::OpenRegularFileForWriting(dir.File("trace.vcd"));
  ASSERT_GE(file.fd, 0);
  close(file.fd);
  const std::string replaced = files::ReplaceFile(dir.File("dump.json"), "{}");
  umask(before);
  ASSERT_EQ(replaced, "");
  for (const char* name : {"trace.vcd", "dump.json"}) {
    struct stat st {};
    ASSERT_EQ(stat(dir.File(name).c_str(), &st), 0);
    // 0666 without the bits of 027 is 0640: the group loses write and others lose everything. A
    // replacement that kept a private temporary's 0600 would fail here.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
  }
}

TEST(OutputFile, ASnapshotThatCannotBeWrittenLeavesTheOldFileWhole) {
  TempDir dir;
  const std::string path = dir.File("dump.json");
  ASSERT_EQ(files::ReplaceFile(path, "old"), "");
  std::string why;
  {
    // The 100 bytes cannot fit in 16, so the write of the new contents fails before the old file
    // is replaced. The block ends the limit before the checks.
    FileSizeLimit limit(16);
    why = files::ReplaceFile(path, std::string(100, 'x'));
  }
  EXPECT_EQ(why, "File too large");
  EXPECT_EQ(ReadFile(path), "old");
  // Plant is not used here, so dump.json is the only entry expected.
  EXPECT_EQ(Entries(dir), 1) << "the temporary file is removed";
}

// A run killed while it replaced the snapshot left its temporary file:
// the next replacement removes it, and only what can be a killed run's
// (this user's regular files named .NAME.tmp. and six characters), not the
// user's own .NAME.backup.
TEST(OutputFile, TemporariesOfAKilledRunAreRemovedByTheNextSnapshot) {
  TempDir dir;
  const std::string path = dir.File("dump.json");
  // Only this name fits on every count: the right target, six characters and a regular file. Each
  // of the others misses one of these, such as "long-name" with its nine characters.
  std::ofstream(dir.File(".dump.json.tmp.Ab3xYz")) << "{\"half";
  std::ofstream(dir.File(".dump.json.tmp.long-name")) << "keep";
  std::ofstream(dir.File(".dump.json.backup")) << "keep";
  std::ofstream(dir.File(".other.json.tmp.Ab3xYz")) << "keep";
  // The suffix LINK00 has the right length, so only its being a link, not a regular file, spares
  // it.
  ASSERT_EQ(symlink(path.c_str(), dir.File(".dump.json.tmp.LINK00").c_str()), 0);
  ASSERT_EQ(files::ReplaceFile(path, "{}\n"), "");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(e.path().filename().string());
  }
  // Directory iteration has no set order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".dump.json.backup", ".dump.json.tmp.LINK00",
                                             ".dump.json.tmp.long-name", ".other.json.tmp.Ab3xYz",
                                             "dump.json"}));
  EXPECT_EQ(ReadFile(path), "{}\n");
}

TEST(OutputFile, TheFifoAndTheTerminalForThePanel) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // With no reader on the fifo, this also shows that the opening returns instead of waiting for
  // one.
  EXPECT_EQ(files::OpenTerminalForWriting(fifo).error, "not a terminal (a fifo)");
  EXPECT_EQ(files::OpenTerminalForWriting(dir.path()).error, "not a terminal (a directory)");
  int master = -1, slave = -1;
  char name[256];
  // Both ends stay open until the checks are done, so the name keeps referring to a live terminal.
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  const files::OpenedFile tty = files::OpenTerminalForWriting(name);
  EXPECT_GE(tty.fd, 0) << tty.error;
  // The flag belongs to each opening, so this reads what the service left on its own descriptor,
  // not the state of slave.
  EXPECT_EQ(fcntl(tty.fd, F_GETFL) & O_NONBLOCK, 0) << "blocking again once checked";
  close(tty.fd);
  close(slave);
  close(master);
}

}  // namespace
