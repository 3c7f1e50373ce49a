// SPDX-License-Identifier: MIT
// The sim backend on a board the test builds: register accesses reach that
// board; at the program's end it writes the board's snapshot, and once the
// backend is gone it does not; the panel is drawn at the next wait after the
// accesses that changed it; a clear of the screen redraws it and an idle
// wait writes the waveform out, and once it is gone nothing does; a dump
// path that cannot be a snapshot file is refused when it is made.
#include "simport/sim_backend.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "host/clock.h"
#include "host/idle_wait.h"
#include "host/screen_events.h"
#include "port/backend_select.h"
#include "port/contract/port_backend.h"
#include "sim/board.h"
#include "simport/board_from_settings.h"
#include "tests/port/register_contract.h"
#include "tests/support/child_run.h"
#include "tests/support/json_value.h"
#include "tests/support/scoped_term.h"
#include "tests/support/temp_dir.h"

namespace {

using register_contract::PortRegisters;
using testsupport::ReadFile;

simport::SimSettings Quiet() {
  simport::SimSettings config;
  config.view = "none";
  return config;
}

// The registers as every backend presents them (tests/port/register_contract.h),
// on a board of the test's.
std::unique_ptr<sim::Board>& ContractBoard() {
  static std::unique_ptr<sim::Board> board;
  return board;
}
sim::Board& TheContractBoard() {
  return *ContractBoard();
}

INSTANTIATE_TEST_SUITE_P(Sim, PortRegisters,
                         ::testing::Values(register_contract::Backend{
                             "sim",
                             [] {
                               host::UseVirtualClock();
                               ContractBoard() =
                                   std::make_unique<sim::Board>(simport::MakeBoard(Quiet()));
                             },
                             [] { return simport::MakeSimBackend(TheContractBoard()); },
                             TheContractBoard}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimBackend, DrivesTheBoardItIsGiven) {
  host::UseVirtualClock();
  sim::Board board = simport::MakeBoard(Quiet());
  {
    const std::unique_ptr<lpt::PortBackend> backend = simport::MakeSimBackend(board);
    EXPECT_EQ(backend->Open(1), 0x378);
    EXPECT_EQ(backend->Open(2), 0);  // LPTSIM_PORTS "1": LPT2 absent
    backend->Write(lpt::kDataRegister, 0xA5);
    backend->Write(lpt::kControlRegister, 0x06);  // E high, /RST high
    EXPECT_EQ(backend->Read(lpt::kControlRegister), 0x06);
  }
  // The board is the test's: it outlives the backend, with what was done.
  EXPECT_EQ(board.pins().data, 0xA5);
  EXPECT_TRUE(board.pins().e);
  EXPECT_TRUE(board.pins().rst);
  EXPECT_EQ(board.writes(), 2u);
  EXPECT_EQ(board.reads(), 1u);
}

// In a child, since the end-of-program work runs once per process: a board
// with a snapshot file, a backend on it that writes `writes` bytes of data,
// and then the child ends with the backend still there or already gone.
std::string SnapshotAfterChild(const std::string& dump, int writes, bool backend_gone) {
  int status = -1;
  testsupport::RunInChild(
      [&](int) {
        host::UseVirtualClock();
        simport::SimSettings config = Quiet();
        config.dump_path = dump;
        static sim::Board* board = new sim::Board(simport::MakeBoard(config));  // lives to the end
        std::unique_ptr<lpt::PortBackend> backend = simport::MakeSimBackend(*board, config);
        backend->Open(1);
        for (int i = 0; i < writes; ++i) backend->Write(lpt::kDataRegister, 0x40);
        if (backend_gone) {
          backend.reset();
        } else {
          (void)backend.release();  // lives to the end, as a program's does
        }
        std::exit(0);  // the exit hooks run
      },
      &status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return ReadFile(dump);
}

TEST(SimBackend, WritesTheSnapshotAtTheEndOnlyWhileItLives) {
  testsupport::TempDir dir;
  const std::string live = dir.File("live.json");
  const std::optional<testsupport::Json> snapshot =
      testsupport::JsonReader::Parse(SnapshotAfterChild(live, 3, false));
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ((*snapshot)["port"]["writes"].number, 3);
  EXPECT_EQ((*snapshot)["port"]["base"].number, 0x378);
  EXPECT_EQ((*snapshot)["port"]["data"].number, 0x40);

  EXPECT_EQ(SnapshotAfterChild(dir.File("gone.json"), 3, true), "");
}

// On a terminal that can place the cursor and put it back (TERM=xterm for
// the test's own run: whoever runs it may have no TERM at all).
TEST(SimBackend, AClearedScreenRedrawsItsPanelUntilItGoes) {
  const testsupport::ScopedTerm term("xterm");
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  char name[128];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, &size), 0);
  auto drain = [master] {
    std::string got;
    pollfd p{master, POLLIN, 0};
    char buf[4096];
    while (poll(&p, 1, 50) > 0) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  };
  host::UseVirtualClock();
  simport::SimSettings config = Quiet();
  config.view = name;
  sim::Board board = simport::MakeBoard(config);
  lpt::SetPortBackend(simport::MakeSimBackend(board, config));  // it hears the waits
  lpt::PortBackend& backend = lpt::ActivePortBackend();
  backend.Open(1);
  backend.Read(lpt::kStatusRegister);
  EXPECT_EQ(drain().find("\0337"), std::string::npos)
      << "drawn at the next wait, not between accesses";
  delay(1);  // the first drawing, at the start of the wait
  EXPECT_NE(drain().find("\0337"), std::string::npos);
  backend.Read(lpt::kStatusRegister);
  delay(1);
  EXPECT_EQ(drain(), "");  // nothing changed: nothing drawn

  host::AnnounceScreenCleared();
  const std::string redrawn = drain();
  EXPECT_EQ(redrawn.rfind("\0337", 0), 0u) << redrawn;  // the panel, all of it again
  EXPECT_NE(redrawn.find("\0338"), std::string::npos);

  lpt::SetPortBackend(nullptr);
  host::AnnounceScreenCleared();  // no listener left: nothing runs, nothing drawn
  EXPECT_EQ(drain(), "");
  close(slave);
  close(master);
}

// A backend on a board that records its waveform, on the virtual clock, in
// use (it hears the waits announced), port 1 open.
class TracedBackend : public ::testing::Test {
 protected:
  TracedBackend() : config_(Traced(dir_)), board_(simport::MakeBoard(config_)) {
    lpt::SetPortBackend(simport::MakeSimBackend(board_, config_));
    backend_ = &lpt::ActivePortBackend();
    backend_->Open(1);
  }
  ~TracedBackend() override { lpt::SetPortBackend(nullptr); }
  static simport::SimSettings Traced(const testsupport::TempDir& dir) {
    host::UseVirtualClock();
    simport::SimSettings config = Quiet();
    config.trace_path = dir.File("pins.vcd");
    return config;
  }
  std::string Waveform() const { return ReadFile(config_.trace_path); }

