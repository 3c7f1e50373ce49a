// SPDX-License-Identifier: MIT
// Fuzzes lptcheck's VCD reader and the decoder behind it: arbitrary bytes as
// a capture of the board's wires, read with the simulator's signal names
// into the HD44780 and DS1620 models.
//
// Checked:
//   - a file is either read to its end or refused with one line that says
//     what is wrong, on a line that exists in the input; a cut file has
//     its summary, another refused one none;
//   - times handed to the models never go back, and a read file's summary
//     ends no earlier than its last event;
//   - the summary's counts agree with the events the decoder reported.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lptcheck/decoder.h"
#include "lptcheck/vcd_reader.h"
#include "lptcheck/vcd_tokens.h"

namespace {

class Counter : public lptcheck::Report {
 public:
  void OnEvent(const lptcheck::Event& e) override {
    if (e.t < last_) std::abort();  // events come in time order
    last_ = e.t;
    if (e.kind == lptcheck::Event::Kind::kViolation) ++violations;
    if (e.kind == lptcheck::Event::Kind::kNotChecked) ++not_checked;
  }
  void OnSummary(const lptcheck::Summary& s) override {
    if (s.end < last_ || s.violations != violations || s.not_checked != not_checked) std::abort();
    summaries++;
  }
  std::uint64_t violations = 0;
  std::uint64_t not_checked = 0;
  int summaries = 0;

 private:
  sim::Ticks last_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Counter counter;
  lptcheck::VcdTokens tokens(text);
  lptcheck::VcdProblem problem;
  const lptcheck::SignalNames names;
  lptcheck::VcdReader reader(tokens, names);
  bool ok = reader.ReadHeader(&problem);
  if (ok) {
    lptcheck::Decoder decoder(lptcheck::DecodeSettings{}, reader.header(), &counter);
    ok = reader.ReadBody(decoder, &problem);
  }
  std::uint64_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (ok) {
    if (counter.summaries != 1) std::abort();
  } else {
    if (problem.what.empty() || problem.what.find('\n') != std::string::npos) std::abort();
    if (problem.line < 1 || problem.line > lines) std::abort();
    if (counter.summaries != (problem.cut && problem.what.rfind("capture ends in", 0) != 0 ? 1 : 0))
      std::abort();
  }
  return 0;
}
