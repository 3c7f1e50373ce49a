// SPDX-License-Identifier: MIT
// Saving, switching and restoring the terminal on standard input.
#include "console/terminal_mode.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "host/ending_signals.h"
#include "host/exit_hooks.h"

namespace console {
namespace {

enum Mode : int { kOriginal, kKeys, kLines };

termios g_saved;
bool g_saved_valid = false;
volatile sig_atomic_t g_mode = kOriginal;

void Apply(const termios& t) {
  while (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0 && errno == EINTR) {
  }
}

termios KeySettings() {
  termios t = g_saved;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

termios LineSettings() {
  termios t = g_saved;
  t.c_lflag |= ICANON | ECHO;
  return t;
}

// Async-signal-safe: both settings are computed from g_saved alone.
void ApplyMode(int mode) {
  if (mode == kKeys) {
    const termios t = KeySettings();
    Apply(t);
  } else if (mode == kLines) {
    const termios t = LineSettings();
    Apply(t);
  } else {
    Apply(g_saved);
  }
}

void OnContinue(int) {
  const int saved_errno = errno;
  if (g_mode != kOriginal) ApplyMode(g_mode);
  errno = saved_errno;
}

// Ctrl-Z: give the shell its terminal back, stop, and take it again after fg.
void OnStop(int) {
  const int saved_errno = errno;
  if (g_mode != kOriginal) Apply(g_saved);
  signal(SIGTSTP, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);
  // Running again; in an orphaned process group the stop never happened and
  // no SIGCONT came, so the mode is set here too.
  signal(SIGTSTP, OnStop);
  if (g_mode != kOriginal) ApplyMode(g_mode);
  errno = saved_errno;
}

void InstallJobControlHandlers() {
  struct sigaction old {};
  sigaction(SIGTSTP, nullptr, &old);
  if (old.sa_handler == SIG_DFL) {
    struct sigaction sa {};
    sa.sa_handler = OnStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
  }
  sigaction(SIGCONT, nullptr, &old);
  if (old.sa_handler == SIG_DFL) {
    struct sigaction sa {};
    sa.sa_handler = OnContinue;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &sa, nullptr);
  }
}

// Saves the settings once; false when there is no terminal to change.
bool Saved() {
  static const bool ok = [] {
    if (!StdinIsTerminal() || tcgetattr(STDIN_FILENO, &g_saved) != 0) return false;
    g_saved_valid = true;
    host::AtProgramEnd(TerminalRestore);
    host::AtFatalSignal(TerminalRestore);
    InstallJobControlHandlers();
    return true;
  }();
  return ok;
}

void Switch(Mode mode) {
  if (g_mode == mode || !Saved()) return;
  g_mode = mode;
  ApplyMode(mode);
}

}  // namespace

bool StdinIsTerminal() {
  static const bool tty = isatty(STDIN_FILENO) == 1;
  return tty;
}

void TerminalKeyMode() {
  Switch(kKeys);
}

void TerminalLineMode() {
  Switch(kLines);
}

void TerminalRestore() {
  if (!g_saved_valid || g_mode == kOriginal) return;
  g_mode = kOriginal;
  Apply(g_saved);
}

}  // namespace console
