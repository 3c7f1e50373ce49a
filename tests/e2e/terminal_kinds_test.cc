// SPDX-License-Identifier: MIT
// Both programs on terminals that are not an xterm, under a pseudo-terminal:
// a terminal that cannot place the cursor gets plain text and one line
// saying why there is no panel; a locale that is not UTF-8 gets the panel in
// ASCII; a resize moves the panel without leaving pieces of it; the shell's
// prompt after the program starts on a new line.
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/e2e/sim_run.h"
#include "tests/support/pty_session.h"
#include "tests/support/utf8_locale.h"

namespace {

using namespace std::chrono_literals;
using e2e::kChoice;
using e2e::kWait;
using testsupport::PtySession;

class TerminalKinds : public e2e::SimulatedRun {
 protected:
  TerminalKinds() : SimulatedRun("terminal_kinds_e2e") {}
  PtySession::Options Options(std::vector<std::string> more) const {
    more.push_back("LPTSIM_VIEW=auto");
    more.push_back("LPTSIM_TEMP=23.5");
    PtySession::Options o;
    o.env = SimEnvironment(more);
    return o;
  }
};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// TERM=dumb, unset, or naming no terminfo entry: not one escape sequence,
// clrscr a line end, and one line on standard error (the same terminal)
// saying there is no panel and why; the menu drawn again (key 3 at
// thermopanel's, a scale change; 2 at marquee's, which then scrolls) changes
// none of that. The VT52 can address the cursor but not save it: no panel beside
// the menu either, and its own clear (ESC H ESC J), no ESC Y.
TEST_F(TerminalKinds, TerminalsThatCannotPlaceTheCursorGetPlainText) {
  struct Case {
    const char* term;  // the environment entry: "TERM" alone unsets it
    const char* why;
    bool no_escapes;
  };
  const Case cases[] = {
      {"TERM=dumb", "TERM=dumb cannot move the cursor and put it back beside the menu", true},
      {"TERM", "TERM is not set", true},
      {"TERM=no-such-terminal-here", "TERM=no-such-terminal-here has no terminfo entry", true},
      {"TERM=vt52", "TERM=vt52 cannot move the cursor and put it back beside the menu", false},
  };
  for (const char* program : {"thermopanel", "marquee"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + " " + c.term);
      PtySession s(testsupport::BinaryPath(program), Options({c.term}));
      ASSERT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
      s.Type(std::string(program) == "thermopanel" ? "3" : "2");
      ASSERT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
      s.Pump(1200ms);  // the monitoring or the scrolling changes the LCD meanwhile
      s.Type("0");
      const int status = s.WaitExit(kWait);
      ASSERT_TRUE(WIFEXITED(status)) << s.Output();
      EXPECT_EQ(WEXITSTATUS(status), 0);
      const std::string said = std::string(program) + ": LPTSIM_VIEW: no simulated LCD: " + c.why;
      EXPECT_EQ(Count(s.Output(), said + "\r\n"), 1u) << s.Output();
      if (c.no_escapes) {
        EXPECT_EQ(s.Output().find('\x1b'), std::string::npos) << s.Output();
      } else {
        EXPECT_NE(s.Output().find("\x1bH\x1bJ"), std::string::npos) << s.Output();
        EXPECT_EQ(s.Output().find("\x1bY"), std::string::npos) << s.Output();
        EXPECT_EQ(s.Output().find("\x1b["), std::string::npos) << s.Output();
      }
    }
  }
}

// LC_ALL=C: the panel beside the menu in plain ASCII, every byte of the run
// below 0x80; the same run under a UTF-8 locale has the box-drawing frame.
TEST_F(TerminalKinds, PanelIsAsciiUnderALocaleThatIsNotUtf8) {
  const std::optional<std::string> utf8 = testsupport::Utf8LocaleSetting();
  if (!utf8) GTEST_SKIP() << testsupport::kNoUtf8Locale;
  for (const std::string& locale : {std::string("LC_ALL=C"), *utf8}) {
    SCOPED_TRACE(locale);
    const bool ascii = locale == "LC_ALL=C";
    PtySession s(testsupport::BinaryPath("thermopanel"), Options({locale}));
    ASSERT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
    ASSERT_TRUE(s.WaitFor(ascii ? "DS1620 23.5 C" : "DS1620 23.5\u00B0C", kWait)) << s.Output();
    s.Type("0");
    ASSERT_TRUE(WIFEXITED(s.WaitExit(kWait))) << s.Output();
    if (ascii) {
      EXPECT_TRUE(s.screen().Contains("+----------------+")) << s.screen().Text();
      EXPECT_TRUE(s.screen().Contains("|Temp    TH=25.0 |")) << s.screen().Text();
      for (char c : s.Output()) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << s.Output();
    } else {
      EXPECT_TRUE(s.screen().Contains("\u250C\u2500")) << s.screen().Text();
    }
  }
}

