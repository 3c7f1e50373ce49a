#include "sim/vcd_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "sim/board.h"

namespace sim {
namespace {

constexpr int kWires = 12;
constexpr const char* kNames[kWires] = {"E",  "RS_DQ", "RST", "CLK", "D0", "D1",
                                        "D2", "D3",    "D4",  "D5",  "D6", "D7"};
constexpr std::size_t kFlushAt = 64 * 1024;

// VCD identifiers: one printable character each, from '!'.
char Id(int wire) {
  return static_cast<char>('!' + wire);
}

std::uint16_t Bits(const Pins& p) {
  std::uint16_t b = static_cast<std::uint16_t>((p.e ? 1 : 0) | (p.rs_dq ? 2 : 0) | (p.rst ? 4 : 0) |
                                               (p.clk ? 8 : 0));
  return static_cast<std::uint16_t>(b | (p.data << 4));
}

}  // namespace

VcdTrace::VcdTrace(const std::string& path, std::uint64_t max_bytes) : max_bytes_(max_bytes) {
  fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  std::string h =
      "$version lptdemo simulated printer-port add-on $end\n"
      "$comment pin levels on the printer-port connector; time from the program's start $end\n"
      "$timescale 1 us $end\n"
      "$scope module lpt $end\n";
  for (int i = 0; i < kWires; ++i) {
    h += std::string("$var wire 1 ") + Id(i) + " " + kNames[i] + " $end\n";
  }
  h += "$upscope $end\n$enddefinitions $end\n";
  Append(h);
}

VcdTrace::~VcdTrace() {
  Flush();
  if (fd_ >= 0) close(fd_);
}

void VcdTrace::Append(std::string_view text) {
  buffer_ += text;
  written_ += text.size();
  if (buffer_.size() >= kFlushAt) Flush();
}

// Called on every register write: the change is formatted into a buffer on
// the stack, with no allocation, as it has to be cheap beside the 1 ms waits
// it happens between.
void VcdTrace::Record(const Pins& pins, std::uint64_t t_us) {
  if (fd_ < 0 || capped_) return;
  const std::uint16_t bits = Bits(pins);
  // "#" time "\n", "$dumpvars\n", 12 values of 3 bytes, "$end\n".
  char out[1 + 20 + 1 + 10 + kWires * 3 + 5];
  std::size_t n = 0;
  auto put_time = [&](std::uint64_t t) {
    out[n++] = '#';
    const auto r = std::to_chars(out + n, out + sizeof out, t);
    n = static_cast<std::size_t>(r.ptr - out);
    out[n++] = '\n';
  };
  auto put_value = [&](int wire) {
    out[n++] = ((bits >> wire) & 1) ? '1' : '0';
    out[n++] = Id(wire);
    out[n++] = '\n';
  };
  if (!started_) {
    started_ = true;
    last_t_us_ = t_us;
    put_time(t_us);
    std::memcpy(out + n, "$dumpvars\n", 10);
    n += 10;
    for (int i = 0; i < kWires; ++i) put_value(i);
    std::memcpy(out + n, "$end\n", 5);
    n += 5;
  } else {
    if (bits == last_bits_) return;
    if (t_us > last_t_us_) {  // a clock that went back stays at the last time
      last_t_us_ = t_us;
      put_time(t_us);
    }
    for (int i = 0; i < kWires; ++i) {
      if (((bits ^ last_bits_) >> i) & 1) put_value(i);
    }
  }
  last_bits_ = bits;
  if (written_ + n > max_bytes_) {
    capped_ = true;
    Append("$comment trace stopped here: size limit of " + std::to_string(max_bytes_) +
           " bytes reached $end\n");
    Flush();
    return;
  }
  Append(std::string_view(out, n));
}

void VcdTrace::Flush() {
  if (fd_ < 0 || buffer_.empty()) return;
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

}  // namespace sim
