// SPDX-License-Identifier: MIT
// Random-key soak: drives thermopanel or marquee on the simulated add-on
// through a pseudo-terminal with random keys for a given time, as an
// impatient person would: menu keys, digits, set-points and rates with
// Enter, texts, escape sequences, Backspace, bursts of keys. Then checks:
//   - no crash: the program is alive all along and ends with status 0 after
//     the key 0;
//   - no hang, no key lost: after every action the menu comes back as often
//     as the keys typed ask for it ("Choice: " once per key code), within a
//     generous timeout;
//   - the program answered as it must where the answer is known here: a
//     set-point out of range or not a number is refused, a good one is
//     stored in the DS1620 (checked in the final snapshot);
//   - no protocol violation in the simulator's LPTSIM_DUMP snapshot;
//   - resident memory flat: VmRSS sampled every second must not grow by more
//     than a small allowance between the end of the warm-up and the end.
//
//   soak --program thermopanel|marquee [--seconds N] [--seed S] [--cols C]
//        [--rss-allowance-kb K] [--binary PATH] [--verbose]
//
// Key codes: the program reads a function or cursor key as two codes (0,
// then the PC scan code) and redraws the menu after each; a sequence it does
// not know gives none. The sequences typed here, and the codes they give,
// are those listed in console/key_decoder.h. Keys that would end the program
// (0, Ctrl-C, Ctrl-\, Ctrl-Z, Ctrl-D in line mode) or stop the terminal's
// output (Ctrl-S) are never typed by chance.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kChoice = "Choice: ";

// In a build with AddressSanitizer (the soak and the programs are built
// together) freed memory sits in the sanitizer's quarantine, so resident
// memory grows without a leak; there LeakSanitizer's check at the program's
// exit (a non-zero status) stands in for the flat-memory check.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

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

bool IsThermopanel(const Options& o) {
  return o.program == "thermopanel";
}

// Codes that open a prompt or quit: never typed as noise.
bool StartsSomething(const Options& o, int code) {
  if (code == '0' || code == '1') return true;
  return IsThermopanel(o) ? code == '2' : code == '5';
}

// Bytes that the terminal turns into signals, or that stop its output.
bool TerminalSpecial(int byte) {
  return byte == 0x03 || byte == 0x1C || byte == 0x1A || byte == 0x11 || byte == 0x13 ||
         byte == 0x04;
}

std::vector<Token> SequenceTokens(const Options& o) {
  const std::string esc = "\x1b";
  std::vector<Token> all = {
      {esc + "[A", {0, 0x48}},    {esc + "[B", {0, 0x50}},    {esc + "[C", {0, 0x4D}},
      {esc + "[D", {0, 0x4B}},    {esc + "OA", {0, 0x48}},    {esc + "OD", {0, 0x4B}},
      {esc + "[H", {0, 0x47}},    {esc + "[F", {0, 0x4F}},    {esc + "[1~", {0, 0x47}},
      {esc + "[4~", {0, 0x4F}},   {esc + "[2~", {0, 0x52}},   {esc + "[3~", {0, 0x53}},
      {esc + "[5~", {0, 0x49}},   {esc + "[6~", {0, 0x51}},   {esc + "OP", {0, 0x3B}},
      {esc + "OS", {0, 0x3E}},    {esc + "[15~", {0, 0x3F}},  {esc + "[17~", {0, 0x40}},
      {esc + "[21~", {0, 0x44}},  {esc + "[23~", {0, 0x85}},  {esc + "[24~", {0, 0x86}},
      {esc + "[1;5A", {0, 0x8D}}, {esc + "[1;3D", {0, 0x9B}}, {esc + "[1;2P", {0, 0x54}},
      {esc + "[Z", {0, 0x0F}},    {esc + "[[A", {0, 0x3B}},   {esc + "[99~", {}},
      {esc + "[?25h", {}},        {esc + "x", {0, 0x2D}},     {esc + "q", {0, 0x10}},
      {esc + "A", {0, 0x1E}},     {esc + ",", {0, 0x33}},     {esc + ".", {0, 0x34}},
      {esc + "7", {0, 0x7E}},     {esc + "\x7f", {0, 0x0E}},  {esc + "Os", {'3'}},
      {esc + "Ot", {'4'}},        {esc + "Ow", {'7'}},        {esc + "Ok", {'+'}},
  };
  std::vector<Token> usable;
  for (auto& t : all) {
    bool ok = true;
    for (int c : t.codes) ok = ok && !StartsSomething(o, c);
    if (ok) usable.push_back(t);
  }
  return usable;
}

