// SPDX-License-Identifier: MIT
// The DS1620's nonvolatile memory in its stores: a restart of the chip on
// the memory store and the file store; damaged, doubtful and foreign files,
// and kill -9 in the middle of writes. The file's format itself is
// tests/sim/eeprom_format_test.cc's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "sim/ds1620.h"
#include "sim/eeprom_file.h"
#include "sim/eeprom_store.h"
#include "simport/eeprom_file_store.h"
#include "tests/sim/ds1620_pins.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::EepromContents;
using testsupport::ReadFile;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A restart is a new chip on the same store: the memory store (a test's
// board) and the file store (LPTSIM_EEPROM) keep the same things.
class EepromRestart : public ::testing::TestWithParam<const char*> {
 protected:
  std::unique_ptr<sim::EepromStore> MakeStore() {
    if (std::string(GetParam()) == "memory") return std::make_unique<sim::MemoryEepromStore>();
    return std::make_unique<simport::FileEepromStore>(dir_.File("state/lptdemo/ds1620.eeprom"));
  }
  testsupport::TempDir dir_;
};

TEST_P(EepromRestart, TripPointsAndModeBitsSurviveARestart) {
  const std::unique_ptr<sim::EepromStore> store = MakeStore();
  {
    sim::ViolationLog log;
    sim::Ds1620 chip(*store, &log);
    EXPECT_TRUE(store->TakeMessages().empty());  // nothing kept yet: as shipped
    EXPECT_EQ(chip.state().th, sim::kDs1620FactoryTh);
    EXPECT_EQ(chip.state().tl, sim::kDs1620FactoryTl);
    simtest::WirePins wire(&chip);
    wire.CommandWrite(0x01, 0x192);  // TH -55
    wire.Wait(10000);
    wire.CommandWrite(0x02, 0x1CE);  // TL -25
    wire.Wait(10000);
    wire.CommandWrite(0x0C, 0x03 | 0x60);
    wire.Wait(10000);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(store->TakeMessages().empty());
  }
  // The file store reads the file again: a store object of its own.
  const std::unique_ptr<sim::EepromStore> reopened =
      std::string(GetParam()) == "memory" ? nullptr : MakeStore();
  sim::EepromStore& after = reopened ? *reopened : *store;
  sim::ViolationLog log;
  sim::Ds1620 chip(after, &log);
  EXPECT_TRUE(after.TakeMessages().empty());
  EXPECT_EQ(chip.state().th, -110);
  EXPECT_EQ(chip.state().tl, -50);
  // CPU and 1SHOT are kept; the flags are not (power was lost).
  EXPECT_EQ(chip.config() & 0x63, 0x03);
  simtest::WirePins wire(&chip);
  EXPECT_EQ(wire.CommandRead(0xA1), 0x192u);
}

INSTANTIATE_TEST_SUITE_P(BothStores, EepromRestart, ::testing::Values("memory", "file"),
                         [](const auto& info) { return std::string(info.param); });

class EepromOnDisk : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;
  std::string path_ = dir_.File("state/lptdemo/ds1620.eeprom");
};

TEST_F(EepromOnDisk, WritingWhatTheChipShippedWithCreatesNoFile) {
  simport::FileEepromStore store(path_);
  sim::Ds1620 chip(store, nullptr);
  simtest::WirePins wire(&chip);
  wire.CommandWrite(0x0C, 0x00);  // CPU and 1SHOT clear, as shipped
  wire.Wait(10000);
  EXPECT_EQ(access(path_.c_str(), F_OK), -1);
  wire.CommandWrite(0x01, 70);
  EXPECT_EQ(simport::LoadEepromFile(path_).contents,
            (EepromContents{70, sim::kDs1620FactoryTl, 0}));
}

