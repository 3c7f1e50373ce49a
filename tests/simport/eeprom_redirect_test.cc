// SPDX-License-Identifier: MIT
// The EEPROM save cannot be steered elsewhere: a directory on the way to
// the file swapped for a link to someone else's directory between the read
// under the lock and the temporary file's creation (the file service the
// save is given makes the swap at exactly that step), and a link another user planted in a
// sticky directory others may write. Run as root, and as an ordinary user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/file_service.h"
#include "sim/eeprom_file.h"
#include "simport/eeprom_file_read.h"
#include "simport/eeprom_file_write.h"
#include "tests/support/child_run.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::EepromContents;
using testsupport::ReadFile;

constexpr uid_t kNobody = 65534;
const EepromContents kSaved{10, 5, 0};
const EepromContents kWritten{70, -20, 0};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void Own(const std::string& path, uid_t uid) {
  EXPECT_EQ(chown(path.c_str(), uid, uid), 0) << path;
}

// The real file service, but for a swap just before the temporary file is
// made: `dir` moved aside to `dir.old`, and a link to `to` put in its place.
class SwappingFiles : public files::FileService {
 public:
  SwappingFiles(std::string dir, std::string to) : dir_(std::move(dir)), to_(std::move(to)) {}

  int MakeTemporary(int dir_fd, const std::string& target_name, std::string* name) override {
    (void)!rename(dir_.c_str(), (dir_ + ".old").c_str());
    (void)!symlink(to_.c_str(), dir_.c_str());
    return FileService::MakeTemporary(dir_fd, target_name, name);
  }

 private:
  std::string dir_, to_;
};

// A tree: the attacker's deep directory a/b/c holding a file of this
// simulator's, and the victim's directory with a file of its own.
struct Tree {
  testsupport::TempDir top;
  std::string deep = top.File("att/a/b/c");
  std::string victim_dir = top.File("victim");
  std::string victim = victim_dir + "/ds1620.eeprom";
  std::string victim_bytes = sim::FormatEepromFile({1, 2, 3});

  // attacker and victim: the owners of each side's files and directories.
  void Make(uid_t attacker, uid_t victim_owner) {
    chmod(top.path().c_str(), 0755);
    for (const std::string d : {"att", "att/a", "att/a/b", "att/a/b/c"}) {
      mkdir(top.File(d).c_str(), 0755);
      Own(top.File(d), attacker);
    }
    WriteFile(deep + "/ds1620.eeprom", sim::FormatEepromFile(kSaved));
    Own(deep + "/ds1620.eeprom", attacker);
    chmod((deep + "/ds1620.eeprom").c_str(), 0666);
    mkdir(victim_dir.c_str(), 0700);
    WriteFile(victim, victim_bytes);
    chmod(victim.c_str(), 0600);
    Own(victim_dir, victim_owner);
    Own(victim, victim_owner);
  }
};

// The save of kWritten into path, with the tree's deep directory swapped
// for a link to the victim's at the step between.
simport::EepromWrite SaveWithSwap(const Tree& t, const std::string& path) {
  SwappingFiles swapping(t.deep, t.victim_dir);
  return simport::WriteEepromRegisters(path, kWritten, sim::kEepromAll, std::nullopt, swapping);
}

void ExpectVictimUntouched(const Tree& t, uid_t owner) {
  EXPECT_EQ(ReadFile(t.victim), t.victim_bytes) << "the victim's file was replaced";
  struct stat st {};
  ASSERT_EQ(stat(t.victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, owner) << "the victim's file changed hands";
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(t.victim_dir)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1u) << "a file was left in the victim's directory";
}

// The deep directory, swapped away while the save held it, got the save.
void ExpectSavedInTheHeldDirectory(const Tree& t) {
  const simport::EepromLoad load = simport::LoadEepromFile(t.deep + ".old/ds1620.eeprom");
  EXPECT_TRUE(load.found) << load.problem;
  EXPECT_EQ(load.contents, kWritten);
}

TEST(EepromRedirect, ADirectorySwappedForALinkDuringTheSaveChangesNothingAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: the victim is root's directory";
  Tree t;
  t.Make(kNobody, 0);
  const simport::EepromWrite w = SaveWithSwap(t, t.deep + "/ds1620.eeprom");
  EXPECT_EQ(w.outcome, simport::EepromWrite::Outcome::kWritten) << w.message;
  ExpectVictimUntouched(t, 0);
  ExpectSavedInTheHeldDirectory(t);
}

TEST(EepromRedirect, ADirectorySwappedForALinkDuringTheSaveChangesNothingAsAUser) {
  // As root, the save runs as nobody in a child; otherwise as the user who
  // runs the tests. Both sides are that user's: the swap alone is tried.
  Tree t;
  const uid_t user = geteuid() == 0 ? kNobody : geteuid();
  t.Make(user, user);
  int status = -1;
  const std::string said = testsupport::RunInChild(
      [&](int fd) {
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
        const simport::EepromWrite w = SaveWithSwap(t, t.deep + "/ds1620.eeprom");
        const std::string line = std::to_string(static_cast<int>(w.outcome)) + " " + w.message;
        (void)!write(fd, line.data(), line.size());
      },
      &status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(said.substr(0, 2), "0 ") << said;  // kWritten
  ExpectVictimUntouched(t, user);
  ExpectSavedInTheHeldDirectory(t);
}

// Another user's link in a sticky directory that all may write (/tmp) is
// not followed, as the kernel's protected_symlinks would not follow it:
// nothing is written anywhere, and the user is told why.
TEST(EepromRedirect, AnotherUsersLinkInASharedStickyDirectoryIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's link";
  Tree t;
  t.Make(kNobody, 0);
  const std::string shared = t.top.File("shared");
  mkdir(shared.c_str(), 0777);
  chmod(shared.c_str(), 01777);
  const std::string link = shared + "/ds1620.eeprom";
  ASSERT_EQ(symlink((t.deep + "/ds1620.eeprom").c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
  const simport::EepromWrite w = SaveWithSwap(t, link);
  EXPECT_EQ(w.outcome, simport::EepromWrite::Outcome::kLeftAlone);
  EXPECT_NE(w.message.find("a symbolic link of user 65534 in a sticky directory others may "
                           "write, not followed"),
            std::string::npos)
      << w.message;
  ExpectVictimUntouched(t, 0);
  EXPECT_EQ(ReadFile(t.deep + "/ds1620.eeprom"), sim::FormatEepromFile(kSaved));

  // The caller's own link there, or the directory owner's, is followed.
  for (const uid_t owner : {0u, kNobody}) {
    SCOPED_TRACE("link of user " + std::to_string(owner));
    ASSERT_EQ(chown(shared.c_str(), owner, owner), 0);
    ASSERT_EQ(lchown(link.c_str(), owner, owner), 0);
    unlink(link.c_str());
    ASSERT_EQ(symlink((t.deep + "/ds1620.eeprom").c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), owner, owner), 0);
    const simport::EepromWrite followed =
        simport::WriteEepromRegisters(link, kWritten, sim::kEepromAll, std::nullopt);
    EXPECT_NE(followed.outcome, simport::EepromWrite::Outcome::kLeftAlone) << followed.message;
  }
}

}  // namespace