// A 100-column terminal narrowed to 70: the panel leaves the side of the
// menu for the rows below it, and nothing of it stays beside the menu;
// shortened to 20 rows it fits nowhere and is blanked; back to 30 x 100 it
// is drawn whole beside the menu once more, and nowhere else. In a UTF-8
// locale, for the frame's box characters.
TEST_F(TerminalKinds, ResizesMoveThePanelWithoutLeavingPieces) {
  const std::optional<std::string> utf8 = testsupport::Utf8LocaleSetting();
  if (!utf8) GTEST_SKIP() << testsupport::kNoUtf8Locale;
  PtySession s(testsupport::BinaryPath("thermopanel"), Options({*utf8}));
  ASSERT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
  ASSERT_TRUE(s.WaitFor("TH 25.0  TL 20.0", kWait)) << s.Output();
  auto beside = [&](int row) {
    return s.screen().Row(row).size() > 52 ? s.screen().Row(row).substr(52) : "";
  };
  ASSERT_EQ(beside(5), "DS1620 23.5\u00B0C") << s.screen().Text();

  auto settle = [&](auto done) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!done() && std::chrono::steady_clock::now() < deadline) s.Pump(50ms);
    s.Pump(200ms);  // and nothing more comes
  };
  s.Resize(30, 70);
  settle([&] { return s.screen().Row(20).starts_with("DS1620 23.5"); });
  EXPECT_EQ(s.screen().Row(20), "DS1620 23.5\u00B0C") << s.screen().Text();
  EXPECT_TRUE(s.screen().Row(16).starts_with("\u250C")) << s.screen().Text();
  for (int r = 1; r < 8; ++r) EXPECT_EQ(beside(r), "") << "row " << r << "\n" << s.screen().Text();

  s.Resize(20, 70);
  settle([&] { return s.screen().Row(16).empty(); });
  for (int r = 16; r < 20; ++r)
    EXPECT_EQ(s.screen().Row(r), "") << "row " << r << "\n" << s.screen().Text();

  s.Resize(30, 100);
  settle([&] { return beside(5) == "DS1620 23.5\u00B0C"; });
  EXPECT_EQ(beside(1).substr(0, 3), "\u250C") << s.screen().Text();
  EXPECT_EQ(beside(5), "DS1620 23.5\u00B0C") << s.screen().Text();
  EXPECT_EQ(Count(s.screen().Text(), "DS1620 23.5"), 1u) << s.screen().Text();
  EXPECT_EQ(Count(s.screen().Text(), "TH 25.0  TL 20.0"), 1u) << s.screen().Text();
  s.Type("0");
  ASSERT_TRUE(WIFEXITED(s.WaitExit(kWait))) << s.Output();
}

// The menus end in a prompt without a line end; the program's end on a
// terminal adds one, so the shell's prompt starts at the left margin of the
// line below "Choice: ".
TEST_F(TerminalKinds, ShellPromptStartsOnANewLine) {
  for (const char* program : {"thermopanel", "marquee"}) {
    SCOPED_TRACE(program);
    PtySession s(testsupport::BinaryPath(program), Options({}));
    ASSERT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
    const int choice_row = s.screen().cursor_row();
    s.Type("0");
    ASSERT_TRUE(WIFEXITED(s.WaitExit(kWait))) << s.Output();
    EXPECT_EQ(s.screen().cursor_col(), 0) << s.screen().Text();
    EXPECT_EQ(s.screen().cursor_row(), choice_row + 1) << s.screen().Text();
  }
}

// A terminal of another user's, as after su: the program may write on the
// descriptors it was given but not open the device anew, so there is no
// panel, and the one line says the permission is why. Run as root, the
// program runs as nobody on a terminal of root's.
TEST_F(TerminalKinds, AnotherUsersTerminalSaysPermissionDenied) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as nobody on root's terminal";
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 30;
  ws.ws_col = 100;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  ASSERT_EQ(fchown(slave, 0, 0), 0);
  ASSERT_EQ(fchmod(slave, 0600), 0);
  const std::string binary = testsupport::BinaryPath("thermopanel");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(120);
    char* const argv[] = {const_cast<char*>(binary.c_str()), nullptr};
    char* const envp[] = {
        const_cast<char*>("LPT_BACKEND=sim"), const_cast<char*>("LPTSIM_EEPROM=none"),
        const_cast<char*>("LPTSIM_VIEW=auto"), const_cast<char*>("TERM=xterm"), nullptr};
    execve(argv[0], argv, envp);
    _exit(121);
  }
  close(slave);
  std::string out;
  const auto read_until = [&](const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (out.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out.find(text) != std::string::npos;
  };
  EXPECT_TRUE(read_until(kChoice)) << out;
  (void)!write(master, "0", 1);
  int status = 0;
  for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) read_until("\x01");
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << out;
  if (WEXITSTATUS(status) == 120) GTEST_SKIP() << "could not become nobody";
  if (WEXITSTATUS(status) == 121) GTEST_SKIP() << "nobody may not run " << binary;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("thermopanel: LPTSIM_VIEW=auto: standard output's terminal cannot be opened "
                     "again: Permission denied (it is another user's); no panel\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("\0337"), std::string::npos) << "no panel drawn: " << out;
}

}  // namespace
