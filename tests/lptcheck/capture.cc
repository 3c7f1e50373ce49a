// SPDX-License-Identifier: MIT
#include "tests/lptcheck/capture.h"

#include "lptcheck/vcd_tokens.h"

namespace lptcheck_test {
namespace {

// Identifiers as the simulator's waveform has them.
const std::map<std::string, char> kIds = {{"E", '!'}, {"RS_DQ", '"'}, {"RST", '#'}, {"CLK", '$'}};
// Kept out of kIds because Vcd() declares every wire in that map, while RW is declared only once a
// capture has set it.
constexpr char kRwId = '&';

// Copies what the decoder reports into a Decoded it does not own: events append in order of
// arrival, a later summary replaces an earlier one.
class Recorder : public lptcheck::Report {
 public:
  explicit Recorder(Decoded* out) : out_(out) {}
  void OnEvent(const lptcheck::Event& e) override { out_->events.push_back(e); }
  void OnSummary(const lptcheck::Summary& s) override { out_->summary = s; }

 private:
  Decoded* out_;
};

}  // namespace

// A second value for the same wire at the same time replaces the first.
Capture& Capture::Set(std::uint64_t t, const std::string& wire, unsigned value) {
  changes_[t][wire] = value;
  if (wire == "RW") rw_ = true;
  return *this;
}

// Returns the time E falls. RS and D keep their levels, so a next write starting at that very time
// would change them together with the falling edge.
std::uint64_t Capture::LcdWrite(std::uint64_t t, bool rs, std::uint8_t byte) {
  Set(t, "RS_DQ", rs).Set(t, "D", byte).Set(t + 200, "E", 1).Set(t + 1000, "E", 0);
  return t + 1000;
}

// Sends bits lowest first, each put on RS_DQ as CLK falls; count may not exceed 32, the width of
// bits.
std::uint64_t Capture::Ds1620(std::uint64_t t, std::uint32_t bits, int count, std::uint64_t* rise8,
                              std::uint64_t unit) {
  Set(t, "RST", 1);
  for (int i = 0; i < count; ++i) {
    const std::uint64_t fall = t + (1000 + 2000 * static_cast<std::uint64_t>(i)) * unit;
    Set(fall, "CLK", 0).Set(fall, "RS_DQ", (bits >> i) & 1).Set(fall + 1000 * unit, "CLK", 1);
    if (i == 7 && rise8) *rise8 = fall + 1000 * unit;
  }
  // With t 0, unit 1 and count 9, the last CLK rise is at 18000 and RST drops at 19500; *rise8 is
  // 16000.
  const std::uint64_t end = t + (1000 + 2000 * static_cast<std::uint64_t>(count) + 500) * unit;
  Set(end, "RST", 0);
  return end;
}

std::string Capture::Vcd() const {
  std::string v = "$timescale " + timescale_ + " $end\n$scope module lpt $end\n";
  for (const auto& [name, id] : kIds)
    v += std::string("$var wire 1 ") + id + " " + name + " $end\n";
  if (rw_) v += std::string("$var wire 1 ") + kRwId + " RW $end\n";
  v += "$var wire 8 % D [7:0] $end\n$upscope $end\n$enddefinitions $end\n";
  // Idle levels: CLK high, all else low.
  v += std::string("#0\n$dumpvars\n0! 0\" 0# 1$ b0 %\n") +
       (rw_ ? std::string("0") + kRwId + "\n" : "") + "$end\n";
  for (const auto& [t, wires] : changes_) {
    v += "#" + std::to_string(t) + "\n";
    for (const auto& [wire, value] : wires) {
      if (wire == "D") {
        std::string bits;
        for (int i = 7; i >= 0; --i) bits += ((value >> i) & 1) ? '1' : '0';
        v += "b" + bits + " %\n";
      } else {
        // An unknown wire name throws here, from at(), not in Set().
        v += std::string(value ? "1" : "0") + (wire == "RW" ? kRwId : kIds.at(wire)) + "\n";
      }
    }
  }
  return v;
}

// A non-null source is read in place of vcd.
Decoded Decode(const std::string& vcd, const lptcheck::SignalNames& names,
               const lptcheck::TimeBase& time_base, const sim::Hd44780WriteTiming& lcd_timing,
               lptcheck::ByteSource* source, const lptcheck::DecodeSettings& decode) {
  Decoded out;
  Recorder recorder(&out);
  lptcheck::VcdTokens tokens = source ? lptcheck::VcdTokens(source) : lptcheck::VcdTokens(vcd);
  lptcheck::VcdReader reader(tokens, names, time_base);
  if (!reader.ReadHeader(&out.problem)) return out;
  lptcheck::DecodeSettings settings = decode;
  // Overrides any timing already in decode.
  settings.lcd_timing = &lcd_timing;
  lptcheck::Decoder decoder(settings, reader.header(), &recorder);
  out.ok = reader.ReadBody(decoder, &out.problem);
  return out;
}

}  // namespace lptcheck_test
