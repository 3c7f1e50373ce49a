// A VCD waveform of the connector's pins, readable by GTKWave and PulseView:
// timescale 1 us, one scope `lpt` with the one-bit wires E, RS_DQ, RST, CLK
// and D0-D7, each at its pin level. The file stops growing at a size cap and
// says so in a $comment at its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

struct Pins;

class VcdTrace {
 public:
  static constexpr std::uint64_t kDefaultMaxBytes = 64u << 20;

  // Opens (truncates) path and writes the header; ok() tells whether it could.
  VcdTrace(const std::string& path, std::uint64_t max_bytes = kDefaultMaxBytes);
  ~VcdTrace();
  VcdTrace(const VcdTrace&) = delete;
  VcdTrace& operator=(const VcdTrace&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

  // The pins' levels from t_us on; the first call gives the initial values.
  void Record(const Pins& pins, std::uint64_t t_us);
  // Writes out what is buffered (at exit, also from a signal handler).
  void Flush();

 private:
  void Append(std::string_view text);

  int fd_ = -1;
  std::string error_;
  std::string buffer_;
  std::uint64_t written_ = 0;  // bytes written or buffered so far
  std::uint64_t max_bytes_;
  bool capped_ = false;
  bool started_ = false;
  std::uint64_t last_t_us_ = 0;
  std::uint16_t last_bits_ = 0;  // bit i = wire i, in the order of the header
};

}  // namespace sim
