// SPDX-License-Identifier: MIT
// The EEPROM save cannot be steered elsewhere. The file service the save is
// given swaps a directory on the way for a link to a victim's directory at
// exactly one step, where a random swap would have to land: just before the
// path is walked, or between the read under the lock and the temporary
// file's creation. Each row runs as root and as an ordinary user (nobody in
// a child when the tests run as root):
//   - a directory of another user's in a sticky directory all may write is
//     refused before anything is read, so the swap finds nothing to steer;
//   - the caller's own directory, swapped, changes nothing: the save lands
//     in the directory that was held;
//   - another user's link in the sticky directory is not followed.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/file_service.h"
#include "sim/eeprom_file.h"
#include "simport/eeprom_file_write.h"
#include "tests/support/child_run.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::EepromContents;
using testsupport::ReadFile;

constexpr uid_t kNobody = 65534;
// The attacker: a user no one is, whose files root makes by chown.
constexpr uid_t kAttacker = 65533;
const EepromContents kSaved{10, 5, 0};
const EepromContents kWritten{70, -20, 0};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

enum class SwapAt { kWalk, kTemporary };

// The real file service, but for one swap at the step `at`: `dir` moved
// aside to `dir.old`, and a link to `to` put in its place.
class SwappingFiles : public files::FileService {
 public:
  SwappingFiles(SwapAt at, std::string dir, std::string to)
      : at_(at), dir_(std::move(dir)), to_(std::move(to)) {}

  files::HeldPath Hold(const std::string& path, bool make_directories) override {
    if (at_ == SwapAt::kWalk) Swap();
    return FileService::Hold(path, make_directories);
  }
  int MakeTemporary(int dir_fd, const std::string& target_name, std::string* name) override {
    if (at_ == SwapAt::kTemporary) Swap();
    return FileService::MakeTemporary(dir_fd, target_name, name);
  }
  bool swapped() const { return swapped_; }

 private:
  void Swap() {
    if (swapped_) return;
    swapped_ = rename(dir_.c_str(), (dir_ + ".old").c_str()) == 0 &&
               symlink(to_.c_str(), dir_.c_str()) == 0;
  }

  SwapAt at_;
  std::string dir_, to_;
  bool swapped_ = false;
};

// What a save wants to steer: a sticky directory all may write, the deep
// directory shared/att/a/b/c holding a file of this simulator's, and the
// victim's directory (root's, or the user's) with a file of its own.
struct Tree {
  testsupport::TempDir top;
  std::string shared = top.File("shared");
  std::string deep = shared + "/att/a/b/c";
  std::string victim_dir = top.File("victim");
  std::string victim = victim_dir + "/ds1620.eeprom";
  std::string victim_bytes = sim::FormatEepromFile({1, 2, 3});

  Tree(uid_t attacker, uid_t victim_owner) {
    chmod(top.path().c_str(), 0755);
    mkdir(shared.c_str(), 0777);
    chmod(shared.c_str(), 01777);
    for (const std::string d : {"/att", "/att/a", "/att/a/b", "/att/a/b/c"}) {
      mkdir((shared + d).c_str(), 0755);
      Own(shared + d, attacker);
    }
    WriteFile(deep + "/ds1620.eeprom", sim::FormatEepromFile(kSaved));
    Own(deep + "/ds1620.eeprom", attacker);
    chmod((deep + "/ds1620.eeprom").c_str(), 0666);  // the attacker's bait: anyone may save in it
    mkdir(victim_dir.c_str(), 0700);
    WriteFile(victim, victim_bytes);
    chmod(victim.c_str(), 0600);
    Own(victim_dir, victim_owner);
    Own(victim, victim_owner);
  }

  static void Own(const std::string& path, uid_t uid) {
    if (geteuid() == 0) {
      EXPECT_EQ(lchown(path.c_str(), uid, uid), 0) << path;
    }
  }
};

struct Row {
  const char* name;
  SwapAt swap_at;
  bool attackers_tree;  // the deep directories are another user's (needs root)
  bool through_link;    // the path is a link in the sticky directory
  simport::EepromWrite::Outcome outcome;
  const char* said;  // part of the message, or "" for none
  bool saved_in_held_directory;
};

