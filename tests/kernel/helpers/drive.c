// SPDX-License-Identifier: MIT
// Runs a program on pipes and types at it like a person, step by step, so
// that the guest and the host give both backends the same keys in the same
// order. Static, so that it runs in the guest's initramfs without libraries.
//
//   drive OUTPUT STEPS PROGRAM [ARGUMENT...]
//
// OUTPUT receives the program's standard output and error as they come.
// STEPS is a list separated by ';':
//   menu        wait for the next "Choice:" of the menu
//   wait=TEXT   wait for TEXT after what earlier waits consumed
//   key=TEXT    type TEXT ("\r" is Enter)
//   sleep=MS    let the program run MS milliseconds
//   run=CMD     run CMD with /bin/sh while the program runs; its output is
//               printed as "run: LINE"
//   signal=SIG send SIGTERM, SIGHUP or SIGINT by name (TERM, HUP, INT), or
//               any signal by number
//   close       end the input
// At the end drive waits for the program and prints "exit N" or
// "signal N"; a wait that is not met prints "timeout: STEP" and kills it.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kWaitMs = 180000 };  // emulated machines are slow, not this slow

static char* seen;
static size_t seen_len, seen_cap, consumed;
static int out_fd = -1, from_child = -1, output_file = -1;

static long long NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Takes what the program wrote in the next `ms` milliseconds (at most).
static void Pump(int ms) {
  if (from_child < 0) {
    if (ms > 0) poll(NULL, 0, ms);
    return;
  }
  struct pollfd p = {.fd = from_child, .events = POLLIN};
  if (poll(&p, 1, ms) <= 0) return;
  char buf[4096];
  const ssize_t n = read(from_child, buf, sizeof buf);
  if (n <= 0) {
    close(from_child);
    from_child = -1;
    return;
  }
  if (seen_len + (size_t)n + 1 > seen_cap) {
    seen_cap = 2 * (seen_len + (size_t)n + 1);
    seen = realloc(seen, seen_cap);
    if (!seen) exit(3);
  }
  memcpy(seen + seen_len, buf, (size_t)n);
  seen_len += (size_t)n;
  seen[seen_len] = '\0';
  if (write(output_file, buf, (size_t)n) != n) perror("drive: output");
}

static int WaitFor(const char* text) {
  const long long end = NowMs() + kWaitMs;
  for (;;) {
    if (seen) {
      const char* at = strstr(seen + consumed, text);
      if (at) {
        consumed = (size_t)(at - seen) + strlen(text);
        return 1;
      }
    }
    const long long left = end - NowMs();
    if (left <= 0 || from_child < 0) return 0;
    Pump((int)(left < 100 ? left : 100));
  }
}

static void LetRun(int ms) {
  const long long end = NowMs() + ms;
  for (long long left = ms; left > 0; left = end - NowMs()) Pump((int)left);
}

static void Type(const char* text) {
  char buf[256];
  size_t n = 0;
  for (const char* c = text; *c && n < sizeof buf; ++c) {
    if (c[0] == '\\' && c[1] == 'r') {
      buf[n++] = '\r';
      ++c;
    } else {
      buf[n++] = *c;
    }
  }
  if (write(out_fd, buf, n) != (ssize_t)n) perror("drive: typing");
}

static void RunCommand(const char* command) {
  FILE* f = popen(command, "r");
  if (!f) {
    printf("run: cannot start %s\n", command);
    return;
  }
  char line[512];
  while (fgets(line, sizeof line, f)) printf("run: %s", line);
  pclose(f);
  fflush(stdout);
}

static int SignalNamed(const char* name) {
  if (name[0] >= '0' && name[0] <= '9') return atoi(name);
  if (strcmp(name, "TERM") == 0) return SIGTERM;
  if (strcmp(name, "HUP") == 0) return SIGHUP;
  if (strcmp(name, "INT") == 0) return SIGINT;
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: drive OUTPUT STEPS PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  output_file = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output_file < 0) {
    perror(argv[1]);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  int to_child[2], out[2];
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return 2;
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    dup2(to_child[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    signal(SIGPIPE, SIG_DFL);
    execvp(argv[3], argv + 3);
    fprintf(stderr, "drive: %s: %s\n", argv[3], strerror(errno));
    _exit(127);
  }
  close(to_child[0]);
  close(out[1]);
  out_fd = to_child[1];
  from_child = out[0];

  char* steps = strdup(argv[2]);
  int failed = 0;
  for (char* step = strtok(steps, ";"); step && !failed; step = strtok(NULL, ";")) {
    if (strcmp(step, "menu") == 0) {
      failed = !WaitFor("Choice:");
    } else if (strncmp(step, "wait=", 5) == 0) {
      failed = !WaitFor(step + 5);
    } else if (strncmp(step, "key=", 4) == 0) {
      Type(step + 4);
    } else if (strncmp(step, "sleep=", 6) == 0) {
      LetRun(atoi(step + 6));
    } else if (strncmp(step, "run=", 4) == 0) {
      RunCommand(step + 4);
    } else if (strncmp(step, "signal=", 7) == 0) {
      kill(pid, SignalNamed(step + 7));
    } else if (strcmp(step, "close") == 0) {
      close(out_fd);
      out_fd = -1;
    } else {
      fprintf(stderr, "drive: unknown step %s\n", step);
      failed = 1;
    }
    if (failed) printf("timeout: %s\n", step);
  }
  if (failed) kill(pid, SIGKILL);
  if (out_fd >= 0) close(out_fd);
  // The rest of the output, then the end of the program.
  const long long end = NowMs() + kWaitMs;
  while (from_child >= 0 && NowMs() < end) Pump(100);
  int status = 0;
  if (from_child >= 0) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) printf("exit %d\n", WEXITSTATUS(status));
  if (WIFSIGNALED(status)) printf("signal %d\n", WTERMSIG(status));
  return failed ? 1 : 0;
}