class Soak {
 public:
  explicit Soak(const Options& o) : o_(o), rng_(o.seed), sequences_(SequenceTokens(o)) {
    char dir[] = "/tmp/lptdemo-soak.XXXXXX";
    if (mkdtemp(dir) == nullptr) {
      std::perror("mkdtemp");
      std::exit(2);
    }
    dir_ = dir;
    dump_ = dir_ + "/dump.json";
  }
  ~Soak() {
    std::remove(dump_.c_str());
    std::remove((dir_ + "/ds1620.eeprom").c_str());
    rmdir(dir_.c_str());
  }

  int Run();

 private:
  // One random action, then the wait for the menu it brings back.
  void Step();
  void NoiseKeys(int count);
  void SetPoint(int key);
  void EnterText();
  void EnterRate();
  void TypeMenuKey(int code);

  // Waits until "Choice: " has appeared n more times.
  void ExpectMenus(int n, const std::string& after);
  void Expect(const std::string& text, const std::string& after);
  [[noreturn]] void Fail(const std::string& why);
  void SampleMemory(bool force = false);
  void WaitForLineMode(bool line_mode, const std::string& before);
  bool Alive();

  std::string NumberText(bool in_range_likely, double lo, double hi);
  std::string JunkText();
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

  Options o_;
  std::mt19937_64 rng_;
  std::vector<Token> sequences_;
  std::string dir_, dump_;
  std::unique_ptr<testsupport::PtySession> s_;
  Clock::time_point start_, last_sample_;
  std::vector<std::pair<double, long>> rss_;  // (seconds, kB)
  long actions_ = 0, keys_ = 0, menus_ = 0, refusals_ = 0;
  bool fahrenheit_ = false;
  std::optional<int> th_, tl_;  // counts the program must have stored
  milliseconds menu_timeout_{20000};
};

bool Soak::Alive() {
  int status = 0;
  return waitpid(s_->pid(), &status, WNOHANG) == 0;
}

void Soak::Fail(const std::string& why) {
  const std::string& out = s_->Output();
  std::fprintf(stderr, "soak %s: FAILED after %ld actions, %.1f s (seed %llu): %s\n",
               o_.program.c_str(), actions_,
               std::chrono::duration<double>(Clock::now() - start_).count(),
               static_cast<unsigned long long>(o_.seed), why.c_str());
  std::fprintf(stderr, "---- screen ----\n%s\n---- last output bytes ----\n",
               s_->screen().Text().c_str());
  const std::string tail = out.substr(out.size() > 600 ? out.size() - 600 : 0);
  for (unsigned char c : tail) {
    if (c >= 0x20 && c < 0x7F) {
      std::fputc(c, stderr);
    } else if (c == '\n') {
      std::fputs("\\n\n", stderr);
    } else {
      std::fprintf(stderr, "\\x%02x", c);
    }
  }
  std::fputc('\n', stderr);
  std::fprintf(stderr, "snapshot and EEPROM file kept in %s\n", dir_.c_str());
  s_.reset();  // ends the program if it still runs
  std::exit(1);
}

void Soak::Expect(const std::string& text, const std::string& after) {
  if (!s_->WaitFor(text, menu_timeout_)) {
    Fail((Alive() ? "hang: \"" : "the program died: no \"") + text + "\" after " + after);
  }
}

