// SPDX-License-Identifier: MIT
#include "sim/vcd_trace.h"

#include <charconv>
#include <cstring>

#include "sim/pins.h"

namespace sim {
namespace {

// The waveform is streamed: what is buffered goes out at each Flush (before
// the program waits), at least once a second of its time, and whenever this
// much has gathered. A kill -9 loses no more than the last second.
constexpr std::size_t kFlushAt = 64 * 1024;
constexpr std::uint64_t kFlushEveryUs = 1000000;

// VCD identifiers: one printable character each, from '!'; the data vector
// takes the one after the wires.
char Id(int wire) {
  return static_cast<char>('!' + wire);
}
constexpr char kDataVectorId = '!' + kWires;

std::string Date(std::time_t started) {
  std::tm utc{};
  char text[32] = "unknown";
  if (gmtime_r(&started, &utc) != nullptr) {
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  }
  return text;
}

}  // namespace

VcdTrace::VcdTrace(TraceSink& sink, std::uint64_t max_bytes, std::time_t started, bool data_bus)
    : sink_(sink), data_bus_(data_bus), max_bytes_(max_bytes) {
  std::string h =
      "$date " + Date(started) +
      " $end\n"
      "$version lptdemo simulated printer-port add-on $end\n"
      "$comment pin levels on the printer-port connector; time from the program's start $end\n"
      "$timescale 1 us $end\n"
      "$scope module lpt $end\n";
  for (int i = 0; i < kWires; ++i) {
    h += std::string("$var wire 1 ") + Id(i) + " " + kWireNames[static_cast<std::size_t>(i)] +
         " $end\n";
  }
  if (data_bus_) h += std::string("$var wire 8 ") + kDataVectorId + " D [7:0] $end\n";
  h += "$upscope $end\n$enddefinitions $end\n";
  Append(h);
}

VcdTrace::~VcdTrace() {
  Flush();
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
  if (capped_ || failed_) return;
  if (t_us >= flushed_at_us_ + kFlushEveryUs) {
    Flush();
    flushed_at_us_ = t_us;
  }
  const std::uint16_t bits = LevelWord(pins);
  // "#" time "\n", "$dumpvars\n", 12 values of 3 bytes, the vector
  // "b" + 8 bits + " -\n", "$end\n".
  char out[1 + 20 + 1 + 10 + kWires * 3 + 12 + 5];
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
  // "b10000001 -": the data lines as a binary vector value, D7 first.
  auto put_vector = [&] {
    out[n++] = 'b';
    for (int i = 7; i >= 0; --i) out[n++] = ((bits >> (kFirstDataWire + i)) & 1) ? '1' : '0';
    out[n++] = ' ';
    out[n++] = kDataVectorId;
    out[n++] = '\n';
  };
  if (!started_) {
    started_ = true;
    last_t_us_ = t_us;
    put_time(t_us);
    std::memcpy(out + n, "$dumpvars\n", 10);
    n += 10;
    for (int i = 0; i < kWires; ++i) put_value(i);
    if (data_bus_) put_vector();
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
    if (data_bus_ && ((bits ^ last_bits_) >> kFirstDataWire) != 0) put_vector();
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

void VcdTrace::End(std::uint64_t t_us) {
  if (started_ && !capped_ && !failed_ && t_us > last_t_us_) {
    char out[1 + 20 + 1];
    out[0] = '#';
    const auto r = std::to_chars(out + 1, out + sizeof out - 1, t_us);
    *r.ptr = '\n';
    last_t_us_ = t_us;
    Append(std::string_view(out, static_cast<std::size_t>(r.ptr + 1 - out)));
  }
  Flush();
}

void VcdTrace::Flush() {
  if (buffer_.empty() || failed_) return;
  failed_ = !sink_.Write(buffer_);
  buffer_.clear();
}

}  // namespace sim