TEST_F(EepromOnDisk, ABrokenFileGivesFactoryValuesAndIsReplacedAtTheNextWrite) {
  std::string error;
  ASSERT_TRUE(simport::SaveEepromFile(path_, {10, 5, 0}, &error)) << error;
  std::string bytes = ReadFile(path_);
  bytes[bytes.find("th 10")] = 'X';
  WriteFile(path_, bytes);

  simport::FileEepromStore store(path_);
  sim::Ds1620 chip(store, nullptr);
  const auto messages = store.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(path_), std::string::npos) << messages[0];
  EXPECT_EQ(chip.state().th, sim::kDs1620FactoryTh);
  EXPECT_EQ(chip.state().tl, sim::kDs1620FactoryTl);
  simtest::WirePins wire(&chip);
  wire.CommandWrite(0x01, 70);
  const simport::EepromLoad load = simport::LoadEepromFile(path_);
  ASSERT_TRUE(load.found) << load.problem;
  EXPECT_EQ(load.contents, (EepromContents{70, sim::kDs1620FactoryTl, 0}));
}

TEST_F(EepromOnDisk, AForeignFileIsNeverOverwritten) {
  const std::string foreign = dir_.File("notes.txt");
  WriteFile(foreign, "my shopping list\n");
  simport::FileEepromStore store(foreign);
  sim::Ds1620 chip(store, nullptr);
  ASSERT_EQ(store.TakeMessages().size(), 1u);
  EXPECT_EQ(chip.state().th, sim::kDs1620FactoryTh);
  simtest::WirePins wire(&chip);
  wire.CommandWrite(0x01, 70);
  EXPECT_EQ(chip.state().th, 70);  // the chip works, volatile
  EXPECT_EQ(ReadFile(foreign), "my shopping list\n");
}

TEST_F(EepromOnDisk, AnUnwritableDirectoryIsReportedOnce) {
  WriteFile(dir_.File("plain"), "x");
  simport::FileEepromStore store(dir_.File("plain/ds1620.eeprom"));
  sim::Ds1620 chip(store, nullptr);
  simtest::WirePins wire(&chip);
  wire.CommandWrite(0x01, 70);
  wire.Wait(10000);
  wire.CommandWrite(0x01, 71);
  int not_saved = 0;
  for (const std::string& m : store.TakeMessages()) {
    if (m.find("not saved") != std::string::npos) ++not_saved;
  }
  EXPECT_EQ(not_saved, 1);
  EXPECT_EQ(chip.state().th, 71);
}

// Children that save one of two contents over and over are killed with
// SIGKILL at a moment the parent does not choose precisely: after a random
// number of "about to save" notes from the child. Whatever the moment, the
// file must hold one of the two, complete.
TEST_F(EepromOnDisk, KillDuringWritesLeavesOldOrNewContents) {
  const EepromContents a{11, 22, 1};
  const EepromContents b{-33, 44, 2};
  std::string error;
  ASSERT_TRUE(simport::SaveEepromFile(path_, a, &error)) << error;
  std::mt19937 random(20240611);
  for (int round = 0; round < 40; ++round) {
    int notes[2];
    ASSERT_EQ(pipe(notes), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(notes[0]);
      for (int i = 0;; ++i) {
        (void)!write(notes[1], "s", 1);
        std::string e;
        simport::SaveEepromFile(path_, (i % 2) ? b : a, &e);
      }
    }
    close(notes[1]);
    const int wait_for = 1 + static_cast<int>(random() % 6);
    char c;
    for (int i = 0; i < wait_for && read(notes[0], &c, 1) == 1; ++i) {
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(notes[0]);
    EXPECT_TRUE(WIFSIGNALED(status));
    const simport::EepromLoad load = simport::LoadEepromFile(path_);
    ASSERT_TRUE(load.found) << "round " << round << ": " << load.problem;
    EXPECT_TRUE(load.contents == a || load.contents == b) << "round " << round;
  }
  // The next run that writes removes what the killed ones left.
  ASSERT_TRUE(simport::SaveEepromFile(path_, {1, 2, 0}, &error)) << error;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.File("state/lptdemo"))) {
    EXPECT_EQ(entry.path().filename(), "ds1620.eeprom");
  }
}

}  // namespace
