// SPDX-License-Identifier: MIT
// thermopanel's panel beside the menu in real terminal multiplexers, which
// rewrap their lines when a window is narrowed (a line longer than the new
// width is split, and what that pushes down scrolls the top away): tmux, and
// GNU screen (attached in a tmux window, whose size it follows). From 100
// columns to 70 and back, the menu stands as it stood, the panel is drawn
// whole where it fits, and nothing of the old panel stays anywhere. The
// screens are read with tmux's capture-pane. Skipped without tmux (and,
// for screen, without screen).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/menu_steps.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// A command's standard output (and its status in *status).
std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  const int s = pclose(pipe);
  if (status != nullptr) *status = s;
  return out;
}

bool Installed(const std::string& program) {
  int status = -1;
  Shell("command -v " + program + " >/dev/null 2>&1", &status);
  return status == 0;
}

std::string Quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// thermopanel's menu, as the screen shows it: the eight lines, then the prompt.
const std::vector<std::string> kMenu = {"PC CONTROLLED LCD & THERMOSTAT DEMONSTRATION",
                                        "--------------------------------------------",
                                        "1. Set High Temperature point",
                                        "2. Set Low Temperature point",
                                        "3. Celsius scale",
                                        "4. Fahrenheit scale",
                                        "0. Quit",
                                        "",
                                        "Choice:"};
constexpr int kPanelColumn = 52;  // the panel beside the menu begins here
constexpr int kPanelRows = 7;

class Multiplexer : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    if (!Installed("tmux")) GTEST_SKIP() << "tmux is not installed";
    if (screen() && !Installed("screen")) GTEST_SKIP() << "screen is not installed";
  }
  void TearDown() override { Shell(Tmux("kill-server") + " 2>/dev/null"); }

  bool screen() const { return std::string(GetParam()) == "screen"; }
  // tmux runs the window's command with $SHELL, or else the user's login
  // shell, which for a system user (nobody) is nologin: /bin/sh, whoever runs it.
  std::string Tmux(const std::string& args) const {
    return "env SHELL=/bin/sh tmux -S " + Quoted(dir_.File("tmux")) + " -f /dev/null " + args;
  }
  // The program in a 100 x 30 window; in screen's window for the screen case.
  void Start() {
    // The ASCII panel (LC_ALL=C): the test needs no UTF-8 locale.
    std::string program =
        "env LC_ALL=C LPT_BACKEND=sim LPTSIM_EEPROM=none LPTSIM_VIEW=auto "
        "LPTSIM_TEMP=23.5 " +
        Quoted(testsupport::BinaryPath("thermopanel"));
    if (screen()) {
      const std::string screendir = dir_.File("screens");
      mkdir(screendir.c_str(), 0700);
      std::FILE* rc = std::fopen(dir_.File("screenrc").c_str(), "w");
      ASSERT_NE(rc, nullptr);
      std::fputs("startup_message off\n", rc);
      std::fclose(rc);
      program = "env SCREENDIR=" + Quoted(screendir) + " screen -c " +
                Quoted(dir_.File("screenrc")) + " " + program;
    }
    int status = -1;
    const std::string said =
        Shell(Tmux("new-session -d -s lpt -x 100 -y 30 " + Quoted(program)) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << said;
  }
  void Resize(int cols) {
    int status = -1;
    const std::string said = Shell(
        Tmux("resize-window -t lpt -x " + std::to_string(cols) + " -y 30") + " 2>&1", &status);
    ASSERT_EQ(status, 0) << said;
  }
  std::vector<std::string> Screen() const {
    std::vector<std::string> rows = Lines(Shell(Tmux("capture-pane -p -t lpt") + " 2>/dev/null"));
    rows.resize(30);
    return rows;
  }
  // Reads the screen until `done` holds for it and two captures 200 ms
  // apart are the same (the multiplexer has drawn all it was sent), or
  // until e2e::kWait has passed; the last capture.
  template <typename Done>
  std::vector<std::string> Settled(Done done) const {
    const auto deadline = std::chrono::steady_clock::now() + e2e::kWait;
    std::vector<std::string> last = Screen();
    for (;;) {
      std::this_thread::sleep_for(200ms);
      std::vector<std::string> now = Screen();
      const bool settled = now == last && done(now);
      last = std::move(now);
      if (settled || std::chrono::steady_clock::now() >= deadline) return last;
    }
  }

  testsupport::TempDir dir_{"multiplexer_e2e"};
};

