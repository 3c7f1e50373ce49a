// SPDX-License-Identifier: MIT
// A set-user-ID copy of each program, started by root, so that the kernel
// marks it AT_SECURE (the effective user differs from the real one): the
// simulated add-on, which writes files the user names, is refused in one
// line and the files named are not written. Needs root and a file system
// that honours the set-user-ID bit; skipped otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uid_t kNobody = 65534;

class SetuidCopy : public ::testing::TestWithParam<const char*> {};

TEST_P(SetuidCopy, RefusesTheSimulatorAndWritesNothing) {
  const std::string program = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a set-user-ID copy";
  const testsupport::TempDir dir("setuid_refusal");
  ASSERT_FALSE(dir.path().empty());
  struct statvfs fs;
  ASSERT_EQ(statvfs(dir.path().c_str(), &fs), 0);
  if (fs.f_flag & ST_NOSUID) GTEST_SKIP() << dir.path() << " is mounted nosuid";

  const std::string copy = dir.File(program);
  std::filesystem::copy_file(testsupport::BinaryPath(program), copy);
  ASSERT_EQ(chown(copy.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(copy.c_str(), 04755), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);  // nobody could write here
  const std::string dump = dir.File("dump.json");
  const std::string trace = dir.File("trace.vcd");
  const std::string eeprom = dir.File("ds1620.eeprom");

  // LeakSanitizer cannot run in a set-user-ID process (it is not dumpable);
  // the sanitizers read their options however the process was started.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options = std::string("ASAN_OPTIONS=") +
                                   (asan != nullptr ? std::string(asan) + ":" : "") +
                                   "detect_leaks=0";
  const int null = open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  testsupport::PipeSession r(
      copy, {{},
             {"LPT_BACKEND=sim", "LPTSIM_VIEW=none", "LPTSIM_DUMP=" + dump, "LPTSIM_TRACE=" + trace,
              "LPTSIM_EEPROM=" + eeprom, asan_options},
             null});
  close(null);
  const int status = r.WaitExit(std::chrono::seconds(60));
  ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The refusal is the one line of the program's own. Under the sanitizers,
  // LeakSanitizer adds lines of its own ("==pid==..."): it cannot run in a
  // process that is not dumpable, as a set-user-ID one is, nor read its
  // options there.
  const std::string refusal = program +
                              ": LPT_BACKEND=sim: refused with raised privileges (set-user-ID, "
                              "set-group-ID or file capabilities)\n";
  const std::string errors = r.Errors();
  EXPECT_EQ(errors.substr(0, refusal.size()), refusal);
  for (std::size_t at = refusal.size(); at < errors.size();) {
    const std::size_t end = errors.find('\n', at);
    EXPECT_EQ(errors.compare(at, 2, "=="), 0) << "not the sanitizer's: " << errors.substr(at);
    at = end == std::string::npos ? errors.size() : end + 1;
  }
  for (const std::string& f : {dump, trace, eeprom}) {
    EXPECT_FALSE(std::filesystem::exists(f)) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SetuidCopy, ::testing::Values("thermopanel", "marquee"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
