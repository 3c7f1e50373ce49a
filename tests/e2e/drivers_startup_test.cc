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
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWait = std::chrono::seconds(20);  // generous: CI machines may be loaded
const std::string kTitle = "PC controlled LCD demonstration";

// The few fields of the snapshot looked at here.
struct Snapshot {
  bool found = false;
  std::vector<std::string> visible;  // the LCD's window, one string a line
  std::string ddram_line1;           // line 1's 40 codes as a string
  int columns = -1, address = -1, shift = -1, instructions = -1, characters = -1;
  std::string violations;  // the array's text between the brackets
};

std::size_t ValueAt(const std::string& s, const std::string& key, std::size_t from) {
  const auto at = s.find("\"" + key + "\"", from);
  if (at == std::string::npos) return at;
  return s.find_first_not_of(" \t\r\n", s.find(':', at) + 1);
}

int IntAt(const std::string& s, const std::string& key, std::size_t from) {
  const auto at = ValueAt(s, key, from);
  return at == std::string::npos ? -1 : std::atoi(s.c_str() + at);
}

// A JSON string from s[at] == '"'; the snapshot escapes codes outside
// printable ASCII as \u00XX.
std::string StringAt(const std::string& s, std::size_t& at) {
  std::string out;
  for (++at; at < s.size() && s[at] != '"'; ++at) {
    if (s[at] != '\\') {
      out += s[at];
    } else if (s[++at] == 'u') {
      out += static_cast<char>(std::stoi(s.substr(at + 1, 4), nullptr, 16));
      at += 4;
    } else {
      out += s[at];
    }
  }
  ++at;
  return out;
}

Snapshot ReadSnapshot(const std::string& path) {
  Snapshot d;
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string s = ss.str();
  const auto lcd = s.find("\"lcd\"");
  if (lcd == std::string::npos) return d;
  d.found = true;
  auto at = ValueAt(s, "visible", lcd);
  for (++at; at < s.size() && s[at] != ']';) {
    if (s[at] == '"') {
      d.visible.push_back(StringAt(s, at));
    } else {
      ++at;
    }
  }
  at = ValueAt(s, "ddram", lcd);
  at = s.find('[', at + 1);
  const auto end = s.find(']', at);
  for (std::size_t p = at + 1; p < end;) {
    char* next = nullptr;
    d.ddram_line1 += static_cast<char>(std::strtol(s.c_str() + p, &next, 10));
    p = s.find_first_not_of(", ", static_cast<std::size_t>(next - s.c_str()));
  }
  d.columns = IntAt(s, "columns", lcd);
  d.address = IntAt(s, "address", lcd);
  d.shift = IntAt(s, "shift", lcd);
  d.instructions = IntAt(s, "instructions", lcd);
  d.characters = IntAt(s, "characters", lcd);
  at = ValueAt(s, "violations", 0);
  if (at != std::string::npos) d.violations = s.substr(at + 1, s.find(']', at) - at - 1);
  return d;
}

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

  const Snapshot d = ReadSnapshot(dump_);
  ASSERT_TRUE(d.found) << "no snapshot in " << dump_;
  ASSERT_GT(d.columns, 0);
  ASSERT_EQ(d.visible.size(), 2u);
  EXPECT_EQ(d.visible[0], kTitle.substr(0, static_cast<std::size_t>(d.columns)));
  EXPECT_EQ(d.visible[1], std::string(static_cast<std::size_t>(d.columns), ' '));
  EXPECT_EQ(d.ddram_line1, kTitle + std::string(40 - kTitle.size(), ' '));
  EXPECT_EQ(d.address, 31);
  EXPECT_EQ(d.shift, 0);
  EXPECT_EQ(d.instructions, 6) << "three function sets, display on, entry mode, clear";
  EXPECT_EQ(d.characters, 31);
  EXPECT_EQ(d.violations, "") << "violations: " << d.violations;
}

// With the input at its end from the start, marquee quits at once, and
// quitting clears the LCD: the title was written and then cleared, and
// nothing was breached on the way.
TEST_F(MarqueeStartUp, EndOfInputQuitsAndClearsWithNoViolation) {
  Start(true);
  const int status = WaitExit();
  ASSERT_NE(status, -1) << "marquee did not quit at the end of its input";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const Snapshot d = ReadSnapshot(dump_);
  ASSERT_TRUE(d.found) << "no snapshot in " << dump_;
  EXPECT_EQ(d.characters, 31) << "the title went out";
  EXPECT_EQ(d.instructions, 7) << "start-up's six, then the clear of quitting";
  EXPECT_EQ(d.ddram_line1, std::string(40, ' '));
  EXPECT_EQ(d.address, 0);
  EXPECT_EQ(d.shift, 0);
  EXPECT_EQ(d.violations, "") << "violations: " << d.violations;
}

}  // namespace
