// SPDX-License-Identifier: MIT
// Board::SnapshotJson: the state of the whole add-on as one JSON object (the
// LPTSIM_DUMP format), for tests and outside scripts:
// {"time_us", "port": {"base", "data", "control", "status", "writes", "reads"},
//  "lcd": {"visible": [line 1, line 2], "ddram": [[40 codes], [40 codes]],
//          "address", "shift", "display", "cursor", "blink", "increment",
//          "eight_bit", "two_lines", "instructions", "characters", "columns"},
//  "ds1620": {"temperature", "th", "tl", "config", "converting", "thigh",
//             "tlow", "tcom", "transactions"},
//  "violations": [{"time_us", "device", "what"}]}
// Temperatures are half-degree counts. Each code of "visible" is the Unicode
// code point of the same value.
#include <cstdio>

#include "sim/board.h"
#include "sim/board_impl.h"
#include "sim/json_escape.h"

namespace sim {
namespace {

class Writer {
 public:
  void Key(const char* name) {
    Comma();
    AppendJsonString(&out_, name);
    out_ += ": ";
    fresh_ = true;
  }
  void Open(char c) {
    Comma();
    out_.push_back(c);
    fresh_ = true;
  }
  void Close(char c) {
    out_.push_back(c);
    fresh_ = false;
  }
  void Number(unsigned long long v) { Raw(std::to_string(v)); }
  void Signed(long long v) { Raw(std::to_string(v)); }
  void Bool(bool v) { Raw(v ? "true" : "false"); }
  void String(const std::string& s) {
    Comma();
    AppendJsonString(&out_, s);
  }
  std::string Take() { return std::move(out_); }

 private:
  void Raw(const std::string& s) {
    Comma();
    out_ += s;
  }
  // A value directly after a key or an opening bracket needs no comma.
  void Comma() {
    if (!fresh_) out_ += ", ";
    fresh_ = false;
  }
  std::string out_;
  bool fresh_ = true;
};

}  // namespace

std::string Board::SnapshotJson(std::uint64_t t_us) const {
  // An observer at t_us sees the conversions finished by then.
  impl_->ds.AdvanceTo(t_us);
  const Hd44780& lcd = this->lcd();
  const Ds1620& ds = thermometer();
  Writer w;
  w.Open('{');
  w.Key("time_us");
  w.Number(t_us);
  w.Key("port");
  w.Open('{');
  w.Key("base");
  w.Number(opened_base());
  w.Key("data");
  w.Number(data_register());
  w.Key("control");
  w.Number(control_register());
  w.Key("status");
  w.Number(status_register());
  w.Key("writes");
  w.Number(writes());
  w.Key("reads");
  w.Number(reads());
  w.Close('}');

  w.Key("lcd");
  w.Open('{');
  w.Key("visible");
  w.Open('[');
  w.String(lcd.VisibleCodes(0));
  w.String(lcd.VisibleCodes(1));
  w.Close(']');
  w.Key("ddram");
  w.Open('[');
  for (int line = 0; line < 2; ++line) {
    w.Open('[');
    for (int p = 0; p < 40; ++p) w.Number(lcd.ddram(line, p));
    w.Close(']');
  }
  w.Close(']');
  w.Key("address");
  w.Number(static_cast<unsigned>(lcd.address()));
  w.Key("shift");
  w.Number(static_cast<unsigned>(lcd.shift()));
  w.Key("display");
  w.Bool(lcd.display_on());
  w.Key("cursor");
  w.Bool(lcd.cursor_on());
  w.Key("blink");
  w.Bool(lcd.blink_on());
  w.Key("increment");
  w.Bool(lcd.increment());
  w.Key("eight_bit");
  w.Bool(lcd.eight_bit());
  w.Key("two_lines");
  w.Bool(lcd.two_lines());
  w.Key("instructions");
  w.Number(lcd.instructions());
  w.Key("characters");
  w.Number(lcd.characters());
  w.Key("columns");
  w.Number(static_cast<unsigned>(lcd.columns()));
  w.Close('}');

  w.Key("ds1620");
  w.Open('{');
  w.Key("temperature");
  w.Signed(ds.temperature());
  w.Key("th");
  w.Signed(ds.th());
  w.Key("tl");
  w.Signed(ds.tl());
  w.Key("config");
  w.Number(ds.config());
  w.Key("converting");
  w.Bool(ds.converting());
  w.Key("thigh");
  w.Bool(ds.thigh());
  w.Key("tlow");
  w.Bool(ds.tlow());
  w.Key("tcom");
  w.Bool(ds.tcom());
  w.Key("transactions");
  w.Number(ds.transactions());
  w.Close('}');

  w.Key("violations");
  w.Open('[');
  for (const Violation& v : violations()) {
    w.Open('{');
    w.Key("time_us");
    w.Number(v.time_us);
    w.Key("device");
    w.String(v.device);
    w.Key("what");
    w.String(v.what);
    w.Close('}');
  }
  w.Close(']');
  w.Close('}');
  std::string out = w.Take();
  out.push_back('\n');
  return out;
}

}  // namespace sim