// The terminal reads keys unbuffered at the menu and in cgets, and whole
// lines with the system's editing at a number prompt. Bytes that arrive
// before the program has switched are taken in the old mode (a DEL typed
// ahead of a prompt is not an erase, one typed ahead of the menu's return is
// eaten by the line editor), so every answer waits for its mode. The master
// side of the pseudo-terminal reads the program's terminal settings.
void Soak::WaitForLineMode(bool line_mode, const std::string& before) {
  const auto end = Clock::now() + menu_timeout_;
  for (;;) {
    termios t{};
    if (tcgetattr(s_->master_fd(), &t) == 0 && ((t.c_lflag & ICANON) != 0) == line_mode) return;
    if (Clock::now() > end) {
      Fail(std::string("the terminal never went to ") + (line_mode ? "line" : "key") +
           " mode before " + before);
    }
    s_->Pump(milliseconds(1));
  }
}

void Soak::ExpectMenus(int n, const std::string& after) {
  for (int i = 0; i < n; ++i) Expect(kChoice, after);
  menus_ += n;
}

void Soak::SampleMemory(bool force) {
  const auto now = Clock::now();
  if (!force && now - last_sample_ < std::chrono::seconds(1)) return;
  last_sample_ = now;
  std::ifstream status("/proc/" + std::to_string(s_->pid()) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      rss_.emplace_back(std::chrono::duration<double>(now - start_).count(),
                        std::strtol(line.c_str() + 6, nullptr, 10));
    }
  }
}

// A printable description of bytes for failure messages.
std::string Shown(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    char buf[8];
    if (c >= 0x20 && c < 0x7F) {
      s += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      s += buf;
    }
  }
  return s;
}

void Soak::TypeMenuKey(int code) {
  WaitForLineMode(false, "a menu key");
  s_->Type(std::string(1, static_cast<char>(code)));
  ++keys_;
  ExpectMenus(1, std::string("menu key ") + static_cast<char>(code));
  if (code == '3') fahrenheit_ = false;
  if (code == '4') fahrenheit_ = true;
}

// Keys with no prompt behind them, at once: plain bytes, NUL, escape
// sequences, and now and then a lone Escape at the end (which the program
// takes as a key once no byte follows it).
void Soak::NoiseKeys(int count) {
  std::string bytes;
  int codes = 0;
  for (int i = 0; i < count; ++i) {
    const int kind = Uniform(0, 9);
    if (kind < 5) {
      int b;
      do {
        b = Chance(0.8) ? Uniform(0x20, 0x7E) : Uniform(0x01, 0xFF);
      } while (b == 0x1B || TerminalSpecial(b) || StartsSomething(o_, b));
      bytes += static_cast<char>(b);
      codes += 1;
      if (IsThermopanel(o_) && b == '3') fahrenheit_ = false;
      if (IsThermopanel(o_) && b == '4') fahrenheit_ = true;
    } else if (kind == 5) {
      bytes += '\0';
      codes += 2;  // 0, then 0x03
    } else {
      const Token& t =
          sequences_[static_cast<std::size_t>(Uniform(0, static_cast<int>(sequences_.size()) - 1))];
      bytes += t.bytes;
      codes += static_cast<int>(t.codes.size());
      for (int c : t.codes) {
        if (IsThermopanel(o_) && c == '3') fahrenheit_ = false;
        if (IsThermopanel(o_) && c == '4') fahrenheit_ = true;
      }
    }
  }
  if (Chance(0.1)) {
    bytes += '\x1b';
    codes += 1;
  }
  WaitForLineMode(false, "menu keys");
  s_->Type(bytes);
  keys_ += static_cast<long>(bytes.size());
  ExpectMenus(codes, "keys \"" + Shown(bytes) + "\"");
}

// A number as a person might type it: mostly inside [lo, hi], sometimes
// outside, sometimes in an odd but complete form.
std::string Soak::NumberText(bool in_range_likely, double lo, double hi) {
  char buf[64];
  const int kind = Uniform(0, 19);
  if (kind < 2) {
    static const char* kOdd[] = {"-0",    ".5",    "5.",        "1e1", "+12",
                                 "1E2",   "inf",   "-Infinity", "nan", "1e40",
                                 "-1e40", "1e-50", "0.0",       "007", "2.5e+1"};
    return kOdd[Uniform(0, static_cast<int>(std::size(kOdd)) - 1)];
  }
  double v;
  if (in_range_likely && kind < 16) {
    v = std::uniform_real_distribution<double>(lo, hi)(rng_);
  } else {
    v = Chance(0.5) ? std::uniform_real_distribution<double>(lo - 500, lo - 0.2)(rng_)
                    : std::uniform_real_distribution<double>(hi + 0.2, hi + 500)(rng_);
  }
  std::snprintf(buf, sizeof buf, Chance(0.5) ? "%.1f" : "%.0f", v);
  return buf;
}

