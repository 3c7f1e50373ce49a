// SPDX-License-Identifier: MIT
// The exit hooks: run once, newest first, on exit() and on an ending signal;
// a hook on a context gets that context; a cancelled one does not run. Each
// case runs in a child, since the hooks run once per process.
#include "host/exit_hooks.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/child_run.h"

namespace {

int g_pipe = -1;

void Note(char c) {
  (void)!write(g_pipe, &c, 1);
}
void PlainHook() {
  Note('p');
}
void ContextHook(void* context) {
  Note(*static_cast<char*>(context));
}

struct Ending {
  const char* name;
  int signal;  // 0: exit(0)
};

// What the child's hooks wrote, and how it ended.
std::string RunChild(const Ending& ending, int* status) {
  return testsupport::RunInChild(
      [&](int fd) {
        g_pipe = fd;
        static char first = 'a', second = 'b', third = 'c';
        host::AtProgramEnd(PlainHook);
        host::AtProgramEnd(ContextHook, &first);
        host::AtProgramEnd(ContextHook, &second);
        host::AtProgramEnd(ContextHook, &third);
        host::CancelAtProgramEnd(ContextHook, &second);
        host::CancelAtProgramEnd(ContextHook, &second);  // no longer there
        if (ending.signal != 0) raise(ending.signal);
        std::exit(0);
      },
      status);
}

TEST(ExitHooks, RunNewestFirstWithTheirContextsExceptTheCancelled) {
  const Ending endings[] = {{"exit", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    int status = 0;
    EXPECT_EQ(RunChild(e, &status), "cap");
    if (e.signal == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      // The signal is raised again: the status still names it.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.signal) << status;
    }
  }
}

}  // namespace
