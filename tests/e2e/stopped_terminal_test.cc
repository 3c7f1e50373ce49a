// SPDX-License-Identifier: MIT
// A terminal that takes no output holds neither program: stopped by flow
// control (Ctrl-S; here tcflow(TCOOFF) on its slave side), or a panel
// terminal whose reader stopped reading. Keys still work, an ending signal
// still ends the program at once, and a panel drawing that could not be
// written is dropped and drawn whole later.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/param_name.h"
#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using testsupport::PtySession;

constexpr auto kWait = 10s;
// An ending signal ends the program at its next wait: a scroll step of
// 200 ms at most, well within this.
constexpr auto kEndBound = 2s;

// A second pseudo-terminal for LPTSIM_VIEW.
struct ViewTerminal {
  int master = -1;
  int slave = -1;
  std::string name;
  ViewTerminal() {
    char path[128] = {};
    winsize ws{};
    ws.ws_row = 12;
    ws.ws_col = 40;
    if (openpty(&master, &slave, path, nullptr, &ws) == 0) name = path;
  }
  ~ViewTerminal() {
    if (slave >= 0) {
      tcflow(slave, TCOON);
      close(slave);
    }
    if (master >= 0) close(master);
  }
  // What the panel wrote within `duration`.
  std::string Read(std::chrono::milliseconds duration) const {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }
};

// The program's own terminal, opened on its slave side to stop its output.
struct SlaveOf {
  int fd = -1;
  explicit SlaveOf(const PtySession& s) {
    const char* name = ptsname(s.master_fd());
    if (name != nullptr) fd = open(name, O_RDWR | O_NOCTTY);
  }
  ~SlaveOf() {
    if (fd >= 0) {
      tcflow(fd, TCOON);
      close(fd);
    }
  }
};

enum class Stopped { kViewTerminal, kStandardOutputWithPanel, kStandardOutputNoPanel };

struct StoppedCase {
  const char* name;
  const char* program;
  Stopped stopped;
  const char* keys_before;   // typed before the stop ("2": marquee scrolls, a panel redraw a step)
  const char* keys_stopped;  // typed while stopped (a menu redrawn on the stopped terminal)
  int signal;
};
void PrintTo(const StoppedCase& c, std::ostream* os) {
  *os << c.name;
}

class StoppedTerminal : public ::testing::TestWithParam<StoppedCase> {};

TEST_P(StoppedTerminal, AnEndingSignalStillEndsTheProgram) {
  const StoppedCase& c = GetParam();
  ViewTerminal view;
  ASSERT_FALSE(view.name.empty());
  PtySession::Options o;
  o.env = {"LPT_BACKEND=sim", "LPTSIM_EEPROM=none", "TERM=xterm",
           c.stopped == Stopped::kViewTerminal              ? "LPTSIM_VIEW=" + view.name
           : c.stopped == Stopped::kStandardOutputWithPanel ? std::string("LPTSIM_VIEW=auto")
                                                            : std::string("LPTSIM_VIEW=none")};
  PtySession s(testsupport::BinaryPath(c.program), o);
  ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
  s.Type(c.keys_before);
  s.Pump(500ms);
  view.Read(100ms);
  SlaveOf own(s);
  ASSERT_GE(own.fd, 0);
  ASSERT_EQ(tcflow(c.stopped == Stopped::kViewTerminal ? view.slave : own.fd, TCOOFF), 0);
  s.Type(c.keys_stopped);
  s.Pump(700ms);
  s.SendSignal(c.signal);
  const int status = s.WaitExit(std::chrono::duration_cast<std::chrono::milliseconds>(kEndBound));
  ASSERT_NE(status, -1) << "still running " << kEndBound.count() << " s after the signal";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedTerminal,
    ::testing::Values(StoppedCase{"marquee scrolling, its panel's terminal stopped, SIGTERM",
                                  "marquee", Stopped::kViewTerminal, "2", "", SIGTERM},
                      StoppedCase{"marquee scrolling, its panel's terminal stopped, SIGINT",
                                  "marquee", Stopped::kViewTerminal, "2", "", SIGINT},
                      StoppedCase{"marquee scrolling, panel beside the menu, stopped, SIGTERM",
                                  "marquee", Stopped::kStandardOutputWithPanel, "2", "", SIGTERM},
                      StoppedCase{"marquee redrawing its menu, stopped, SIGHUP", "marquee",
                                  Stopped::kStandardOutputNoPanel, "", "xx", SIGHUP},
                      StoppedCase{
                          "thermopanel redrawing its menu, panel beside it, stopped, SIGTERM",
                          "thermopanel", Stopped::kStandardOutputWithPanel, "", "x", SIGTERM}),
    [](const auto& info) { return testsupport::ParamName(info.param.name); });

