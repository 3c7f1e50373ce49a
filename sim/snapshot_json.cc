// SPDX-License-Identifier: MIT
#include "sim/snapshot_json.h"

#include <string>

#include "sim/json_escape.h"

namespace sim {
namespace {

// One JSON object written field by field: the commas and the nesting are its
// business, the fields are the callers'.
class Writer {
 public:
  // The comma goes before the name, and setting fresh_ again after the colon stops the value from
  // adding its own. Two fields after Open('{') come out as {"base": 1, "data": 2}.
  void Key(const char* name) {
    Comma();
    AppendJsonString(&out_, name);
    out_ += ": ";
    fresh_ = true;
  }
  // A bracket is itself a value, so it takes a comma after a sibling. No stack of open brackets is
  // kept: callers must pair each Open with the right Close.
  void Open(char c) {
    Comma();
    out_.push_back(c);
    fresh_ = true;
  }
  // Clearing fresh_ matters for an empty array: after "[]" the flag would otherwise still be set
  // and the next member would get no comma.
  void Close(char c) {
    out_.push_back(c);
    fresh_ = false;
  }
  void Number(unsigned long long v) { Raw(std::to_string(v)); }
  void Signed(long long v) { Raw(std::to_string(v)); }
  void Bool(bool v) { Raw(v ? "true" : "false"); }
  // AppendJsonString writes straight into out_, bypassing Raw, so the comma has to be settled here
  // first.
  void String(const std::string& s) {
    Comma();
    AppendJsonString(&out_, s);
  }

  // "name": value, for the fields below.
  void Field(const char* name, unsigned long long v) {
    Key(name);
    Number(v);
  }
  void SignedField(const char* name, long long v) {
    Key(name);
    Signed(v);
  }
  void BoolField(const char* name, bool v) {
    Key(name);
    Bool(v);
  }
  void StringField(const char* name, const std::string& v) {
    Key(name);
    String(v);
  }

  // Moves the text out, so this comes last, once every bracket is closed.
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

void WritePort(Writer& w, const Board& board) {
  w.Key("port");
  w.Open('{');
  w.Field("base", board.opened_base());
  w.Field("data", board.data_register());
  w.Field("control", board.control_register());
  w.Field("status", board.status_register());
  w.Field("writes", board.writes());
  w.Field("reads", board.reads());
  w.Close('}');
}

void WriteLcd(Writer& w, const Hd44780& lcd) {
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
  // Field takes an unsigned value, so these are expected to be non-negative; a -1 would print as
  // 4294967295.
  w.Field("address", static_cast<unsigned>(lcd.state().address));
  w.Field("shift", static_cast<unsigned>(lcd.state().shift));
  w.BoolField("display", lcd.state().display);
  w.BoolField("cursor", lcd.state().cursor);
  w.BoolField("blink", lcd.state().blink);
  w.BoolField("increment", lcd.state().increment);
  w.BoolField("eight_bit", lcd.state().eight_bit);
  w.BoolField("two_lines", lcd.state().two_lines);
  w.Field("instructions", lcd.state().instructions);
  w.Field("characters", lcd.state().characters);
  w.Field("columns", static_cast<unsigned>(lcd.columns()));
  w.Close('}');
}

void WriteDs1620(Writer& w, const Ds1620& ds) {
  w.Key("ds1620");
  w.Open('{');
  // Temperatures can lie below zero: -1 stands for -0.5 degrees C. Field would turn it into a huge
  // positive number.
  w.SignedField("temperature", ds.state().temperature);
  w.SignedField("th", ds.state().th);
  w.SignedField("tl", ds.state().tl);
  w.Field("config", ds.config());
  w.BoolField("converting", ds.state().converting);
  w.BoolField("thigh", ds.state().thigh);
  w.BoolField("tlow", ds.state().tlow);
  w.BoolField("tcom", ds.state().tcom);
  w.Field("transactions", ds.state().transactions);
  w.Close('}');
}

void WriteViolations(Writer& w, const ViolationLog& log) {
  w.Key("violations");
  w.Open('[');
  // Entries keep the order of the log, and an empty log still gives the key with [].
  for (const Violation& v : log) {
    w.Open('{');
    w.Field("time_us", v.time_us);
    w.StringField("device", v.device);
    w.StringField("what", v.what);
    w.Close('}');
  }
  w.Close(']');
}

}  // namespace

// Only reads the board: t_us is written as given and does not advance the devices, which
// TakeSnapshot does beforehand.
std::string SnapshotJson(const Board& board, std::uint64_t t_us) {
  Writer w;
  w.Open('{');
  w.Field("time_us", t_us);
  WritePort(w, board);
  WriteLcd(w, board.lcd());
  WriteDs1620(w, board.thermometer());
  WriteViolations(w, board.violations());
  w.Close('}');
  std::string out = w.Take();
  out.push_back('\n');
  return out;
}

}  // namespace sim