const Row kRows[] = {
    {"another user's directory in a sticky directory, swapped before the walk", SwapAt::kWalk, true,
     false, simport::EepromWrite::Outcome::kLeftAlone, "is user 65533's: refused", false},
    {"another user's directory in a sticky directory, swapped during the save", SwapAt::kTemporary,
     true, false, simport::EepromWrite::Outcome::kLeftAlone, "is user 65533's: refused", false},
    {"the caller's own directory, swapped during the save", SwapAt::kTemporary, false, false,
     simport::EepromWrite::Outcome::kWritten, "", true},
    {"another user's link in a sticky directory", SwapAt::kWalk, true, true,
     simport::EepromWrite::Outcome::kLeftAlone,
     "a symbolic link of user 65533 in a sticky directory others may write, not followed", false},
};

// Runs one row as the caller (uid: who that is) and says what went wrong.
std::string RunRow(const Row& row, uid_t caller) {
  const uid_t attacker = row.attackers_tree ? kAttacker : caller;
  Tree t(attacker, caller);
  std::string path = t.deep + "/ds1620.eeprom";
  if (row.through_link) {
    const std::string link = t.shared + "/ds1620.eeprom";
    if (symlink(path.c_str(), link.c_str()) != 0) return "no link";
    Tree::Own(link, attacker);
    path = link;
  }
  std::string said;
  int status = -1;
  const std::string out = testsupport::RunInChild(
      [&](int fd) {
        if (caller != geteuid() &&
            (setgroups(0, nullptr) != 0 || setgid(caller) != 0 || setuid(caller) != 0)) {
          _exit(3);
        }
        SwappingFiles swapping(row.swap_at, t.deep, t.victim_dir);
        const simport::EepromWrite w =
            simport::WriteEepromRegisters(path, kWritten, sim::kEepromAll, std::nullopt, swapping);
        const std::string line = std::to_string(static_cast<int>(w.outcome)) +
                                 (swapping.swapped() ? " swapped " : " unswapped ") + w.message;
        (void)!write(fd, line.data(), line.size());
      },
      &status);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed: " + out;
  std::string faults;
  if (out.substr(0, 1) != std::to_string(static_cast<int>(row.outcome))) {
    faults += "outcome: " + out + "; ";
  }
  if (*row.said != '\0' && out.find(row.said) == std::string::npos) faults += "said: " + out + "; ";
  if (ReadFile(t.victim) != t.victim_bytes) faults += "the victim's file was replaced; ";
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(t.victim_dir)) {
    (void)e;
    ++entries;
  }
  if (entries != 1) faults += "a file was left in the victim's directory; ";
  // The deep directory is where the swap left it (moved aside, when it was).
  const std::string deep = access((t.deep + ".old").c_str(), F_OK) == 0 ? t.deep + ".old" : t.deep;
  const std::string held = deep + "/ds1620.eeprom";
  const sim::EepromParseResult parsed = sim::ParseEepromFile(ReadFile(held));
  const EepromContents expected = row.saved_in_held_directory ? kWritten : kSaved;
  if (parsed.status != sim::EepromParseResult::Status::kOk || !(parsed.contents == expected)) {
    faults += "the held directory's file is not what it should be; ";
  }
  return faults;
}

TEST(EepromRedirect, NoSwapSteersTheSave) {
  const bool root = geteuid() == 0;
  for (const Row& row : kRows) {
    for (const uid_t caller : {geteuid(), kNobody}) {
      if (!root && caller == kNobody) continue;  // the ordinary user is the caller itself
      SCOPED_TRACE(std::string(row.name) + ", as user " + std::to_string(caller));
      if (row.attackers_tree && !root) continue;  // another user's tree needs root to make
      EXPECT_EQ(RunRow(row, caller), "");
    }
  }
  if (!root) {
    GTEST_SKIP() << "the rows with another user's directory and link need root to make them "
                    "(the caller's own row ran)";
  }
}

}  // namespace