// A line that does not begin with a number (so the whole line is refused
// and discarded): letters, punctuation, escape sequences as raw bytes.
std::string Soak::JunkText() {
  static const char* kStarts = "abcdfghjklmopqrstuvwxyzABCDGHKLMOPQRSTUVWXYZ#%&*/:;<=>?@_~";
  std::string s(1, kStarts[Uniform(0, static_cast<int>(std::strlen(kStarts)) - 1)]);
  const int n = Uniform(0, 12);
  for (int i = 0; i < n; ++i) {
    const int kind = Uniform(0, 9);
    if (kind == 0) {
      s += "\x1b[A";
    } else {
      s += static_cast<char>(Uniform(0x20, 0x7E));
    }
  }
  return s;
}

// Key 1 (TH) or 2 (TL) and an answer at the prompt, in the terminal's line
// mode: sometimes typed with mistakes that are erased (DEL, Ctrl-U) first.
void Soak::SetPoint(int key) {
  WaitForLineMode(false, "key 1/2");
  s_->Type(std::string(1, static_cast<char>(key)));
  Expect(key == '1' ? "High setpoint (in degrees " : "Low setpoint (in degrees ", "key 1/2");
  Expect(fahrenheit_ ? "F) " : "C) ", "the set-point prompt");
  const bool junk = Chance(0.1);
  std::string answer =
      junk ? JunkText()
           : (fahrenheit_ ? NumberText(true, -67.0, 257.0) : NumberText(true, -55.0, 125.0));
  std::string typed;
  if (Chance(0.15)) {
    typed = "12x" + std::string(3, '\x7f');
  } else if (Chance(0.1)) {
    typed = "oops 99\x15";
  }
  typed += answer + (Chance(0.2) ? "  " : "") + "\r";
  const std::size_t from = s_->Output().size();
  WaitForLineMode(true, "a set-point");
  s_->Type(typed);
  keys_ += static_cast<long>(typed.size()) + 1;
  ExpectMenus(1, "set-point \"" + Shown(typed) + "\"");
  const bool refused_seen = s_->Output().find("Error: Out of Range\a", from) != std::string::npos;

  // What the program must have done, from the set-point rules.
  std::optional<bool> accepted;
  int count = 0;
  if (junk) {
    accepted = false;
  } else {
    const float f = std::strtof(answer.c_str(), nullptr);
    const float c =
        fahrenheit_ ? static_cast<float>((static_cast<double>(f) - 32.0) * 5.0 / 9.0) : f;
    const bool in = c >= -55.0f && c <= 125.0f;
    const bool clear =
        std::isnan(c) || (std::fabs(c + 55.0f) > 0.01f && std::fabs(c - 125.0f) > 0.01f);
    if (clear) accepted = in;
    count = static_cast<int>(c * 2.0f);
  }
  if (refused_seen) ++refusals_;
  if (accepted.has_value() && *accepted == refused_seen) {
    Fail("set-point typed as \"" + Shown(typed) + "\", \"" + Shown(answer) +
         (fahrenheit_ ? "\" F " : "\" C ") + (refused_seen ? "refused" : "accepted") +
         " against the range rules");
  }
  if (accepted.value_or(false)) {
    (key == '1' ? th_ : tl_) = count;
  } else if (!accepted.has_value() && !refused_seen) {
    (key == '1' ? th_ : tl_).reset();  // a border case: not checked
  }
}