std::string Shown(const std::vector<std::string>& rows) {
  std::string text;
  for (std::size_t r = 0; r < rows.size(); ++r) text += std::to_string(r) + ": " + rows[r] + "\n";
  return text;
}

std::string Beside(const std::string& row) {
  return row.size() > kPanelColumn ? row.substr(kPanelColumn) : "";
}

TEST_P(Multiplexer, PanelAfterAResizeFromHundredToSeventyColumnsAndBack) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The panel beside the menu, rows 1 to 7, with the first reading in it.
  const std::vector<std::string> wide = Settled([](const std::vector<std::string>& rows) {
    return Beside(rows[5]).starts_with("DS1620 23.5");
  });
  std::vector<std::string> panel;
  for (int r = 1; r <= kPanelRows; ++r) panel.push_back(Beside(wide[r]));
  ASSERT_EQ(panel[0], "+----------------+") << Shown(wide);
  ASSERT_EQ(panel[4], "DS1620 23.5 C") << Shown(wide);
  for (std::size_t r = 0; r < kMenu.size(); ++r) {
    EXPECT_EQ(wide[r].substr(0, std::min<std::size_t>(wide[r].size(), kPanelColumn))
                      .find_last_not_of(' ') +
                  1,
              kMenu[r].size())
        << "row " << r << "\n"
        << Shown(wide);
  }

  // Narrowed: the menu as it stood, the panel whole in the rows below it
  // (from row 16), and nothing else anywhere.
  std::vector<std::string> narrowed(30);
  for (int r = 0; r < 30; ++r) {
    if (r < static_cast<int>(kMenu.size())) narrowed[r] = kMenu[r];
    if (r >= 16 && r < 16 + kPanelRows) narrowed[r] = panel[r - 16];
  }
  ASSERT_NO_FATAL_FAILURE(Resize(70));
  const std::vector<std::string> narrow =
      Settled([&](const std::vector<std::string>& rows) { return rows == narrowed; });
  for (int r = 0; r < 30; ++r) {
    EXPECT_EQ(narrow[r], narrowed[r]) << "row " << r << "\n" << Shown(narrow);
  }

  // Widened again: beside the menu once more, and nowhere else.
  std::vector<std::string> widened(30);
  for (int r = 0; r < 30; ++r) {
    if (r < static_cast<int>(kMenu.size())) widened[r] = kMenu[r];
    if (r >= 1 && r <= kPanelRows) {
      widened[r].resize(kPanelColumn, ' ');
      widened[r] += panel[r - 1];
    }
  }
  ASSERT_NO_FATAL_FAILURE(Resize(100));
  const std::vector<std::string> again =
      Settled([&](const std::vector<std::string>& rows) { return rows == widened; });
  for (int r = 0; r < 30; ++r) {
    EXPECT_EQ(again[r], widened[r]) << "row " << r << "\n" << Shown(again);
  }

  // Key 0 ends the program, and the window with it.
  Shell(Tmux("send-keys -t lpt 0"));
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + e2e::kWait;
  do {
    std::this_thread::sleep_for(100ms);
    Shell(Tmux("has-session -t lpt") + " 2>/dev/null", &status);
  } while (status == 0 && std::chrono::steady_clock::now() < deadline);
  EXPECT_NE(status, 0) << "still running after key 0";
}

INSTANTIATE_TEST_SUITE_P(RealMultiplexers, Multiplexer, ::testing::Values("tmux", "screen"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
