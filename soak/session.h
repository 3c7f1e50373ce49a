// SPDX-License-Identifier: MIT
// One soak run: a program on the simulated add-on under a pseudo-terminal,
// driven with random keys for a given time, then ended with key 0 and
// judged (see soak/main.cc). The keys common to both programs (noise,
// escape sequences, pauses) are the session's; what a program's menu and
// prompts take comes from its key script (soak/key_script.h), which types
// through the calls below.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "soak/key_script.h"
#include "tests/support/pty_session.h"

namespace soak {

struct Options {
  std::string program;
  std::string binary;
  double seconds = 60;
  std::uint64_t seed = 0;
  bool seed_given = false;
  int cols = 100;
  long rss_allowance_kb = 512;
  bool verbose = false;
};

// Keys typed at the menu: the bytes, and the key codes the program gets.
struct Token {
  std::string bytes;
  std::vector<int> codes;
};

constexpr const char* kChoice = "Choice: ";

class Session {
 public:
  Session(const Options& o, std::unique_ptr<KeyScript> script);
  ~Session();

  int Run();

  // For the key scripts. -----------------------------------------------------
  // Types bytes as keys (counted).
  void Type(const std::string& bytes);
  // A menu key in key mode, and the menu it brings back.
  void TypeMenuKey(int code);
  // Waits for the terminal to be in line (true) or key mode; `before` names
  // what waits, for a failure.
  void WaitForLineMode(bool line_mode, const std::string& before);
  // Waits until `text` appears; `after` says after what, for a failure.
  void Expect(const std::string& text, const std::string& after);
  // Waits until "Choice: " has appeared n more times.
  void ExpectMenus(int n, const std::string& after);
  [[noreturn]] void Fail(const std::string& why);
  // The program's output so far.
  const std::string& Output() const { return s_->Output(); }
  // A refusal the program answered as it must (counted for the summary).
  void CountRefusal() { ++refusals_; }

  // A number as a person might type it: mostly inside [lo, hi], sometimes
  // outside, sometimes in an odd but complete form.
  std::string NumberText(bool in_range_likely, double lo, double hi);
  // A line that does not begin with a number: letters, punctuation, escape
  // sequences as raw bytes.
  std::string JunkText();
  // One of the escape sequences the program decodes (their bytes).
  const Token& AnySequence();
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

 private:
  // One random action, then the wait for the menu it brings back.
  void Step();
  void NoiseKeys(int count);
  void SampleMemory(bool force = false);
  bool Alive();

  Options o_;
  std::unique_ptr<KeyScript> script_;
  std::mt19937_64 rng_;
  std::vector<Token> sequences_;
  std::string dir_, dump_;
  std::unique_ptr<testsupport::PtySession> s_;
  std::chrono::steady_clock::time_point start_, last_sample_;
  std::vector<std::pair<double, long>> rss_;  // (seconds, kB)
  long actions_ = 0, keys_ = 0, menus_ = 0, refusals_ = 0;
  std::chrono::milliseconds menu_timeout_{20000};
};

// A printable description of bytes for failure messages.
std::string Shown(const std::string& bytes);

// Bytes that the terminal turns into signals, or that stop its output.
bool TerminalSpecial(int byte);

// The first number after "key": in a snapshot, from position `from`.
std::optional<long> JsonNumber(const std::string& json, const std::string& key,
                               std::size_t from = 0);

}  // namespace soak