// Key 1 of marquee: a new text, typed with whatever comes to hand.
void Soak::EnterText() {
  WaitForLineMode(false, "key 1");
  s_->Type("1");
  Expect("---------|---------|---------|---------|", "key 1");
  std::string text;
  const int n = Chance(0.1) ? 0 : Uniform(1, 60);
  for (int i = 0; i < n; ++i) {
    const int kind = Uniform(0, 19);
    if (kind < 14) {
      text += static_cast<char>(Uniform(0x20, 0x7E));
    } else if (kind < 16) {
      text += Chance(0.5) ? '\x7f' : '\x08';
    } else if (kind < 18) {
      text +=
          sequences_[static_cast<std::size_t>(Uniform(0, static_cast<int>(sequences_.size()) - 1))]
              .bytes;
    } else {
      int b;
      do {
        b = Uniform(0x00, 0xFF);
      } while (b == '\r' || b == '\n' || TerminalSpecial(b));
      text += static_cast<char>(b);
    }
  }
  // A lone Escape right before Enter would make Alt+Enter of the two.
  if (!text.empty() && text.back() == '\x1b') text += 'x';
  text += "\r";
  s_->Type(text);
  keys_ += static_cast<long>(text.size()) + 1;
  ExpectMenus(1, "text \"" + Shown(text) + "\"");
}

// Key 5 of marquee: rates until one is accepted (0 keeps the rate).
void Soak::EnterRate() {
  WaitForLineMode(false, "key 5");
  s_->Type("5");
  Expect("Current scroll rate = ", "key 5");
  for (int tries = 0;; ++tries) {
    Expect("Enter scrolling rate (10-1000mS, 0 to quit) ", "the rate prompt");
    std::string answer;
    if (tries >= 3 || Chance(0.7)) {
      answer =
          Chance(0.1) ? "0" : std::to_string(Chance(0.8) ? Uniform(10, 60) : Uniform(61, 1000));
    } else {
      answer = Chance(0.3) ? JunkText() : NumberText(false, 10.0, 1000.0);
    }
    const std::string typed = answer + "\r";
    WaitForLineMode(true, "a rate");
    s_->Type(typed);
    keys_ += static_cast<long>(typed.size());
    char* end = nullptr;
    const float f = std::strtof(answer.c_str(), &end);
    const bool number = end != answer.c_str();
    if (number && (f == 0.0f || (f >= 10.0f && f <= 1000.0f))) break;
  }
  ExpectMenus(1, "an accepted rate");
}

void Soak::Step() {
  ++actions_;
  const int r = Uniform(0, 99);
  if (r < 30) {
    NoiseKeys(Uniform(2, 20));
  } else if (r < 50) {
    NoiseKeys(1);
  } else if (r < 60) {
    s_->Pump(milliseconds(Uniform(100, 1500)));
  } else if (IsThermopanel(o_)) {
    if (r < 75) {
      SetPoint('1');
    } else if (r < 90) {
      SetPoint('2');
    } else {
      TypeMenuKey(Chance(0.5) ? '3' : '4');
    }
  } else {
    if (r < 72) {
      EnterText();
    } else if (r < 82) {
      EnterRate();
    } else {
      TypeMenuKey("234"[Uniform(0, 2)]);
    }
  }
  if (!Alive()) Fail("the program died");
  SampleMemory();
}

// The first number after "key": in the snapshot, from position `from`.
std::optional<long> JsonNumber(const std::string& json, const std::string& key,
                               std::size_t from = 0) {
  const std::size_t at = json.find("\"" + key + "\":", from);
  if (at == std::string::npos) return std::nullopt;
  return std::strtol(json.c_str() + at + key.size() + 3, nullptr, 10);
}

