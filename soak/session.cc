// SPDX-License-Identifier: MIT
#include "soak/session.h"

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace soak {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// In a build with AddressSanitizer (the soak and the programs are built
// together) freed memory sits in the sanitizer's quarantine, so resident
// memory grows without a leak; there LeakSanitizer's check at the program's
// exit (a non-zero status) stands in for the flat-memory check.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The escape sequences of console/key_decoder.h and the codes they give,
// but those that would open a prompt or quit the program.
std::vector<Token> SequenceTokens(const KeyScript& script) {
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
    for (int c : t.codes) ok = ok && !script.StartsSomething(c);
    if (ok) usable.push_back(t);
  }
  return usable;
}

}  // namespace

bool TerminalSpecial(int byte) {
  return byte == 0x03 || byte == 0x1C || byte == 0x1A || byte == 0x11 || byte == 0x13 ||
         byte == 0x04;
}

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

std::optional<long> JsonNumber(const std::string& json, const std::string& key, std::size_t from) {
  const std::size_t at = json.find("\"" + key + "\":", from);
  if (at == std::string::npos) return std::nullopt;
  return std::strtol(json.c_str() + at + key.size() + 3, nullptr, 10);
}

Session::Session(const Options& o, std::unique_ptr<KeyScript> script)
    : o_(o), script_(std::move(script)), rng_(o.seed), sequences_(SequenceTokens(*script_)) {
  char dir[] = "/tmp/lptdemo-soak.XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  dir_ = dir;
  dump_ = dir_ + "/dump.json";
}

Session::~Session() {
  std::remove(dump_.c_str());
  std::remove((dir_ + "/ds1620.eeprom").c_str());
  rmdir(dir_.c_str());
}

bool Session::Alive() {
  int status = 0;
  return waitpid(s_->pid(), &status, WNOHANG) == 0;
}

void Session::Fail(const std::string& why) {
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

void Session::Expect(const std::string& text, const std::string& after) {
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
void Session::WaitForLineMode(bool line_mode, const std::string& before) {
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

void Session::ExpectMenus(int n, const std::string& after) {
  for (int i = 0; i < n; ++i) Expect(kChoice, after);
  menus_ += n;
}

void Session::SampleMemory(bool force) {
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

void Session::Type(const std::string& bytes) {
  s_->Type(bytes);
  keys_ += static_cast<long>(bytes.size());
}

const Token& Session::AnySequence() {
  return sequences_[static_cast<std::size_t>(Uniform(0, static_cast<int>(sequences_.size()) - 1))];
}

void Session::TypeMenuKey(int code) {
  WaitForLineMode(false, "a menu key");
  Type(std::string(1, static_cast<char>(code)));
  ExpectMenus(1, std::string("menu key ") + static_cast<char>(code));
  script_->Noticed(code);
}

// Keys with no prompt behind them, at once: plain bytes, NUL, escape
// sequences, and now and then a lone Escape at the end (which the program
// takes as a key once no byte follows it).
void Session::NoiseKeys(int count) {
  std::string bytes;
  int codes = 0;
  for (int i = 0; i < count; ++i) {
    const int kind = Uniform(0, 9);
    if (kind < 5) {
      int b;
      do {
        b = Chance(0.8) ? Uniform(0x20, 0x7E) : Uniform(0x01, 0xFF);
      } while (b == 0x1B || TerminalSpecial(b) || script_->StartsSomething(b));
      bytes += static_cast<char>(b);
      codes += 1;
      script_->Noticed(b);
    } else if (kind == 5) {
      bytes += '\0';
      codes += 2;  // 0, then 0x03
    } else {
      const Token& t = AnySequence();
      bytes += t.bytes;
      codes += static_cast<int>(t.codes.size());
      for (int c : t.codes) script_->Noticed(c);
    }
  }
  if (Chance(0.1)) {
    bytes += '\x1b';
    codes += 1;
  }
  WaitForLineMode(false, "menu keys");
  Type(bytes);
  ExpectMenus(codes, "keys \"" + Shown(bytes) + "\"");
}

// A number as a person might type it: mostly inside [lo, hi], sometimes
// outside, sometimes in an odd but complete form.
std::string Session::NumberText(bool in_range_likely, double lo, double hi) {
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
    v = Real(lo, hi);
  } else {
    v = Chance(0.5) ? Real(lo - 500, lo - 0.2) : Real(hi + 0.2, hi + 500);
  }
  std::snprintf(buf, sizeof buf, Chance(0.5) ? "%.1f" : "%.0f", v);
  return buf;
}

// A line that does not begin with a number (so the whole line is refused
// and discarded): letters, punctuation, escape sequences as raw bytes.
std::string Session::JunkText() {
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

void Session::Step() {
  ++actions_;
  const int r = Uniform(0, 99);
  if (r < 30) {
    NoiseKeys(Uniform(2, 20));
  } else if (r < 50) {
    NoiseKeys(1);
  } else if (r < 60) {
    s_->Pump(milliseconds(Uniform(100, 1500)));
  } else {
    script_->Act(*this, r - 60);
  }
  if (!Alive()) Fail("the program died");
  SampleMemory();
}

int Session::Run() {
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
  script_->CheckSnapshot(*this, json);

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

}  // namespace soak
