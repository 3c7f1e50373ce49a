// The real marquee binary's start-up on the simulated add-on, through the
// LCD driver: the title must be on the module with no violation of the
// controller's protocol or timing. Checked in the simulator's snapshot
// (LPTSIM_DUMP) that the program writes however it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::Json;
constexpr auto kWait = std::chrono::seconds(20);  // generous: CI machines may be loaded
const std::string kTitle = "PC controlled LCD demonstration";

// marquee with its standard input and output on pipes, on the simulated
// add-on with a volatile chip, no panel and the snapshot in a scratch folder.
class MarqueeStartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/drivers_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    dump_ = dir_ + "/dump.json";
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0) close(in_);
    if (out_ >= 0) close(out_);
    std::remove(dump_.c_str());
    rmdir(dir_.c_str());
  }

  // Starts the program; with close_input its standard input is at its end
  // from the start.
  void Start(bool close_input) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    const std::string program = testsupport::BinaryPath("marquee");
    const std::string dump_env = "LPTSIM_DUMP=" + dump_;
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      setenv("LPT_BACKEND", "sim", 1);
      setenv("LPTSIM_EEPROM", "none", 1);
      setenv("LPTSIM_VIEW", "none", 1);
      putenv(const_cast<char*>(dump_env.c_str()));
      execl(program.c_str(), "marquee", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
    if (close_input) {
      close(in_);
      in_ = -1;
    }
  }

  // Reads the program's output until `text` has appeared or the time is up.
  bool WaitForOutput(const std::string& text) {
    const auto deadline = Clock::now() + kWait;
    while (output_.find(text) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[512];
      const ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return output_.find(text) != std::string::npos;
      output_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  // The wait status, or -1 if the program is still running when the time
  // is up.
  int WaitExit() {
    const auto deadline = Clock::now() + kWait;
    int status = 0;
    while (Clock::now() < deadline) {
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return status;
      }
      usleep(20000);
    }
    return -1;
  }

  std::string dir_, dump_, output_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
};

// At the menu, start-up is over: LCDInit and the title. The program is
// ended there by a signal, and the snapshot shows the LCD as it stands.
TEST_F(MarqueeStartUp, ShowsTheTitleWithNoViolation) {
  Start(false);
  ASSERT_TRUE(WaitForOutput("Choice: ")) << output_;
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  const int status = WaitExit();
  ASSERT_NE(status, -1) << "marquee did not end on SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);

  std::string why;
  const std::optional<Json> snapshot = testsupport::ReadSnapshot(dump_, &why);
  ASSERT_TRUE(snapshot) << why;
  const Json& lcd = (*snapshot)["lcd"];
  const long long columns = lcd["columns"].number;
  ASSERT_GT(columns, 0);
  const std::vector<std::string> visible = testsupport::VisibleLines(*snapshot);
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(visible[0], kTitle.substr(0, static_cast<std::size_t>(columns)));
  EXPECT_EQ(visible[1], std::string(static_cast<std::size_t>(columns), ' '));
  EXPECT_EQ(testsupport::DdramLine(*snapshot, 0), kTitle + std::string(40 - kTitle.size(), ' '));
  EXPECT_EQ(lcd["address"].number, 31);
  EXPECT_EQ(lcd["shift"].number, 0);
  EXPECT_EQ(lcd["instructions"].number, 6) << "three function sets, display on, entry mode, clear";
  EXPECT_EQ(lcd["characters"].number, 31);
  EXPECT_EQ(testsupport::Violations(*snapshot), "");
}

// With the input at its end from the start, marquee quits at once, and
// quitting clears the LCD: the title was written and then cleared, and
// nothing was breached on the way.
TEST_F(MarqueeStartUp, EndOfInputQuitsAndClearsWithNoViolation) {
  Start(true);
  const int status = WaitExit();
  ASSERT_NE(status, -1) << "marquee did not quit at the end of its input";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::string why;
  const std::optional<Json> snapshot = testsupport::ReadSnapshot(dump_, &why);
  ASSERT_TRUE(snapshot) << why;
  const Json& lcd = (*snapshot)["lcd"];
  EXPECT_EQ(lcd["characters"].number, 31) << "the title went out";
  EXPECT_EQ(lcd["instructions"].number, 7) << "start-up's six, then the clear of quitting";
  EXPECT_EQ(testsupport::DdramLine(*snapshot, 0), std::string(40, ' '));
  EXPECT_EQ(lcd["address"].number, 0);
  EXPECT_EQ(lcd["shift"].number, 0);
  EXPECT_EQ(testsupport::Violations(*snapshot), "");
}

}  // namespace