int Soak::Run() {
  testsupport::PtySession::Options po;
  po.cols = o_.cols;
  po.rows = 30;
  po.env = {"LPT_BACKEND=sim", "LPTSIM_VIEW=auto", "LPTSIM_TEMP=drift", "LPTSIM_DUMP=" + dump_,
            "LPTSIM_EEPROM=" + dir_ + "/ds1620.eeprom"};
  start_ = Clock::now();
  s_ = std::make_unique<testsupport::PtySession>(o_.binary, po);
  ExpectMenus(1, "start-up");
  SampleMemory(true);
  const auto end = start_ + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double>(o_.seconds));
  while (Clock::now() < end) {
    Step();
    if (o_.verbose && actions_ % 100 == 0) {
      std::fprintf(stderr, "  %ld actions, %ld keys, %ld menus, VmRSS %ld kB\n", actions_, keys_,
                   menus_, rss_.empty() ? 0L : rss_.back().second);
    }
  }
  SampleMemory(true);
  const double ran_s = std::chrono::duration<double>(Clock::now() - start_).count();

  WaitForLineMode(false, "the key 0");
  s_->Type("0");
  const int status = s_->WaitExit(milliseconds(20000));
  if (status == -1) Fail("no exit after the key 0");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Fail("ended with wait status " + std::to_string(status) + " after the key 0");
  }

  std::ifstream in(dump_);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string json = ss.str();
  if (json.empty()) Fail("no LPTSIM_DUMP snapshot at " + dump_);
  const std::size_t v = json.find("\"violations\":");
  const std::size_t open = v == std::string::npos ? v : json.find('[', v);
  const std::size_t close =
      open == std::string::npos ? open : json.find_first_not_of(" \n\t", open + 1);
  if (close == std::string::npos) Fail("snapshot without a violations list");
  if (json[close] != ']') {
    Fail("protocol violations in the snapshot: " + json.substr(open, 600));
  }
  const std::size_t chip = json.find("\"ds1620\":");
  if (th_ && JsonNumber(json, "th", chip) != *th_) {
    Fail("DS1620 TH is " + std::to_string(JsonNumber(json, "th", chip).value_or(-999)) +
         ", the last accepted set-point gives " + std::to_string(*th_));
  }
  if (tl_ && JsonNumber(json, "tl", chip) != *tl_) {
    Fail("DS1620 TL is " + std::to_string(JsonNumber(json, "tl", chip).value_or(-999)) +
         ", the last accepted set-point gives " + std::to_string(*tl_));
  }

  // Memory: the highest sample of the warm-up (first quarter, at least 5 s)
  // against the highest of the last quarter.
  const double warm = std::max(5.0, ran_s / 4);
  long base = 0, last = 0, peak = 0;
  for (auto& [t, kb] : rss_) {
    if (t <= warm) base = std::max(base, kb);
    if (t >= ran_s * 3 / 4) last = std::max(last, kb);
    peak = std::max(peak, kb);
  }
  if (base == 0 && !rss_.empty()) base = rss_.front().second;
  const long growth = last - base;
  const bool flat = kAddressSanitizer || growth <= o_.rss_allowance_kb;
  const char* verdict = kAddressSanitizer ? "not judged under AddressSanitizer, no leak at exit"
                        : growth <= o_.rss_allowance_kb ? "ok"
                                                        : "FAILED (memory grows)";
  std::printf(
      "soak %s: %.0f s, seed %llu, %ld actions, %ld keys, %ld menus, %ld refusals, exit 0, "
      "0 violations, VmRSS %ld kB after warm-up, %ld kB at the end (peak %ld kB, %zu samples), "
      "growth %+ld kB: %s\n",
      o_.program.c_str(), ran_s, static_cast<unsigned long long>(o_.seed), actions_, keys_, menus_,
      refusals_, base, last, peak, rss_.size(), growth, verdict);
  return flat ? 0 : 1;
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: soak --program thermopanel|marquee [--seconds N] [--seed S] [--cols C]\n"
               "            [--rss-allowance-kb K] [--binary PATH] [--verbose]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (a == "--program") {
      o.program = value();
    } else if (a == "--seconds") {
      o.seconds = std::atof(value().c_str());
    } else if (a == "--seed") {
      o.seed = std::strtoull(value().c_str(), nullptr, 10);
      o.seed_given = true;
    } else if (a == "--cols") {
      o.cols = std::atoi(value().c_str());
    } else if (a == "--rss-allowance-kb") {
      o.rss_allowance_kb = std::atol(value().c_str());
    } else if (a == "--binary") {
      o.binary = value();
    } else if (a == "--verbose") {
      o.verbose = true;
    } else {
      Usage();
    }
  }
  if (o.program != "thermopanel" && o.program != "marquee") Usage();
  if (o.binary.empty()) o.binary = testsupport::BinaryPath(o.program);
  if (!o.seed_given) o.seed = std::random_device{}();
  signal(SIGPIPE, SIG_IGN);
  Soak soak(o);
  return soak.Run();
}
