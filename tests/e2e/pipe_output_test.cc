// SPDX-License-Identifier: MIT
// Both programs with standard output on a pipe, as in `thermopanel | less`:
// the menu arrives as plain text, without a single escape byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"

namespace {

using namespace std::chrono_literals;

class PipeOutput : public ::testing::TestWithParam<const char*> {};

TEST_P(PipeOutput, MenuIsPlainTextWithoutEscapeBytes) {
  testsupport::PipeSession::Options o;
  // The panel's default, "auto", draws only on a terminal: none here.
  o.env = {"LPT_BACKEND=sim", "LPTSIM_EEPROM=none", "LPTSIM_VIEW=auto"};
  testsupport::PipeSession program(testsupport::BinaryPath(GetParam()), o);
  program.CloseInput();  // the end of input is the key 0: the program quits
  const int status = program.WaitExit(30s);
  ASSERT_TRUE(status != -1 && WIFEXITED(status)) << GetParam() << " did not end";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(program.Output().find("DEMONSTRATION\n"), std::string::npos) << program.Output();
  EXPECT_NE(program.Output().find("Choice: "), std::string::npos) << program.Output();
  EXPECT_EQ(program.Output().find('\x1b'), std::string::npos) << program.Output();
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, PipeOutput, ::testing::Values("thermopanel", "marquee"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
