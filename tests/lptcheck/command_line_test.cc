// SPDX-License-Identifier: MIT
// lptcheck's manners as a command: --help says how to call it, and a
// report that cannot be written (a full device) is a failure said in one
// line on standard error, whatever was asked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/lptcheck/capture.h"
#include "tests/lptcheck/lptcheck_run.h"
#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace {

using lptcheck_test::RunLptcheck;

TEST(LptcheckCommandLine, HelpSaysUsageAndListsItsOwnOptions) {
  const auto r = RunLptcheck({"--help"});
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines[0].rfind("Usage: lptcheck ", 0), 0u) << r.lines[0];
  std::string all;
  for (const std::string& l : r.lines) all += l + "\n";
  for (const char* listed : {"-h, --help", "--version", "--quiet", "--lines", "--bus"}) {
    EXPECT_NE(all.find(listed), std::string::npos) << listed;
  }
  const auto short_refused = RunLptcheck({"-x.vcd"});
  EXPECT_EQ(short_refused.status, 2);
  EXPECT_EQ(short_refused.errors, "lptcheck: unknown option -x (lptcheck --help for the usage)\n");
}

// Standard output on /dev/full: status 1 and one line, for --help,
// --version and a report alike.
TEST(LptcheckCommandLine, AReportToAFullDeviceFailsInOneLine) {
  testsupport::TempDir dir{"lptcheck_full"};
  const std::string capture = dir.File("cap.vcd");
  lptcheck_test::Capture c("1 ns");
  c.LcdWrite(1000, true, 'A');
  std::ofstream(capture) << c.Vcd();
  const std::vector<std::vector<std::string>> kRuns = {
      {"--help"}, {"--version"}, {capture}, {"--json", capture}, {"--quiet", capture}};
  for (const auto& args : kRuns) {
    SCOPED_TRACE(args[0]);
    testsupport::PipeSession::Options o;
    o.args = {"-c", "exec \"$0\" \"$@\" >/dev/full", testsupport::BinaryPath("lptcheck")};
    o.args.insert(o.args.end(), args.begin(), args.end());
    testsupport::PipeSession p("/bin/sh", o);
    p.CloseInput();
    const int status = p.WaitExit(lptcheck_test::kWait);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(p.Errors(), "lptcheck: standard output: No space left on device\n");
  }
}

}  // namespace
