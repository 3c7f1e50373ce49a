// SPDX-License-Identifier: MIT
#include <cstdio>

#include "lptcheck/report.h"

namespace lptcheck {

std::string QuoteCodes(const std::string& codes) {
  std::string out = "\"";
  for (char ch : codes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string FormatSeconds(sim::Picoseconds t, int decimals) {
  constexpr sim::Picoseconds kPsPerSecond = 1000000000000ull;
  std::string frac = std::to_string(t % kPsPerSecond);
  frac.insert(0, 12 - frac.size(), '0');
  std::string out = std::to_string(t / kPsPerSecond);
  if (decimals > 0) out += "." + frac.substr(0, static_cast<std::size_t>(decimals));
  return out;
}

namespace {

class TextReport : public Report {
 public:
  TextReport(std::FILE* out, bool quiet, sim::Picoseconds timescale) : out_(out), quiet_(quiet) {
    decimals_ = 12;
    for (sim::Picoseconds s = timescale; s >= 10 && decimals_ > 0; s /= 10) --decimals_;
  }

  bool Wants(Event::Kind kind) const override {
    return !quiet_ || kind == Event::Kind::kViolation || kind == Event::Kind::kNotChecked;
  }

  void OnEvent(const Event& e) override {
    if (!Wants(e.kind)) return;
    const std::string when = FormatSeconds(e.t, decimals_);
    switch (e.kind) {
      case Event::Kind::kInstruction:
        if (quiet_) return;
        std::fprintf(out_, "%s s  lcd     %s%s%s (0x%02X)%s\n", when.c_str(), e.name.c_str(),
                     e.detail.empty() ? "" : ": ", e.detail.c_str(), e.code,
                     e.ignored ? ", ignored: the controller was busy" : "");
        return;
      case Event::Kind::kText:
        if (quiet_) return;
        std::fprintf(out_, "%s s  lcd     %s %s at 0x%02X%s\n", when.c_str(),
                     e.name == "CGRAM" ? "CGRAM data" : "text", QuoteCodes(e.detail).c_str(),
                     e.code, e.ignored ? ", ignored: the controller was busy" : "");
        return;
      case Event::Kind::kRead:
        if (quiet_) return;
        std::fprintf(out_, "%s s  lcd     read %s%s%s (0x%02X)\n", when.c_str(), e.name.c_str(),
                     e.detail.empty() ? "" : ": ", e.detail.c_str(), e.code);
        return;
      case Event::Kind::kTransaction: {
        if (quiet_) return;
        std::string value;
        if (e.has_value) {
          char buf[64];
          std::snprintf(buf, sizeof buf, ": 0x%0*X", e.value_bits > 8 ? 3 : 2, e.value);
          value = buf;
          if (e.has_celsius) {
            std::snprintf(buf, sizeof buf, " = %.1f C", e.celsius);
            value += buf;
          }
        }
        if (!e.detail.empty()) value += (e.has_value ? ", " : ": ") + e.detail;
        if (!e.bits.empty() || (e.detail.find("cut short") != std::string::npos)) {
          value += "; received " + std::to_string(e.bits.size()) + " bits" +
                   (e.bits.empty() ? "" : ": " + e.bits + " (first sent first)");
        }
        std::fprintf(out_, "%s s  ds1620  %s (0x%02X)%s\n", when.c_str(), e.name.c_str(), e.code,
                     value.c_str());
        return;
      }
      case Event::Kind::kViolation:
        std::fprintf(out_, "%s s  VIOLATION %s: %s\n", when.c_str(), e.device.c_str(),
                     e.detail.c_str());
        return;
      case Event::Kind::kNotChecked:
        std::fprintf(out_, "%s s  not checked: %s (%s)\n", when.c_str(), e.name.c_str(),
                     e.detail.c_str());
        return;
    }
  }

  void OnSummary(const Summary& s) override {
    const std::string times = s.resolution == 0 ? "exact times"
                              : s.within_a_picosecond
                                  ? "exact times, judged to within 1 ps"
                                  : "sampled every " + sim::FormatDuration(s.resolution);
    std::fprintf(
        out_,
        "summary: %s s captured; %llu LCD instructions, %llu characters, %llu DS1620 "
        "transactions; %llu violations; %llu rules not checked; HD44780 timing for VCC "
        "%s, %s\n",
        FormatSeconds(s.end, decimals_).c_str(), static_cast<unsigned long long>(s.instructions),
        static_cast<unsigned long long>(s.characters),
        static_cast<unsigned long long>(s.transactions),
        static_cast<unsigned long long>(s.violations),
        static_cast<unsigned long long>(s.not_checked), s.lcd_column.c_str(), times.c_str());
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
      std::fprintf(out_, "LCD line %zu: %s\n", i + 1, QuoteCodes(s.lines[i]).c_str());
    }
  }

 private:
  std::FILE* out_;
  bool quiet_;
  int decimals_;
};

}  // namespace

std::unique_ptr<Report> MakeTextReport(std::FILE* out, bool quiet, sim::Picoseconds timescale) {
  return std::make_unique<TextReport>(out, quiet, timescale);
}

}  // namespace lptcheck