  testsupport::TempDir dir_;
  simport::SimSettings config_;
  sim::Board board_;
  lpt::PortBackend* backend_ = nullptr;
};

TEST_F(TracedBackend, AnIdleWaitWritesTheWaveformOutUntilItGoes) {
  backend_->Write(lpt::kDataRegister, 0x81);  // D0 and D7 rise at time 0
  EXPECT_EQ(Waveform(), "") << "buffered until the program waits";
  host::AnnounceIdleWait(host::kUntilInput);
  EXPECT_NE(Waveform().find("$enddefinitions $end"), std::string::npos);

  host::AdvanceVirtualClock(5);
  backend_->Write(lpt::kDataRegister, 0x01);  // D7 falls at 5 us
  lpt::SetPortBackend(nullptr);
  const std::string before = Waveform();
  host::AnnounceIdleWait(host::kUntilInput);  // no listener left: nothing written
  EXPECT_EQ(Waveform(), before);
}

// The 1 ms waits of a transaction write the waveform out a few times a
// second, not at each wait; a long wait or a wait for input at once.
TEST_F(TracedBackend, ShortWaitsWriteTheWaveformOutAFewTimesASecond) {
  backend_->Write(lpt::kDataRegister, 0x81);
  host::AnnounceIdleWait(host::kUntilInput);
  const std::string first = Waveform();

  host::AdvanceVirtualClock(1000);
  backend_->Write(lpt::kDataRegister, 0x01);  // D7 falls at 1 ms
  host::AnnounceIdleWait(1);
  EXPECT_EQ(Waveform(), first) << "a 1 ms wait soon after the last write-out";
  host::AdvanceVirtualClock(248000);
  host::AnnounceIdleWait(1);
  EXPECT_EQ(Waveform(), first) << "249 ms since the last write-out";
  host::AdvanceVirtualClock(1000);
  host::AnnounceIdleWait(1);
  EXPECT_NE(Waveform().find("#1000\n"), std::string::npos) << "250 ms since";

  host::AdvanceVirtualClock(1000);
  backend_->Write(lpt::kDataRegister, 0x00);  // D0 falls at 251 ms
  host::AnnounceIdleWait(50);
  EXPECT_NE(Waveform().find("#251000\n"), std::string::npos) << "a long wait";
}

TEST(SimBackend, ADumpPathThatIsNoRegularFileIsRefusedWhenItIsMade) {
  testsupport::TempDir dir;
  host::UseVirtualClock();
  simport::SimSettings config = Quiet();
  config.dump_path = dir.path();  // a directory
  sim::Board board = simport::MakeBoard(config);
  testing::internal::CaptureStderr();
  const auto backend = simport::MakeSimBackend(board, config);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find(": LPTSIM_DUMP=" + dir.path() +
                        ": not a regular file (a directory); no snapshot\n"),
            std::string::npos)
      << errors;
}

}  // namespace
