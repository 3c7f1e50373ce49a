// SPDX-License-Identifier: MIT
// Two programs on one EEPROM file, each with its own chip, loaded once at
// power-up: one keeps writing TH, the other TL. Each write changes only its
// own register in the file, under the lock, so neither undoes the other's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "sim/ds1620.h"
#include "simport/eeprom_file_store.h"
#include "tests/sim/ds1620_pins.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kRounds = 20;
constexpr int kWritesPerRound = 25;

// The value the writer of `command` (0x01 TH, 0x02 TL) writes the i-th time
// in `round`: 9-bit two's complement, all different within a round.
int Value(std::uint8_t command, int round, int i) {
  const int v = (round * kWritesPerRound + i) % 200;
  return command == 0x01 ? v : -v - 1;
}

// A child: powers up its chip from the file, waits for the start, then
// writes its register kWritesPerRound times and exits.
pid_t StartWriter(const std::string& path, std::uint8_t command, int round, int go_fd) {
  const pid_t child = fork();
  if (child != 0) return child;
  simport::FileEepromStore store(path);
  sim::Ds1620 chip(store, nullptr);
  simtest::WirePins wire(&chip);
  char c;
  if (read(go_fd, &c, 1) != 1) _exit(2);
  for (int i = 0; i < kWritesPerRound; ++i) {
    wire.CommandWrite(command, static_cast<unsigned>(Value(command, round, i)) & 0x1FF);
    wire.Wait(10000);
  }
  _exit(store.TakeMessages().empty() ? 0 : 1);
}

TEST(EepromConcurrent, WritesOfTwoProgramsToDifferentRegistersAreBothKept) {
  testsupport::TempDir dir;
  const std::string path = dir.File("ds1620.eeprom");
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t th_writer = StartWriter(path, 0x01, round, go[0]);
    const pid_t tl_writer = StartWriter(path, 0x02, round, go[0]);
    ASSERT_GT(th_writer, 0);
    ASSERT_GT(tl_writer, 0);
    close(go[0]);
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    close(go[1]);
    for (pid_t child : {th_writer, tl_writer}) {
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const simport::EepromLoad load = simport::LoadEepromFile(path);
    ASSERT_TRUE(load.found) << load.problem;
    EXPECT_EQ(load.contents.th, Value(0x01, round, kWritesPerRound - 1));
    EXPECT_EQ(load.contents.tl, Value(0x02, round, kWritesPerRound - 1));
  }
}

}  // namespace
