// A printer port that cannot be had through ppdev: missing, not permitted,
// held by another driver, or a claim that would sleep for ever. Each program
// says why in one line on standard error, prints exactly "LPTn not
// available" on standard output, ends with status 1 and never writes a
// register.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/ppdev_fake_support.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// The program with its standard output and error on separate pipes and no
// terminal; killed after a generous time so that a hang fails the test.
Outcome RunProgram(const std::string& name, const std::vector<std::string>& args,
                   const std::vector<std::string>& env) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) std::abort();
  std::vector<std::string> argv_s = {testsupport::BinaryPath(name)};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  // The inherited environment, less the names set here.
  std::vector<std::string> env_s = env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& mine : env)
      replaced = replaced || mine.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) env_s.push_back(entry);
  }
  std::vector<char*> argv, envp;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  Outcome r;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_pipes = 2;
  while (open_pipes > 0 && std::chrono::steady_clock::now() < give_up) {
    if (poll(fds, 2, 200) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[1024];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  if (open_pipes > 0) kill(pid, SIGKILL);
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  waitpid(pid, &r.status, 0);
  return r;
}

struct Refusal {
  const char* what;
  std::vector<std::string> env;
  std::vector<std::string> args;
  std::string device_and_reason;  // after "program: "
  std::string message;            // on standard output
  std::string logged;             // the fake's record of the refusal
};

// Test names say the case; the rest is in the failure messages.
void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.what;
}

class PpdevRefusal : public ::testing::TestWithParam<std::tuple<const char*, Refusal>> {};

TEST_P(PpdevRefusal, OneLineWhyThenNotAvailable) {
  const auto& [program, c] = GetParam();
  const testsupport::TempDir dir("ppdev_refusal");
  ASSERT_FALSE(dir.path().empty()) << "no scratch directory";
  const std::string log = dir.File("ppdev.log");
  std::vector<std::string> env = ppdev_e2e::FakeEnvironment();
  env.push_back("PPDEV_FAKE_LOG=" + log);
  env.insert(env.end(), c.env.begin(), c.env.end());

  const Outcome r = RunProgram(program, c.args, env);
  const std::string logged = testsupport::ReadFile(log);

  ASSERT_TRUE(WIFEXITED(r.status)) << "wait status " << r.status << " (hung or crashed?)";
  EXPECT_EQ(WEXITSTATUS(r.status), 1);
  EXPECT_EQ(r.out, c.message);
  EXPECT_EQ(r.err, std::string(program) + ": " + c.device_and_reason + "\n");
  EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
  EXPECT_EQ(logged.find("PPWCONTROL"), std::string::npos) << "a register was written:\n" << logged;
}

const std::string kMissing =
    "No such file or directory (no such printer port, or the ppdev module is not loaded: "
    "modprobe ppdev; LPT_BACKEND=sim runs the simulated add-on)";
const std::string kBusy =
    "busy: held by another driver (the printer driver lp or another program; rmmod lp frees it "
    "from lp)";

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, PpdevRefusal,
    ::testing::Combine(
        ::testing::Values("thermopanel", "marquee"),
        ::testing::Values(Refusal{"missing",
                                  {"LPTSIM_PORTS=1"},
                                  {"/2"},
                                  "/dev/parport1: " + kMissing,
                                  "LPT2 not available\n",
                                  "open /dev/parport1 = ENOENT"},
                          Refusal{"denied",
                                  {"PPDEV_FAKE_DENY=0"},
                                  {},
                                  "/dev/parport0: Permission denied (is the user in group lp?)",
                                  "LPT1 not available\n",
                                  "open /dev/parport0 = EACCES"},
                          Refusal{"busy",
                                  {"PPDEV_FAKE_BUSY=0"},
                                  {"/1"},
                                  "/dev/parport0: " + kBusy,
                                  "LPT1 not available\n",
                                  "ioctl PPCLAIM = ENXIO"},
                          Refusal{"claim sleeps",
                                  {"LPTSIM_PORTS=1,3", "PPDEV_FAKE_HANG=2"},
                                  {"/3"},
                                  "/dev/parport2: " + kBusy,
                                  "LPT3 not available\n",
                                  "ioctl PPCLAIM = EINTR"})),
    [](const auto& info) {
      std::string name = std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

}  // namespace
