// SPDX-License-Identifier: MIT
// The simulated board's cost per register access: LCD byte writes and DS1620
// reads as the drivers make them (times given, no waiting), plain, with the
// VCD trace on, and the panel's rendering. Prints ns per access.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock.h"
#include "sim/board.h"
#include "sim/panel_render.h"

namespace {

double NowNs() {
  return static_cast<double>(host::MonotonicNanos());
}

// One driver-style LCD byte write: data, RS, E high, E low (4 writes, 2 reads).
void LcdByte(sim::Board& b, std::uint64_t& t, std::uint8_t byte) {
  b.WriteRegister(0, byte, t += 1000);
  std::uint8_t c = b.ReadRegister(2, t);
  b.WriteRegister(2, static_cast<std::uint8_t>(c & ~0x02), t += 1000);
  c = b.ReadRegister(2, t);
  b.WriteRegister(2, static_cast<std::uint8_t>(c & ~0x01), t += 1000);
  b.WriteRegister(2, static_cast<std::uint8_t>(c | 0x01), t += 1000);
}

// One command-and-read transaction of the DS1620 driver.
void Ds1620Read(sim::Board& b, std::uint64_t& t, std::uint8_t command) {
  auto set = [&](std::uint8_t mask, bool on) {
    const std::uint8_t c = b.ReadRegister(2, t);
    b.WriteRegister(2, static_cast<std::uint8_t>(on ? (c | mask) : (c & ~mask)), t);
  };
  set(0x04, true);
  t += 1000;
  for (int i = 0; i < 8; ++i) {
    set(0x08, true);
    set(0x02, ((command >> i) & 1) == 0);
    t += 1000;
    set(0x08, false);
    t += 1000;
  }
  set(0x02, false);
  t += 1000;
  for (int i = 0; i < 9; ++i) {
    set(0x08, true);
    t += 1000;
    (void)b.ReadRegister(1, t);
    set(0x08, false);
    t += 1000;
  }
  set(0x04, false);
  t += 1000;
}

// A waveform sink that only takes the bytes: the trace's own cost.
class DiscardedTrace : public sim::TraceSink {
 public:
  bool Write(std::string_view) override { return true; }
  std::vector<std::string> TakeMessages() override { return {}; }
};

void Run(const char* name, sim::BoardConfig config) {
  sim::Board board(config);
  std::uint64_t t = 1000;
  const std::uint64_t before = board.writes() + board.reads();
  const double start = NowNs();
  for (int round = 0; round < 2000; ++round) {
    for (int i = 0; i < 16; ++i) LcdByte(board, t, static_cast<std::uint8_t>('A' + i));
    Ds1620Read(board, t, 0xAA);
  }
  const double ns = NowNs() - start;
  const double accesses = static_cast<double>(board.writes() + board.reads() - before);
  std::printf("%-34s %8.0f ns per register access (%0.f accesses, %zu violations)\n", name,
              ns / accesses, accesses, board.violations().size());
}

}  // namespace

int main() {
  Run("board, no trace", sim::BoardConfig{});
  sim::BoardConfig traced;
  traced.trace = std::make_shared<DiscardedTrace>();
  Run("board, VCD trace, bytes discarded", traced);

  sim::Board board{sim::BoardConfig{}};
  const int n = 20000;
  const double start = NowNs();
  std::size_t bytes = 0;
  for (int i = 0; i < n; ++i) {
    bytes +=
        sim::PanelDrawing(sim::PanelLines(board), sim::PlacePanel(30, 100, 22, 7, false)).size();
  }
  std::printf("%-34s %8.0f ns per drawing (%zu bytes each)\n", "panel rendering",
              (NowNs() - start) / n, bytes / n);
  return 0;
}
