// SPDX-License-Identifier: MIT
#include <cstdio>

#include "lptcheck/line_builder.h"
#include "lptcheck/report.h"

namespace lptcheck {
namespace {

// One object per line:
//   {"t_ps": 15000000, "time": "0.000015", "event": "instruction", "device": "lcd", ...}
// t_ps is floored to the picosecond; a capture in units finer than 1 ps
// adds the exact "t_fs" after it.
// Events: "instruction" (code, name, fields), "text" (memory, address, text),
// "read" (code, name, fields), "transaction" (code, name, value, hex, celsius, detail), "violation"
// (device, rule), "not_checked" (rule), and last "summary".
class JsonReport : public Report {
 public:
  JsonReport(std::FILE* out, bool quiet, sim::Femtoseconds tick_fs)
      : out_(out), quiet_(quiet), tick_fs_(tick_fs), zeros_(ZerosOf(tick_fs)), seconds_(tick_fs) {}
  ~JsonReport() override { Flush(); }

  void Flush() override {
    WriteLine(line_, out_);
    line_.clear();
  }

  bool Wants(Event::Kind kind) const override {
    return !quiet_ || kind == Event::Kind::kViolation || kind == Event::Kind::kNotChecked;
  }

  void OnEvent(const Event& e) override {
    const bool always = e.kind == Event::Kind::kViolation || e.kind == Event::Kind::kNotChecked;
    if (quiet_ && !always) return;
    Start(e.t);
    if (!memo_.AppendIfSame(e, &line_)) {
      const std::size_t tail = line_.size();
      AppendTail(e);
      memo_.Keep(e, line_, tail);
    }
    if (line_.size() >= kReportBlock) Flush();
  }

  // What follows the time: the event's fields.
  void AppendTail(const Event& e) {
    switch (e.kind) {
      case Event::Kind::kInstruction:
        line_ += "\"instruction\"";
        Field("device", e.device);
        Number("code", e.code);
        Field("name", e.name);
        Field("fields", e.detail);
        Flag("ignored", e.ignored);
        break;
      case Event::Kind::kText:
        line_ += "\"text\"";
        Field("device", e.device);
        Field("memory", e.name);
        Number("address", e.code);
        Field("text", e.detail);
        Flag("ignored", e.ignored);
        break;
      case Event::Kind::kRead:
        line_ += "\"read\"";
        Field("device", e.device);
        Number("code", e.code);
        Field("name", e.name);
        if (!e.detail.empty()) Field("fields", e.detail);
        break;
      case Event::Kind::kTransaction:
        line_ += "\"transaction\"";
        Field("device", e.device);
        Number("code", e.code);
        Field("name", e.name);
        if (e.has_value) {
          Number("value", e.value);
          line_ += ", \"hex\": \"0x";
          AppendHex(&line_, e.value, e.value_bits > 8 ? 3 : 2);
          line_ += '"';
        }
        if (e.has_celsius) {
          line_ += ", \"celsius\": ";
          AppendOneDecimal(&line_, e.celsius);
        }
        if (!e.detail.empty()) Field("detail", e.detail);
        if (!e.bits.empty()) {
          Field("bits", e.bits);
          Number("bit_count", e.bits.size());
        }
        break;
      case Event::Kind::kViolation:
        line_ += "\"violation\"";
        Field("device", e.device);
        Field("rule", e.detail);
        break;
      case Event::Kind::kNotChecked:
        line_ += "\"not_checked\"";
        Field("rule", e.name);
        Field("why", e.detail);
        break;
    }
    line_ += "}\n";
  }

  void OnSummary(const Summary& s) override {
    Flush();
    Start(s.end);
    String("summary");
    Number("instructions", s.instructions);
    Number("characters", s.characters);
    Number("transactions", s.transactions);
    Number("violations", s.violations);
    Number("not_checked", s.not_checked);
    Field("lcd_timing", s.lcd_column);
    line_ += ", \"lcd\": [";
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
      if (i > 0) line_ += ", ";
      AppendJsonString(&line_, s.lines[i]);
    }
    line_ += "]}\n";
    Flush();
  }

 private:
  // A line is built in one string kept from event to event.
  void Start(sim::Ticks t) {
    // Lines are kept in line_ until a block of them is written.
    line_ += "{\"t_ps\": ";
    if (AppendPicosecondsAndSeconds(&line_, t, zeros_)) {
      line_ += "\", \"event\": ";
      return;
    }
    if (tick_fs_ >= sim::kFsPerPs) {
      AppendScaled(&line_, t, zeros_ - 3);
    } else {
      AppendDecimal(&line_, t / (sim::kFsPerPs / tick_fs_));
      line_ += ", \"t_fs\": ";
      AppendScaled(&line_, t, zeros_);
    }
    line_ += ", \"time\": \"";
    seconds_.Append(&line_, t, 12);
    line_ += "\", \"event\": ";
  }
  void String(const std::string& text) { AppendJsonString(&line_, text); }
  // ', "key": ' for a key written in the code.
  template <std::size_t N>
  void Key(const char (&key)[N]) {
    line_.Append(", \"", 3);
    line_.Append(key, N - 1);
    line_.Append("\": ", 3);
  }
  template <std::size_t N>
  void Field(const char (&key)[N], const std::string& text) {
    Key(key);
    String(text);
  }
  template <std::size_t N>
  void Number(const char (&key)[N], unsigned long long n) {
    Key(key);
    AppendDecimal(&line_, n);
  }
  template <std::size_t N>
  void Flag(const char (&key)[N], bool on) {
    if (!on) return;
    Key(key);
    line_.Append("true", 4);
  }

  std::FILE* out_;
  bool quiet_;
  sim::Femtoseconds tick_fs_;
  int zeros_;  // of tick_fs_
  SecondsWriter seconds_;
  TailMemo memo_;
  LineBuilder line_;
};

}  // namespace

std::unique_ptr<Report> MakeJsonReport(std::FILE* out, bool quiet, sim::Femtoseconds tick_fs) {
  return std::make_unique<JsonReport>(out, quiet, tick_fs);
}

}  // namespace lptcheck