// marquee with its panel on the second terminal.
PtySession::Options PanelOn(const ViewTerminal& view) {
  PtySession::Options o;
  o.env = {"LPT_BACKEND=sim", "LPTSIM_EEPROM=none", "TERM=xterm", "LPTSIM_VIEW=" + view.name};
  return o;
}

// The panel's terminal stopped: the menu still takes keys, and the program
// quits as asked.
TEST(StoppedPanelTerminal, KeysStillWork) {
  ViewTerminal view;
  ASSERT_FALSE(view.name.empty());
  PtySession s(testsupport::BinaryPath("marquee"), PanelOn(view));
  ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
  s.Type("2");
  view.Read(500ms);
  ASSERT_EQ(tcflow(view.slave, TCOOFF), 0);
  s.Pump(500ms);
  s.Type("3");
  ASSERT_TRUE(s.WaitFor("Choice: ", kWait)) << "the menu came back";
  s.Type("0");
  const int status = s.WaitExit(std::chrono::duration_cast<std::chrono::milliseconds>(kEndBound));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// A panel terminal nobody reads fills up and takes part of a drawing: what
// went out is ended (the cursor given back: every save has its restore), and
// once the terminal is read again the panel is drawn whole.
TEST(StoppedPanelTerminal, ADrawingCutShortIsEndedAndDrawnWholeLater) {
  ViewTerminal view;
  ASSERT_FALSE(view.name.empty());
  PtySession s(testsupport::BinaryPath("marquee"), PanelOn(view));
  ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
  s.Type("5");
  ASSERT_TRUE(s.WaitFor("0 to quit) ", kWait));
  s.Type("10\r2");  // the fastest scroll: a drawing every 14 ms
  ASSERT_TRUE(s.WaitFor("Choice: ", kWait));
  s.Pump(4000ms);  // nobody reads the panel's terminal
  s.Type("4");     // stop scrolling: the text back at its start
  ASSERT_TRUE(s.WaitFor("Choice: ", kWait)) << "the program waited for the panel's terminal";
  const std::string panel = view.Read(1500ms);
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = panel.find(what); at != std::string::npos; at = panel.find(what, at + 1))
      ++n;
    return n;
  };
  ASSERT_GT(count("\0337"), 0u) << "nothing drawn";
  // (The terminal fills a few seconds in, and the drawing then under way
  // is usually cut short: a CAN in the output.)
  EXPECT_EQ(count("\0337"), count("\0338"))
      << "a cursor saved and never restored; drawings cut short: " << count("\x18");
  const std::size_t last = panel.rfind("\0337");
  ASSERT_NE(last, std::string::npos);
  const std::string last_drawing = panel.substr(last);
  EXPECT_NE(last_drawing.find("PC controlled"), std::string::npos)
      << "the last drawing is not the whole panel: " << ::testing::PrintToString(last_drawing);
  EXPECT_EQ(last_drawing.substr(last_drawing.size() - 2), "\0338");
  s.Type("0");
  EXPECT_NE(s.WaitExit(std::chrono::duration_cast<std::chrono::milliseconds>(kEndBound)), -1);
}

}  // namespace
