// SPDX-License-Identifier: MIT
// lptcheck's throughput and memory on a large capture: a VCD of the board's
// wires, generated as it is written into a pipe to the real lptcheck binary
// (never on disk), in the simulator's style (one change a line) at 1 ns, so
// that every timing rule is decided. The capture repeats a correct cycle:
// sixteen LCD data writes, a DDRAM address instruction and a DS1620
// temperature read. Printed: megabytes of VCD per second of real time and
// per CPU second of lptcheck, and its peak resident memory, for a small and
// a large capture (the same peak means memory stays flat), with --quiet and
// with the full event output (to /dev/null).
//
//   lptcheck_bench [--mib N] [--compare OTHER_LPTCHECK]
//     --mib N      large capture of N MiB (default 1024)
//     --compare    also runs another lptcheck binary (an older build) on the
//                  same large capture with --quiet, alternating with this
//                  one, so both figures come from one run on one machine
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace {

// One step of the cycle: after `dt` ns, these change lines.
struct Step {
  std::uint64_t dt;
  std::string changes;
};

const char kHeader[] =
    "$timescale 1 ns $end\n$scope module lpt $end\n"
    "$var wire 1 ! E $end\n$var wire 1 \" RS_DQ $end\n$var wire 1 # RST $end\n"
    "$var wire 1 $ CLK $end\n$var wire 1 % D0 $end\n$var wire 1 & D1 $end\n"
    "$var wire 1 ' D2 $end\n$var wire 1 ( D3 $end\n$var wire 1 ) D4 $end\n"
    "$var wire 1 * D5 $end\n$var wire 1 + D6 $end\n$var wire 1 , D7 $end\n"
    "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n0!\n0\"\n0#\n1$\n"
    "0%\n0&\n0'\n0(\n0)\n0*\n0+\n0,\n$end\n";

class Cycle {
 public:
  Cycle() {
    const std::string text = "Temp 23.5 TH=25.";
    for (char c : text) Lcd(true, static_cast<std::uint8_t>(c));
    Lcd(false, 0x80);
    // Read temperature: 0xAA, then the chip's 0x02F, each bit set while CLK
    // is low and sampled on its rising edge.
    Change(1000, "1#\n");
    const std::uint32_t bits = 0xAA | (0x02F << 8);
    for (int i = 0; i < 17; ++i) {
      std::string c = "0$\n";
      const bool bit = (bits >> i) & 1;
      if (bit != dq_) c += bit ? "1\"\n" : "0\"\n";
      dq_ = bit;
      Change(1000, c);
      Change(1000, "1$\n");
    }
    Change(500, "0#\n");
    Change(1000, dq_ ? "0\"\n" : "");
    dq_ = false;
    rs_ = false;
  }
  const std::vector<Step>& steps() const { return steps_; }

 private:
  void Change(std::uint64_t dt, std::string c) { steps_.push_back({dt, std::move(c)}); }
  // A write cycle with every minimum met, then the 37 us it executes.
  void Lcd(bool rs, std::uint8_t byte) {
    std::string c;
    if (rs != rs_) c += rs ? "1\"\n" : "0\"\n";
    for (int i = 0; i < 8; ++i) {
      if (((byte ^ data_) >> i) & 1) {
        c += ((byte >> i) & 1) ? '1' : '0';
        c += static_cast<char>('%' + i);
        c += '\n';
      }
    }
    rs_ = rs;
    data_ = byte;
    Change(40000, c);
    Change(200, "1!\n");
    Change(800, "0!\n");
  }
  std::vector<Step> steps_;
  bool rs_ = false;
  bool dq_ = false;
  std::uint8_t data_ = 0;
};

void AppendTime(std::string* out, std::uint64_t t) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + t % 10);
    t /= 10;
  } while (t != 0);
  out->push_back('#');
  while (n > 0) out->push_back(digits[--n]);
  out->push_back('\n');
}

struct Result {
  double wall_s = 0;
  double cpu_s = 0;
  double peak_mib = 0;
  std::uint64_t bytes = 0;
  std::string output;  // with --quiet: what lptcheck printed
  int status = -1;
};

