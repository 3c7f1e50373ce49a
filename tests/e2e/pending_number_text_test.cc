// SPDX-License-Identifier: MIT
// thermopanel reading its keys and numbers from a pipe, as in
// `printf '1 30 %5000s 5\n2\n' '' | thermopanel`: what follows a number on
// its line answers the next set-point prompt, however long the line, and
// none of it is a menu key; past the bound the rest of the line is dropped
// with one line on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/e2e/sim_run.h"
#include "tests/support/pipe_session.h"
#include "tests/support/pty_session.h"
#include "tests/support/snapshot.h"

namespace {

using namespace std::chrono_literals;

class PendingNumberText : public e2e::SimulatedRun {
 protected:
  PendingNumberText() : SimulatedRun("pending_text") {}
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(PendingNumberText, TheRestOfANumbersLineAnswersTheNextPrompt) {
  struct Case {
    const char* what;
    std::string input;
    int th, tl;         // half-degree counts in the chip at the end
    std::size_t menus;  // "Choice: " printed: at start, after 1, after 2, after 2's line end
    bool said_dropped;
  };
  const Case cases[] = {
      // TH 30, then at key 2 the 5 left on the first line: TL 5.
      {"5000 blanks between the numbers", "1 30 " + std::string(5000, ' ') + " 5\n2\n", 60, 10, 4,
       false},
      // The text is no number: TL is refused, and kept at 20.
      {"text past the bound", "1 30 " + std::string(10000, 'x') + " 5\n2\n", 60, 40, 4, true},
  };
  for (const Case& c : cases) {
    const std::string input = dir_.File("input");
    {
      const int fd = open(input.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(write(fd, c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
      close(fd);
    }
    testsupport::PipeSession::Options o;
    o.env = SimEnvironment({"LPTSIM_VIEW=none", "LPTSIM_TEMP=23.5"});
    o.input = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(o.input, 0);
    testsupport::PipeSession program(testsupport::BinaryPath("thermopanel"), o);
    close(o.input);
    // The end of input is the key 0: the program quits.
    const int status = program.WaitExit(60s);
    ASSERT_TRUE(status != -1 && WIFEXITED(status)) << c.what << " did not end";
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
    EXPECT_EQ(Count(program.Output(), "Choice: "), c.menus) << c.what;
    EXPECT_EQ(program.Errors(),
              c.said_dropped ? "thermopanel: an input line longer than 4096 characters (runs of "
                               "blanks counting as one): the rest of it was dropped\n"
                             : "")
        << c.what;
    std::string why;
    const std::optional<testsupport::Json> s = testsupport::ReadSnapshot(dump_, &why);
    ASSERT_TRUE(s) << c.what << ": " << why;
    EXPECT_EQ((*s)["ds1620"]["th"].number, c.th) << c.what;
    EXPECT_EQ((*s)["ds1620"]["tl"].number, c.tl) << c.what;
  }
}

}  // namespace
