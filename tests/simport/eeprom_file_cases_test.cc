// SPDX-License-Identifier: MIT
// The EEPROM file as the user may have left it: unreadable, read-only, a
// symbolic link, another user's, a damaged first line, planted links, and
// temporary files of a killed run. For each: what is kept on disk, what the
// chip holds and what the user is told.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sim/ds1620.h"
#include "simport/eeprom_file_store.h"
#include "tests/sim/ds1620_pins.h"
#include "tests/support/child_run.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::EepromContents;
using testsupport::ReadFile;

constexpr uid_t kNobody = 65534;
constexpr const char* kGetOut = "remove it, or point LPTSIM_EEPROM elsewhere";

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A program's run on the file: the chip powers up from it, then writes TH
// (70, 35 C) and TL (-20, -10 C).
struct ChipRun {
  int th = 0;
  int tl = 0;
  std::vector<std::string> messages;
};

ChipRun RunChip(const std::string& path) {
  simport::FileEepromStore store(path);
  ChipRun run;
  {
    sim::Ds1620 chip(store, nullptr);
    run.th = chip.state().th;
    run.tl = chip.state().tl;
    simtest::WirePins wire(&chip);
    wire.CommandWrite(0x01, 70);
    wire.Wait(10000);
    wire.CommandWrite(0x02, 0x1EC);
    wire.Wait(10000);
  }
  run.messages = store.TakeMessages();
  return run;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// RunChip as user `uid` in a child (root only), the messages come back on a pipe.
ChipRun RunChipAs(uid_t uid, const std::string& path) {
  int status = -1;
  const std::string text = testsupport::RunInChild(
      [&](int fd) {
        if (setgid(uid) != 0 || setuid(uid) != 0) _exit(3);
        const ChipRun run = RunChip(path);
        const std::string line =
            std::to_string(run.th) + " " + std::to_string(run.tl) + "\n" + Joined(run.messages);
        (void)!write(fd, line.data(), line.size());
      },
      &status);
  ChipRun run;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::size_t eol = text.find('\n');
  if (eol == std::string::npos) return run;
  std::sscanf(text.substr(0, eol).c_str(), "%d %d", &run.th, &run.tl);
  std::string rest = text.substr(eol + 1);
  for (std::size_t p; (p = rest.find('\n')) != std::string::npos; rest.erase(0, p + 1)) {
    run.messages.push_back(rest.substr(0, p));
  }
  return run;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class EepromFileCases : public ::testing::Test {
 protected:
  std::string Ours(const EepromContents& c) { return sim::FormatEepromFile(c); }
  testsupport::TempDir dir_;
  std::string path_ = dir_.File("ds1620.eeprom");
  const EepromContents saved_{10, 5, 0};
};

// Files this run may not replace: the bytes stay, the chip starts from the
// factory values or the file's own, works for the run, and one line says why.
TEST_F(EepromFileCases, FilesThatAreNotReplaced) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    int th_at_power_up;  // the file's TH, or the factory value
    const char* said;
  };
  const std::string ours = Ours(saved_);
  const Case cases[] = {
      {"read-only",
       [&](const std::string& p) {
         WriteFile(p, ours);
         chmod(p.c_str(), 0444);
       },
       10, "read-only for this user; its values are used, nothing is saved this run"},
      {"damaged first line",
       [&](const std::string& p) {
         std::string bytes = ours;
         bytes[9] ^= 0x20;  // "ds1620" -> "dS1620"
         WriteFile(p, bytes);
       },
       sim::kDs1620FactoryTh, kGetOut},
      {"cut short in the first line", [](const std::string& p) { WriteFile(p, "lptdemo-ds"); },
       sim::kDs1620FactoryTh, kGetOut},
      {"another program's", [](const std::string& p) { WriteFile(p, "my shopping list\n"); },
       sim::kDs1620FactoryTh, "not a DS1620 EEPROM file of this simulator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(path_.c_str());
    c.make(path_);
    const std::string before = ReadFile(path_);
    const ChipRun run = RunChip(path_);
    EXPECT_EQ(run.th, c.th_at_power_up);
    ASSERT_EQ(run.messages.size(), 1u) << Joined(run.messages);
    EXPECT_NE(run.messages[0].find(path_), std::string::npos) << run.messages[0];
    EXPECT_NE(run.messages[0].find(c.said), std::string::npos) << run.messages[0];
    EXPECT_EQ(ReadFile(path_), before);
    EXPECT_EQ(Entries(dir_.path()), std::vector<std::string>{"ds1620.eeprom"});
  }
}

TEST_F(EepromFileCases, AnUnreadableFileIsLeftAlone) {
  WriteFile(path_, "secret\n");
  chmod(path_.c_str(), 0);
  ChipRun run;
  if (geteuid() == 0) {
    // Root reads anything: run as nobody, through a directory nobody may
    // only search, which the walk takes as the kernel does.
    chmod(dir_.path().c_str(), 0711);
    run = RunChipAs(kNobody, path_);
  } else {
    run = RunChip(path_);
  }
  EXPECT_EQ(run.th, sim::kDs1620FactoryTh);
  ASSERT_EQ(run.messages.size(), 1u) << Joined(run.messages);
  EXPECT_NE(run.messages[0].find("cannot read: Permission denied; factory values, the file is "
                                 "left alone"),
            std::string::npos)
      << run.messages[0];
  chmod(path_.c_str(), 0600);
  EXPECT_EQ(ReadFile(path_), "secret\n");
}

// A link the user made: the file it names is replaced in its own directory,
// the link stays a link.
TEST_F(EepromFileCases, ASymbolicLinkIsFollowed) {
  const std::string real_dir = dir_.File("real");
  mkdir(real_dir.c_str(), 0700);
  const std::string real = real_dir + "/kept.eeprom";
  WriteFile(real, Ours(saved_));
  ASSERT_EQ(symlink(real.c_str(), path_.c_str()), 0);
  const ChipRun run = RunChip(path_);
  EXPECT_EQ(run.th, 10);
  EXPECT_TRUE(run.messages.empty()) << Joined(run.messages);
  struct stat st;
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  const simport::EepromLoad load = simport::LoadEepromFile(real);
  ASSERT_TRUE(load.found) << load.problem;
  EXPECT_EQ(load.contents, (EepromContents{70, -20, 0}));
  EXPECT_EQ(Entries(real_dir), std::vector<std::string>{"kept.eeprom"});
}

// Links planted in the file's place: to another user's file (left alone,
// like any foreign file) and to nothing (not created).
TEST_F(EepromFileCases, PlantedLinksWriteNothing) {
  const std::string victim = dir_.File("passwd");
  WriteFile(victim, "root:x:0:0:root:/root:/bin/bash\n");
  const std::string missing = dir_.File("cron-job");
  struct Case {
    std::string to;
    const char* said;
  };
  const Case cases[] = {
      {victim, "not a DS1620 EEPROM file of this simulator"},
      {missing, "a symbolic link to nothing usable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    unlink(path_.c_str());
    ASSERT_EQ(symlink(c.to.c_str(), path_.c_str()), 0);
    const ChipRun run = RunChip(path_);
    ASSERT_EQ(run.messages.size(), 1u) << Joined(run.messages);
    EXPECT_NE(run.messages[0].find(c.said), std::string::npos) << run.messages[0];
  }
  EXPECT_EQ(ReadFile(victim), "root:x:0:0:root:/root:/bin/bash\n");
  EXPECT_EQ(access(missing.c_str(), F_OK), -1);
}

// A replaced file keeps its mode and, when the process may give it, its
// owner. Root walks no directory of another user's, and replacing another
// user's file in its own directory makes the file its own, without set-ID
// bits and without the group's and others' write bits; a user who cannot
// keep the owner leaves the file alone.
TEST_F(EepromFileCases, AnotherUsersFileKeepsItsOwnerAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  WriteFile(path_, Ours(saved_));
  ASSERT_EQ(chown(path_.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0664), 0);
  ASSERT_EQ(chown(dir_.path().c_str(), kNobody, kNobody), 0);  // nobody's directory
  std::string before = ReadFile(path_);
  ChipRun run = RunChip(path_);
  ASSERT_EQ(run.messages.size(), 1u) << Joined(run.messages);
  // In /tmp, sticky, the directory is refused as its next component.
  const std::string name = dir_.path().substr(dir_.path().rfind('/') + 1);
  EXPECT_NE(run.messages[0].find(": a sticky directory of user 0 that others may write, where " +
                                 name + " is user 65534's: refused"),
            std::string::npos)
      << run.messages[0];
  EXPECT_EQ(ReadFile(path_), before);
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);

  // nobody's file, set-user-ID and group-writable, in root's directory:
  // root's afterwards, and writable by root alone.
  ASSERT_EQ(chown(dir_.path().c_str(), 0, 0), 0);
  WriteFile(path_, Ours(saved_));
  ASSERT_EQ(chown(path_.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(path_.c_str(), 04666), 0);
  run = RunChip(path_);
  EXPECT_TRUE(run.messages.empty()) << Joined(run.messages);
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u) << "handed to the user whose file it replaced";
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(simport::LoadEepromFile(path_).contents, (EepromContents{70, -20, 0}));

  // Root's file, writable by all, in a sticky directory all may write:
  // nobody cannot make the new file root's, so it is not replaced.
  WriteFile(path_, Ours(saved_));
  ASSERT_EQ(chown(path_.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 01777), 0);
  before = ReadFile(path_);
  run = RunChipAs(kNobody, path_);
  ASSERT_EQ(run.messages.size(), 1u) << Joined(run.messages);
  EXPECT_NE(run.messages[0].find("its owner (user 0, group 0) cannot be kept: Operation not "
                                 "permitted; nothing more is saved this run"),
            std::string::npos)
      << run.messages[0];
  EXPECT_EQ(ReadFile(path_), before);
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(Entries(dir_.path()), std::vector<std::string>{"ds1620.eeprom"});

  // The same directory, not sticky: nobody walks no directory others may
  // write.
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  run = RunChipAs(kNobody, path_);
  ASSERT_EQ(run.messages.size(), 1u) << Joined(run.messages);
  EXPECT_NE(run.messages[0].find(dir_.path() + ": a directory of user 0 that others may write "
                                               "(not sticky): refused"),
            std::string::npos)
      << run.messages[0];
  EXPECT_EQ(ReadFile(path_), before);
}

// Only temporary files of this pattern that are regular files of this user
// are a killed run's.
TEST_F(EepromFileCases, TemporaryFilesOfAKilledRunAreRemovedAtTheNextWrite) {
  WriteFile(path_, Ours(saved_));
  WriteFile(dir_.File(".ds1620.eeprom.tmp.Ab3xYz"), "half");
  WriteFile(dir_.File(".ds1620.eeprom.tmp.long-name"), "keep");
  WriteFile(dir_.File(".other.eeprom.tmp.Ab3xYz"), "keep");
  ASSERT_EQ(symlink(path_.c_str(), dir_.File(".ds1620.eeprom.tmp.LINK00").c_str()), 0);
  const ChipRun run = RunChip(path_);
  EXPECT_TRUE(run.messages.empty()) << Joined(run.messages);
  EXPECT_EQ(Entries(dir_.path()),
            (std::vector<std::string>{".ds1620.eeprom.tmp.LINK00", ".ds1620.eeprom.tmp.long-name",
                                      ".other.eeprom.tmp.Ab3xYz", "ds1620.eeprom"}));
}

}  // namespace

namespace {

// Missing directories on the way to the file are made with mode 0700, and
// a new file with 0600,
// whatever the umask: one that would leave them without a write or search
// bit for the owner (0277, 0777) leaves nothing that a later run cannot
// use.
TEST(EepromFileDirectories, MadeUsableWhateverTheUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{0277}, mode_t{0777}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    testsupport::TempDir dir;
    const std::string path = dir.File("state/lptdemo/ds1620.eeprom");
    const mode_t saved = umask(mask);
    std::string error;
    const bool first = simport::SaveEepromFile(path, {10, 5, 0}, &error);
    const bool second = simport::SaveEepromFile(path, {11, 6, 0}, &error);  // a later run
    umask(saved);
    EXPECT_TRUE(first && second) << error;
    for (const std::string& d : {dir.File("state"), dir.File("state/lptdemo")}) {
      struct stat st {};
      ASSERT_EQ(stat(d.c_str(), &st), 0) << d;
      EXPECT_EQ(st.st_mode & 07777, 0700u) << d;
    }
    EXPECT_EQ(simport::LoadEepromFile(path).contents, (EepromContents{11, 6, 0}));
  }
}

}  // namespace