// `program` with `args` on a generated capture of `bytes` through a pipe;
// what it prints is kept when `keep_output`, else it goes to /dev/null.
Result RunProgram(const std::string& program, const std::vector<std::string>& args,
                  std::uint64_t bytes, bool keep_output) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    if (keep_output) {
      dup2(out[1], 1);
    } else {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
    }
    close(in[1]);
    close(out[0]);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    std::perror(program.c_str());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  fcntl(in[1], F_SETPIPE_SZ, 1 << 20);

  const Cycle cycle;
  std::string block = kHeader;
  std::uint64_t t = 0;
  Result r;
  const auto start = std::chrono::steady_clock::now();
  while (r.bytes < bytes) {
    while (block.size() < (1u << 20)) {
      for (const Step& s : cycle.steps()) {
        t += s.dt;
        if (s.changes.empty()) continue;
        AppendTime(&block, t);
        block += s.changes;
      }
    }
    std::size_t done = 0;
    while (done < block.size()) {
      const ssize_t n = write(in[1], block.data() + done, block.size() - done);
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    r.bytes += block.size();
    block.clear();
  }
  close(in[1]);
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    r.output.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  r.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.cpu_s = use.ru_utime.tv_sec + use.ru_utime.tv_usec / 1e6 + use.ru_stime.tv_sec +
            use.ru_stime.tv_usec / 1e6;
  r.peak_mib = use.ru_maxrss / 1024.0;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

Result Run(const std::string& lptcheck, std::uint64_t bytes, bool quiet) {
  return quiet ? RunProgram(lptcheck, {"--quiet", "-"}, bytes, true)
               : RunProgram(lptcheck, {"-"}, bytes, false);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t mib = 1024;
  std::string other;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--mib") == 0) mib = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--compare") == 0) other = argv[i + 1];
  }
  signal(SIGPIPE, SIG_IGN);
  const std::string lptcheck = testsupport::BinaryPath("lptcheck");
  const std::uint64_t small = 64, large = mib < 64 ? 64 : mib;
  const Result a = Run(lptcheck, small << 20, true);
  const Result b = Run(lptcheck, large << 20, true);
  const Result c = Run(lptcheck, large << 20, false);
  for (const Result* r : {&a, &b}) {
    if (r->status != 0 || r->output.find(" 0 violations;") == std::string::npos) {
      std::fprintf(stderr,
                   "lptcheck_bench: the generated capture did not check clean (status %d):\n%s",
                   r->status, r->output.c_str());
      return 1;
    }
  }
  auto line = [](const char* what, const Result& r, const char* who = "lptcheck") {
    const double mb = r.bytes / 1e6;
    std::printf(
        "%s %s: %.0f MB of VCD in %.2f s = %.0f MB/s (CPU %.2f s, %.0f MB per CPU s), "
        "peak memory %.1f MiB\n",
        who, what, mb, r.wall_s, mb / r.wall_s, r.cpu_s, mb / r.cpu_s, r.peak_mib);
  };
  line("--quiet, small capture", a);
  line("--quiet, large capture", b);
  line("full output, large capture", c);
  line("--json, large capture", RunProgram(lptcheck, {"--json", "-"}, large << 20, false));
  // What reading the pipe alone costs: cat of the same stream.
  line("of the same large capture", RunProgram("/bin/cat", {}, large << 20, false), "cat");
  std::printf("lptcheck memory: peak %.1f MiB at %llu MiB, %.1f MiB at %llu MiB of VCD\n",
              a.peak_mib, static_cast<unsigned long long>(small), b.peak_mib,
              static_cast<unsigned long long>(large));
  if (!other.empty()) {
    // Old, new, old, new, ...: a load that comes and goes falls on both;
    // the best round of each is the one least disturbed.
    double best_other = 0, best_this = 0;
    for (int round = 1; round <= 5; ++round) {
      const Result o = Run(other, large << 20, true);
      const Result n = Run(lptcheck, large << 20, true);
      if (o.status != 0) {
        std::fprintf(stderr, "lptcheck_bench: %s ended with status %d\n", other.c_str(), o.status);
        return 1;
      }
      std::printf("round %d: ", round);
      line("--quiet, large capture, other binary", o);
      std::printf("round %d: ", round);
      line("--quiet, large capture, this binary", n);
      best_other = std::max(best_other, o.bytes / 1e6 / o.cpu_s);
      best_this = std::max(best_this, n.bytes / 1e6 / n.cpu_s);
    }
    std::printf(
        "--quiet, large capture, best of 5: other binary %.0f, this binary %.0f MB per CPU s\n",
        best_other, best_this);
  }
  return 0;
}
