// SPDX-License-Identifier: MIT
// Fuzzes lptcheck's streamed reader: the input's first four bytes choose the
// sizes of the pieces a pipe-like source hands over (1-256 bytes, in turn),
// the rest is the capture. Read in those pieces and read whole from memory,
// the capture must give the same events, the same summary and the same
// problem: a word is never lost, split or kept past a refill, wherever the
// pieces' boundaries fall.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lptcheck/decoder.h"
#include "lptcheck/vcd_reader.h"
#include "lptcheck/vcd_tokens.h"
#include "tests/support/chunked_source.h"

namespace {

class Transcript : public lptcheck::Report {
 public:
  void OnEvent(const lptcheck::Event& e) override {
    text += std::to_string(static_cast<int>(e.kind)) + ' ' + std::to_string(e.t) + ' ' + e.device +
            ' ' + e.name + ' ' + e.detail + ' ' + std::to_string(e.code) + ' ' + e.bits + '\n';
  }
  void OnSummary(const lptcheck::Summary& s) override {
    text += "summary " + std::to_string(s.end) + ' ' + std::to_string(s.violations) + ' ' +
            std::to_string(s.not_checked) + ' ' + s.lines[0] + s.lines[1] + '\n';
  }
  std::string text;
};

std::string Read(lptcheck::VcdTokens& tokens) {
  const lptcheck::SignalNames names;
  lptcheck::VcdReader reader(tokens, names);
  lptcheck::VcdProblem problem;
  Transcript transcript;
  if (reader.ReadHeader(&problem)) {
    lptcheck::Decoder decoder(lptcheck::DecodeSettings{}, reader.header(), &transcript);
    if (reader.ReadBody(decoder, &problem)) return transcript.text + "ok\n";
  }
  if (problem.what.empty() || problem.what.find('\n') != std::string::npos) std::abort();
  return transcript.text + (problem.cut ? "cut " : "") + std::to_string(problem.line) + ' ' +
         problem.what + '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::vector<std::size_t> pieces;
  for (int i = 0; i < 4; ++i) pieces.push_back(static_cast<std::size_t>(data[i]) + 1);
  const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);
  lptcheck::VcdTokens whole(text);
  const std::string expected = Read(whole);
  testsupport::ChunkedSource source(text, pieces);
  lptcheck::VcdTokens streamed(&source);
  if (Read(streamed) != expected) std::abort();
  return 0;
}
