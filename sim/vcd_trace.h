// SPDX-License-Identifier: MIT
// A VCD waveform of the connector's pins, readable by GTKWave, PulseView,
// sigrok-cli and lptcheck: the $date it was started, timescale 1 us, one
// scope `lpt` with the one-bit wires E, RS_DQ, RST, CLK and D0-D7, each at
// its pin level, and only when asked for, beside them the eight data lines
// as one vector D [7:0] (changes as "b10000001 -"), which GTKWave shows as a
// bus but libsigrok 0.5 (Debian 12's PulseView and sigrok-cli) cannot read.
// The
// file stops growing at a size cap and says so in a $comment at its end. It
// is streamed: flushed when whoever runs the board calls Flush (before the
// program waits) and at least once a second, so what a kill leaves is a
// valid waveform up to its last complete line. Where the bytes go is the
// sink's business (a file for the programs, a string in tests).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct Pins;

// Where a waveform's bytes go, in order.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // Takes the next bytes; false when they could not go out, and the trace
  // then stops.
  virtual bool Write(std::string_view bytes) = 0;
  // Messages for the user's standard error (the sink could not be opened, a
  // write failed), each taken once.
  virtual std::vector<std::string> TakeMessages() = 0;
};

class VcdTrace {
 public:
  static constexpr std::uint64_t kDefaultMaxBytes = 64u << 20;

  // Writes the header to `sink`, which must outlive the trace, dated
  // `started` (UTC). With data_bus, the eight data lines are written once
  // more as the vector D beside their one-bit wires (libsigrok 0.5, under
  // PulseView and sigrok-cli, stops reading at a vector).
  explicit VcdTrace(TraceSink& sink, std::uint64_t max_bytes = kDefaultMaxBytes,
                    std::time_t started = std::time(nullptr), bool data_bus = false);
  ~VcdTrace();
  VcdTrace(const VcdTrace&) = delete;
  VcdTrace& operator=(const VcdTrace&) = delete;

  // The pins' levels from t_us on; the first call gives the initial values.
  void Record(const Pins& pins, std::uint64_t t_us);
  // Writes out what is buffered (at an idle wait, at the program's end).
  // After the sink refused bytes the trace stops.
  void Flush();
  // The run ends at t_us: its time is written after the last change, so
  // that a reader knows how long the last levels lasted (sigrok-cli and
  // PulseView take a level only once a later time is known, and would lose
  // the last edge), then everything is written out.
  void End(std::uint64_t t_us);

 private:
  void Append(std::string_view text);

  TraceSink& sink_;
  bool data_bus_;
  bool failed_ = false;  // the sink refused bytes: nothing more is written
  std::string buffer_;
  std::uint64_t written_ = 0;  // bytes written or buffered so far
  std::uint64_t max_bytes_;
  bool capped_ = false;
  bool started_ = false;
  std::uint64_t last_t_us_ = 0;
  std::uint16_t last_bits_ = 0;      // bit i = wire i, in the order of the header
  std::uint64_t flushed_at_us_ = 0;  // time of the last flush by Record
};

}  // namespace sim
