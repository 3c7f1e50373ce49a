// SPDX-License-Identifier: MIT
// The waveform's file (LPTSIM_TRACE) under a board: what the user is told
// when it cannot be opened or stops taking bytes.
#include "simport/vcd_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "simport/board_from_settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ReadFile;

// Runs boards whose waveform goes to a file and checks both that file and the messages the board
// collects for the user. The tests write registers with explicit times, flush where bytes must
// reach the file, and then take the messages.
constexpr int kData = 0, kControl = 2;

TEST(VcdFile, TheBoardsWaveformGoesToTheFile) {
  testsupport::TempDir dir;
  simport::SimSettings config;
  config.trace_path = dir.File("pins.vcd");
  config.trace_data_bus = true;  // LPTSIM_TRACE_BUS=on: the vector too
  {
    sim::Board board = simport::MakeBoard(config);
    board.WriteRegister(kData, 0x81, 1500);
    board.FlushTrace();
    EXPECT_TRUE(board.TakeMessages().empty());
  }
  const std::string vcd = ReadFile(config.trace_path);
  EXPECT_EQ(vcd.rfind("$date ", 0), 0u) << vcd;
  // 0x81 is 1000 0001 in binary, so two single wires rise, D0 and D7, and the vector shows all
  // eight bits.
  EXPECT_NE(vcd.find("#1500\n1%\n1,\nb10000001 -\n"), std::string::npos) << vcd;
}

TEST(VcdFile, AWriteFailureIsOneMessageAndTheTraceStops) {
  testsupport::TempDir dir;
  simport::SimSettings config;
  config.trace_path = dir.File("pins.vcd");
  sim::Board board = simport::MakeBoard(config);
  // Taking the messages here shows that opening went well, so the one counted below comes from
  // writing.
  ASSERT_TRUE(board.TakeMessages().empty());
  std::vector<std::string> messages;
  {
    testsupport::FileSizeLimit limit(100);  // the header alone is longer
    for (int i = 0; i < 3; ++i) {
      // The value alternates 0x03, 0x02, 0x03, so each round has a new change to record.
      board.WriteRegister(kControl, static_cast<std::uint8_t>(i % 2 ? 0x02 : 0x03),
                          static_cast<std::uint64_t>(i) * 100);
      board.FlushTrace();
      for (auto& m : board.TakeMessages()) messages.push_back(m);
    }
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "LPTSIM_TRACE=" + config.trace_path +
                             ": cannot write: File too large; the waveform stops here");
  EXPECT_LE(ReadFile(config.trace_path).size(), 100u);
}

TEST(VcdFile, AnUnwritablePathIsAMessageNotACrash) {
  simport::SimSettings config;
  config.trace_path = "/nonexistent-dir/pins.vcd";
  sim::Board board = simport::MakeBoard(config);
  const auto messages = board.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("LPTSIM_TRACE=/nonexistent-dir/pins.vcd: ", 0), 0u) << messages[0];
  // Nothing is expected of this call except that it returns: the board must still take accesses
  // without a waveform file.
  board.WriteRegister(kControl, 0x02, 10);
}

}  // namespace
