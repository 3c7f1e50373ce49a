// SPDX-License-Identifier: MIT
// A VCD waveform of the connector's pins, readable by GTKWave and PulseView:
// the $date it was started, timescale 1 us, one scope `lpt` with the one-bit
// wires E, RS_DQ, RST, CLK and D0-D7, each at its pin level, and beside them
// the eight data lines as one vector D [7:0] (changes as "b10000001 -"). The
// file stops growing at a size cap and says so in a $comment at its end. It
// is streamed: flushed when whoever runs the board calls Flush (before the
// program waits) and at least once a second, so what a kill leaves is a
// valid waveform up to its last complete line. The file is opened by output_file.h (a regular file
// or a new one, never through a link).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace sim {

struct Pins;

class VcdTrace {
 public:
  static constexpr std::uint64_t kDefaultMaxBytes = 64u << 20;

  // Opens (truncates) path and writes the header, dated `started` (UTC);
  // ok() tells whether it could, error() why not. With data_bus, the eight
  // data lines are written once more as the vector D beside their one-bit
  // wires (libsigrok 0.5, under PulseView and sigrok-cli, stops reading at a
  // vector).
  VcdTrace(const std::string& path, std::uint64_t max_bytes = kDefaultMaxBytes,
           std::time_t started = std::time(nullptr), bool data_bus = true);
  ~VcdTrace();
  VcdTrace(const VcdTrace&) = delete;
  VcdTrace& operator=(const VcdTrace&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

  // The pins' levels from t_us on; the first call gives the initial values.
  void Record(const Pins& pins, std::uint64_t t_us);
  // Writes out what is buffered (at an idle wait, at the program's end).
  void Flush();
  // Why the file could not be written, once, the first time it failed ("" if
  // it did not or was told already). After a failure the trace stops.
  std::string TakeWriteError();

 private:
  void Append(std::string_view text);

  int fd_ = -1;
  bool data_bus_;
  std::string error_;
  std::string buffer_;
  std::uint64_t written_ = 0;  // bytes written or buffered so far
  std::uint64_t max_bytes_;
  bool capped_ = false;
  bool started_ = false;
  std::uint64_t last_t_us_ = 0;
  std::uint16_t last_bits_ = 0;      // bit i = wire i, in the order of the header
  std::uint64_t flushed_at_us_ = 0;  // time of the last flush by Record
  std::string write_error_;          // the first write failure, "" while none
  bool write_error_reported_ = false;
};

}  // namespace sim
