// A person's session with the real marquee binary on the simulated add-on,
// under a pseudo-terminal: type a text, scroll it, change the rate, stop,
// quit; the screen and the simulator's snapshot at the end are checked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using testsupport::PtySession;

constexpr auto kWait = 20s;  // generous: CI machines may be loaded
const std::string kChoice = "Choice: ";
const std::string kRuler = "---------|---------|---------|---------|";

// The parts of the LPTSIM_DUMP snapshot the tests look at.
struct Dump {
  bool found = false;
  std::vector<std::string> visible;  // the LCD's window, one string a line
  std::string line1;                 // display memory of line 1, as characters
  int shift = -1;
  bool violations_empty = false;
};

// Reads a JSON string starting at s[at] == '"'; advances at past it.
std::string JsonString(const std::string& s, std::size_t& at) {
  std::string out;
  for (++at; at < s.size() && s[at] != '"'; ++at) {
    if (s[at] != '\\' || at + 1 >= s.size()) {
      out += s[at];
      continue;
    }
    const char e = s[++at];
    if (e == 'u' && at + 4 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(at + 1, 4), nullptr, 16));
      at += 4;
    } else {
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
  }
  ++at;
  return out;
}

std::size_t After(const std::string& s, const std::string& key, std::size_t from) {
  const auto at = s.find("\"" + key + "\"", from);
  if (at == std::string::npos) return at;
  const auto colon = s.find(':', at);
  return colon == std::string::npos ? colon : s.find_first_not_of(" \t\r\n", colon + 1);
}

Dump ReadDump(const std::string& path) {
  Dump d;
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string s = ss.str();
  const auto lcd = s.find("\"lcd\"");
  if (lcd == std::string::npos) return d;
  d.found = true;
  auto at = After(s, "visible", lcd);
  if (at != std::string::npos && s[at] == '[') {
    for (++at; at < s.size() && s[at] != ']';) {
      if (s[at] == '"') {
        d.visible.push_back(JsonString(s, at));
      } else {
        ++at;
      }
    }
  }
  at = After(s, "ddram", lcd);
  if (at != std::string::npos && s[at] == '[') {
    const auto open = s.find('[', at + 1);
    const auto close = s.find(']', open);
    if (open != std::string::npos && close != std::string::npos) {
      std::stringstream codes(s.substr(open + 1, close - open - 1));
      std::string code;
      while (std::getline(codes, code, ',')) d.line1 += static_cast<char>(std::stoi(code));
    }
  }
  at = After(s, "shift", lcd);
  if (at != std::string::npos) d.shift = std::atoi(s.c_str() + at);
  at = After(s, "violations", 0);
  if (at != std::string::npos && s[at] == '[') {
    d.violations_empty = s.find_first_not_of(" \t\r\n", at + 1) == s.find(']', at);
  }
  return d;
}

class MarqueeSession : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/marquee_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    dump_ = dir_ + "/dump.json";
  }
  void TearDown() override {
    std::remove(dump_.c_str());
    rmdir(dir_.c_str());
  }
  PtySession::Options Options() const {
    PtySession::Options o;
    o.env = {"LPT_BACKEND=sim", "LPTSIM_EEPROM=none", "LPTSIM_DUMP=" + dump_};
    return o;
  }

  // Types a text at the "1" prompt, starts the left scroll, and sets the rate
  // to 50 ms while it runs.
  void TextScrollAndRate(PtySession& s, const std::string& text) {
    ASSERT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
    EXPECT_TRUE(s.screen().Contains("PC CONTROLLED LCD DEMONSTRATION"));
    EXPECT_TRUE(s.screen().Contains("5. Set scroll rate"));
    s.Type("1");
    ASSERT_TRUE(s.WaitFor(kRuler, kWait)) << s.Output();
    s.Type(text);
    ASSERT_TRUE(s.WaitFor(text, kWait)) << "the line editor echoes";
    EXPECT_TRUE(s.screen().Contains(text));
    s.Type("\r");
    ASSERT_TRUE(s.WaitFor(kChoice, kWait));
    s.Type("2");
    ASSERT_TRUE(s.WaitFor(kChoice, kWait));
    s.Pump(1000ms);
    s.Type("5");
    ASSERT_TRUE(s.WaitFor("Current scroll rate = 200 mS", kWait)) << s.Output();
    ASSERT_TRUE(s.WaitFor("Enter scrolling rate (10-1000mS, 0 to quit) ", kWait));
    s.Type("50\r");
    ASSERT_TRUE(s.WaitFor(kChoice, kWait));
    s.Type("5");
    ASSERT_TRUE(s.WaitFor("Current scroll rate = 50 mS", kWait)) << "the new rate holds";
    s.Type("0\r");
    ASSERT_TRUE(s.WaitFor(kChoice, kWait));
    s.Pump(500ms);
  }

  std::string dir_, dump_;
};

TEST_F(MarqueeSession, TextScrollRateStopQuit) {
  PtySession s(testsupport::BinaryPath("marquee"), Options());
  TextScrollAndRate(s, "Hello, marquee!");
  s.Type("4");
  ASSERT_TRUE(s.WaitFor(kChoice, kWait));
  s.Type("0");
  const int status = s.WaitExit(kWait);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(s.screen().Contains("0. Quit")) << "the console is not cleared at the end";
  Dump d = ReadDump(dump_);
  ASSERT_TRUE(d.found) << "no snapshot in " << dump_;
  ASSERT_FALSE(d.visible.empty());
  for (const std::string& line : d.visible) {
    EXPECT_EQ(line.find_first_not_of(' '), std::string::npos)
        << "quitting clears the LCD: " << line;
  }
  EXPECT_EQ(d.shift, 0);
  EXPECT_TRUE(d.violations_empty);
}

// Ended by a signal while still scrolling: the snapshot shows the text on
// line 1 with the window moved to the left.
TEST_F(MarqueeSession, SnapshotWhileScrollingShowsTheShiftedText) {
  const std::string text = "Hello, marquee!";
  PtySession s(testsupport::BinaryPath("marquee"), Options());
  TextScrollAndRate(s, text);
  s.SendSignal(SIGTERM);
  const int status = s.WaitExit(kWait);
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFSIGNALED(status) || WIFEXITED(status));
  Dump d = ReadDump(dump_);
  ASSERT_TRUE(d.found) << "no snapshot in " << dump_;
  ASSERT_EQ(d.visible.size(), 2u);
  EXPECT_TRUE(d.violations_empty);
  ASSERT_GE(d.shift, 0);
  ASSERT_LT(d.shift, 40);
  const std::string line = text + std::string(40 - text.size(), ' ');
  EXPECT_EQ(d.line1, line);
  // The window shows positions of line 1 from the shift on, wrapping at 40.
  std::string want;
  for (std::size_t i = 0; i < d.visible[0].size(); ++i) want += line[(d.shift + i) % 40];
  EXPECT_EQ(d.visible[0], want);
  EXPECT_EQ(d.visible[1].find_first_not_of(' '), std::string::npos);
}

}  // namespace
