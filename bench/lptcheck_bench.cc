// SPDX-License-Identifier: MIT
// lptcheck's throughput and memory on large captures: VCDs of the board's
// wires, generated as they are written into a pipe to the real lptcheck
// binary (never on disk, but for the file row), each a correct capture that
// repeats one cycle, in two kinds:
//
//   DS1620-light  thermopanel-like: mostly LCD writes, a DS1620 read now and
//                 then. The simulator's style (one change a line) at 1 ns, so
//                 that every timing rule is decided: sixteen data writes, a
//                 DDRAM address instruction and a temperature read a cycle.
//   LCD-heavy     marquee scrolling as the simulator writes it: 1 us, the
//                 module's initialisation and a text, then a display shift
//                 every 14 ms or so, E high for 1 ms (an E pulse a step).
//
// For each: megabytes of VCD per second of real time and per CPU second of
// lptcheck with --quiet, the full text report and --json (both to
// /dev/null), its peak resident memory on a small and a large capture (the
// same peak means memory stays flat), cat of the same stream, and --quiet
// on a file beside the same bytes through the pipe. Each --quiet run's
// summary is compared with what the generator put in (the counts, the end,
// the LCD's lines): a wrong decode fails the benchmark.
//
//   lptcheck_bench [--mib N] [--file-mib N] [--rounds N] [--stream NAME]
//                  [--compare OTHER_LPTCHECK] [--write FILE]
//     --mib N       large capture of N MiB (default 1024)
//     --file-mib N  the file and pipe rows' capture (default 256)
//     --rounds N    --quiet runs of the large capture, best taken (default 3)
//     --stream      only the stream of that name
//     --write FILE  only writes --file-mib of the --stream to FILE (for a
//                   profiler or a look), prints how many cycles, and ends
//     --compare     also runs another lptcheck binary (an older build) on
//                   the same captures, alternating with this one round by
//                   round, so both figures come from one run on one machine
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace {

// One step of a cycle: after `dt` units, these change lines.
struct Step {
  std::uint64_t dt;
  std::string changes;
};

// The wires as the simulator declares them.
const char kDeclarations[] =
    "$scope module lpt $end\n"
    "$var wire 1 ! E $end\n$var wire 1 \" RS_DQ $end\n$var wire 1 # RST $end\n"
    "$var wire 1 $ CLK $end\n$var wire 1 % D0 $end\n$var wire 1 & D1 $end\n"
    "$var wire 1 ' D2 $end\n$var wire 1 ( D3 $end\n$var wire 1 ) D4 $end\n"
    "$var wire 1 * D5 $end\n$var wire 1 + D6 $end\n$var wire 1 , D7 $end\n"
    "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n0!\n0\"\n0#\n1$\n"
    "0%\n0&\n0'\n0(\n0)\n0*\n0+\n0,\n$end\n";

// What the LCD's memory and counts are after a capture, to check lptcheck's
// summary by: the controller's state as the generator drove it.
struct Expected {
  std::uint64_t instructions = 0;
  std::uint64_t characters = 0;
  std::uint64_t transactions = 0;
  std::string line1, line2;  // 16 columns each
  // The rules the capture cannot decide, as listed before the summary
  // (after their time).
  std::vector<std::string> not_checked;
};

class Stream {
 public:
  const char* name = "";
  std::uint64_t units_per_second = 0;  // of the timescale
  std::string header;                  // up to the first step
  std::vector<Step> prefix;            // once, before the cycles
  std::vector<Step> cycle;             // repeated
  std::function<Expected(std::uint64_t cycles)> expected;

  // Steps while the LCD is written: RS and the bus set, then an E pulse.
  class LcdWriter {
   public:
    LcdWriter(std::vector<Step>* steps, std::uint64_t setup, std::uint64_t rs_setup,
              std::uint64_t high)
        : steps_(steps), setup_(setup), rs_setup_(rs_setup), high_(high) {}
    // The same, going on from where `before` left the bus and RS.
    LcdWriter(std::vector<Step>* steps, std::uint64_t setup, std::uint64_t rs_setup,
              std::uint64_t high, const LcdWriter& before)
        : LcdWriter(steps, setup, rs_setup, high) {
      rs_ = before.rs_;
      data_ = before.data_;
    }
    // The bus first, RS `rs_setup` later when it changes, E `setup` after
    // the bus rises for `high`.
    void Write(bool rs, std::uint8_t byte, std::uint64_t wait_before) {
      std::string bus;
      for (int i = 0; i < 8; ++i) {
        if (((byte ^ data_) >> i) & 1) {
          bus += ((byte >> i) & 1) ? '1' : '0';
          bus += static_cast<char>('%' + i);
          bus += '\n';
        }
      }
      data_ = byte;
      std::string rs_change;
      if (rs != rs_) rs_change = rs ? "1\"\n" : "0\"\n";
      rs_ = rs;
      if (rs_setup_ == 0 || rs_change.empty()) {
        steps_->push_back({wait_before, rs_change + bus});
        steps_->push_back({setup_, "1!\n"});
      } else {
        steps_->push_back({wait_before, bus});
        steps_->push_back({rs_setup_, rs_change});
        steps_->push_back({setup_ - rs_setup_, "1!\n"});
      }
      steps_->push_back({high_, "0!\n"});
    }

   private:
    std::vector<Step>* steps_;
    std::uint64_t setup_, rs_setup_, high_;
    bool rs_ = false;
    std::uint8_t data_ = 0;
  };
};

// The DDRAM window of a two-line display shifted `shift` positions left.
std::string Window(const std::string& ddram_line, std::uint64_t shift) {
  std::string line(40, ' ');
  line.replace(0, ddram_line.size(), ddram_line);
  std::string out;
  for (std::uint64_t i = 0; i < 16; ++i) out += line[(shift + i) % 40];
  return out;
}

Stream Ds1620Light() {
  Stream s;
  s.name = "DS1620-light";
  s.units_per_second = 1000000000;
  s.header = std::string("$timescale 1 ns $end\n") + kDeclarations;
  // Every minimum met at 1 ns, then the 37 us each write executes. The
  // bus changes of a write are those from the byte before: the first cycle
  // starts from the power-up levels, the repeated one from the last cycle's.
  Stream::LcdWriter lcd(&s.prefix, 200, 0, 800);
  const std::string text = "Temp 23.5 TH=25.";
  for (std::vector<Step>* steps : {&s.prefix, &s.cycle}) {
    lcd = Stream::LcdWriter(steps, 200, 0, 800, lcd);
    for (char c : text) lcd.Write(true, static_cast<std::uint8_t>(c), 40000);
    lcd.Write(false, 0x80, 40000);
    // Read temperature: 0xAA, then the chip's 0x02F, each bit set while CLK
    // is low and sampled on its rising edge.
    steps->push_back({1000, "1#\n"});
    const std::uint32_t bits = 0xAA | (0x02F << 8);
    bool dq = false;  // RS_DQ: low after the address instruction
    for (int i = 0; i < 17; ++i) {
      std::string c = "0$\n";
      const bool bit = (bits >> i) & 1;
      if (bit != dq) c += bit ? "1\"\n" : "0\"\n";
      dq = bit;
      steps->push_back({1000, c});
      steps->push_back({1000, "1$\n"});
    }
    steps->push_back({500, "0#\n"});
    // RS low again, as the LCD writer last left it.
    steps->push_back({1000, dq ? "0\"\n" : ""});
  }
  s.expected = [text](std::uint64_t cycles) {
    // Power-up's one-line mode: the second row is not driven.
    // The capture starts after any conversion was started, and one wire
    // does not show who drives DQ.
    return Expected{cycles + 1,
                    16 * (cycles + 1),
                    cycles + 1,
                    text,
                    std::string(16, ' '),
                    {"temperature read after a finished conversion (tTC) (no conversion "
                     "started in the capture before the read; one may have been started before "
                     "it began)",
                     "DQ left to the DS1620 while it sends (one wire does not show who drives "
                     "it)"}};
  };
  return s;
}

Stream LcdHeavy() {
  Stream s;
  s.name = "LCD-heavy";
  s.units_per_second = 1000000;
  s.header = std::string(
                 "$date 2027-01-03 08:50:14 UTC $end\n"
                 "$version lptdemo simulated printer-port add-on $end\n"
                 "$comment pin levels on the printer-port connector; time from the "
                 "program's start $end\n"
                 "$timescale 1 us $end\n") +
             kDeclarations;
  // As the simulator writes marquee's start: the bus 2 ms before E rises,
  // RS 1 ms after the bus, E high 1 ms, 4 ms a write.
  Stream::LcdWriter lcd(&s.prefix, 2003, 1000, 1001);
  lcd.Write(false, 0x38, 260699);  // function set: 8-bit, two lines, three times
  lcd.Write(false, 0x38, 2002);
  lcd.Write(false, 0x38, 2002);
  lcd.Write(false, 0x0C, 1001);  // display on
  lcd.Write(false, 0x06, 1001);  // entry mode: increment
  lcd.Write(false, 0x01, 1001);  // clear
  const std::string text = "Hello world, scrolling along";
  std::uint64_t wait = 3002;  // clear executes for 1.52 ms
  for (char c : text) {
    lcd.Write(true, static_cast<std::uint8_t>(c), wait);
    wait = 1001;
  }
  // Shift display left, every step of the scroll; the first one here.
  lcd.Write(false, 0x18, 1001);
  // Then only E pulses on the same bus: 64 steps a cycle, each a few us off
  // 14 ms as the simulator's sleeps give them (a fixed pseudo-random
  // sequence).
  std::uint32_t seed = 12345;
  for (int i = 0; i < 64; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::uint64_t jitter = (seed >> 16) % 60;
    s.cycle.push_back({13000 + jitter, "1!\n"});
    s.cycle.push_back({1000 + (seed >> 8) % 3, "0!\n"});
  }
  s.expected = [text](std::uint64_t cycles) {
    const std::uint64_t shifts = 1 + 64 * cycles;
    return Expected{6 + shifts, text.size(), 0, Window(text, shifts), std::string(16, ' '), {}};
  };
  return s;
}

// The stream's bytes, block by block, whole cycles to a block; written
// straight into the block (the generator must outrun lptcheck).
class Generator {
 public:
  explicit Generator(const Stream& s) : s_(s) {
    for (const std::vector<Step>* steps : {&s.prefix, &s.cycle}) {
      for (const Step& step : *steps) longest_ = std::max(longest_, step.changes.size());
    }
  }

  // The next block (about 1 MiB) into *block; false once `bytes` are out.
  bool Next(std::uint64_t bytes, std::string* block) {
    block->clear();
    if (out_ >= bytes) return false;
    if (out_ == 0) {
      *block = s_.header;
      Append(s_.prefix, block);
    }
    while (block->size() < (1u << 20)) {
      Append(s_.cycle, block);
      ++cycles_;
    }
    out_ += block->size();
    return true;
  }
  std::uint64_t cycles() const { return cycles_; }
  std::uint64_t end() const { return last_; }  // the last time stamp

 private:
  void Append(const std::vector<Step>& steps, std::string* out) {
    const std::size_t at = out->size();
    out->resize(at + steps.size() * (longest_ + 24));
    char* p = out->data() + at;
    for (const Step& step : steps) {
      t_ += step.dt;
      if (step.changes.empty()) continue;
      *p++ = '#';
      p = std::to_chars(p, p + 21, t_).ptr;
      *p++ = '\n';
      std::memcpy(p, step.changes.data(), step.changes.size());
      p += step.changes.size();
      last_ = t_;
    }
    out->resize(static_cast<std::size_t>(p - out->data()));
  }
  const Stream& s_;
  std::size_t longest_ = 0;
  std::uint64_t t_ = 0;
  std::uint64_t last_ = 0;
  std::uint64_t out_ = 0;
  std::uint64_t cycles_ = 0;
};

struct Result {
  double wall_s = 0;
  double cpu_s = 0;
  double peak_mib = 0;
  std::uint64_t bytes = 0;
  std::string output;  // when kept: what the program printed
  int status = -1;
  std::uint64_t cycles = 0;  // of the generated stream
  std::uint64_t end = 0;     // its last time
  double MbPerCpuS() const { return bytes / 1e6 / cpu_s; }
};

// `program` with `args` on `bytes` of `stream` through a pipe, or on
// `file` when one is given (then `bytes` is its size); what it prints is
// kept when `keep_output`, else it goes to /dev/null.
Result RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const Stream& stream, std::uint64_t bytes, bool keep_output,
                  const std::string& file = "") {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    if (file.empty()) {
      dup2(in[0], 0);
    } else {
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
    }
    if (keep_output) {
      dup2(out[1], 1);
    } else {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
    }
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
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

  Result r;
  const auto start = std::chrono::steady_clock::now();
  if (file.empty()) {
    Generator gen(stream);
    std::string block;
    while (gen.Next(bytes, &block)) {
      std::size_t done = 0;
      while (done < block.size()) {
        const ssize_t n = write(in[1], block.data() + done, block.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
      }
      r.bytes += block.size();
    }
    r.cycles = gen.cycles();
    r.end = gen.end();
  } else {
    r.bytes = bytes;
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

// The --quiet output of a clean capture: the summary alone, compared with
// what the generator put in. "" when right, else what is wrong.
std::string WrongSummary(const Stream& s, const Result& r, std::uint64_t cycles,
                         std::uint64_t end) {
  if (r.status != 0) return "status " + std::to_string(r.status);
  const Expected e = s.expected(cycles);
  const std::string rest =
      " s captured; " + std::to_string(e.instructions) + " LCD instructions, " +
      std::to_string(e.characters) + " characters, " + std::to_string(e.transactions) +
      " DS1620 transactions; 0 violations; " + std::to_string(e.not_checked.size()) +
      " rules not checked; HD44780 timing for VCC 2.7-4.5 V, exact times\nLCD line 1: \"" +
      e.line1 + "\"\nLCD line 2: \"" + e.line2 + "\"\n";
  // The rules not checked first, each on a line of its own after its time.
  std::size_t from = 0;
  for (const std::string& rule : e.not_checked) {
    const std::size_t at = r.output.find(" s  not checked: ", from);
    const std::size_t eol = r.output.find('\n', from);
    if (at == std::string::npos || eol == std::string::npos || at > eol ||
        r.output.substr(at + 17, eol - at - 17) != rule) {
      return "expected \"not checked: " + rule + "\"";
    }
    from = eol + 1;
  }
  const std::string kStart = "summary: ";
  const std::size_t at = r.output.find(" s captured; ", from);
  if (r.output.compare(from, kStart.size(), kStart) != 0 || at == std::string::npos ||
      r.output.substr(at) != rest) {
    return "expected \"summary: ..." + rest + "\"";
  }
  const double seconds = std::strtod(r.output.c_str() + from + kStart.size(), nullptr);
  const double want = static_cast<double>(end) / static_cast<double>(s.units_per_second);
  if (std::fabs(seconds - want) > 1e-9 * want) return "the end is not at " + std::to_string(want);
  return "";
}

void Line(const char* stream, const char* who, const char* what, const Result& r) {
  const double mb = r.bytes / 1e6;
  std::printf(
      "%s %s %s: %.0f MB of VCD in %.2f s = %.0f MB/s (CPU %.2f s, %.0f MB per CPU s), "
      "peak memory %.1f MiB\n",
      who, stream, what, mb, r.wall_s, mb / r.wall_s, r.cpu_s, mb / r.cpu_s, r.peak_mib);
}

struct Settings {
  std::uint64_t mib = 1024;
  std::uint64_t file_mib = 256;
  int rounds = 3;
  std::string only;
  std::string other;
  std::string write;
};

// A --quiet run whose summary must be right: false (and why on stderr) if not.
bool Checked(const Stream& s, const std::string& who, const Result& r) {
  const std::string wrong = WrongSummary(s, r, r.cycles, r.end);
  if (wrong.empty()) return true;
  std::fprintf(stderr, "lptcheck_bench: %s on the %s capture: %s; it printed:\n%s", who.c_str(),
               s.name, wrong.c_str(), r.output.c_str());
  return false;
}

// `bytes` of the stream into the file at `path`.
bool WriteFile(const Stream& s, const std::string& path, std::uint64_t bytes,
               std::uint64_t* written, std::uint64_t* cycles, std::uint64_t* end) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  Generator gen(s);
  std::string block;
  *written = 0;
  while (gen.Next(bytes, &block)) {
    std::fwrite(block.data(), 1, block.size(), f);
    *written += block.size();
  }
  *cycles = gen.cycles();
  *end = gen.end();
  if (std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::remove(path.c_str());
    return false;
  }
  return true;
}

bool Bench(const Stream& s, const Settings& set, const std::string& lptcheck) {
  const std::uint64_t small = 64 << 20, large = std::max<std::uint64_t>(set.mib, 64) << 20;
  const std::vector<std::string> quiet = {"--quiet", "-"};
  const Result a = RunProgram(lptcheck, quiet, s, small, true);
  if (!Checked(s, "lptcheck", a)) return false;
  Line(s.name, "lptcheck", "--quiet, small capture", a);

  // Rounds of --quiet on the large capture, the other binary's alternating
  // with this one's: a load that comes and goes falls on both; the best
  // round of each is the one least disturbed.
  Result best, best_other;
  for (int round = 1; round <= set.rounds; ++round) {
    if (!set.other.empty()) {
      const Result o = RunProgram(set.other, quiet, s, large, true);
      if (!Checked(s, set.other, o)) return false;
      if (o.MbPerCpuS() > best_other.MbPerCpuS() || round == 1) best_other = o;
    }
    const Result n = RunProgram(lptcheck, quiet, s, large, true);
    if (!Checked(s, "lptcheck", n)) return false;
    if (n.MbPerCpuS() > best.MbPerCpuS() || round == 1) best = n;
  }
  Line(s.name, "lptcheck", "--quiet, large capture", best);
  for (const char* report : {"text", "json"}) {
    const std::vector<std::string> args =
        report[0] == 't' ? std::vector<std::string>{"-"} : std::vector<std::string>{"--json", "-"};
    const Result r = RunProgram(lptcheck, args, s, large, false);
    if (r.status != 0) {
      std::fprintf(stderr, "lptcheck_bench: the %s report ended with status %d\n", report,
                   r.status);
      return false;
    }
    Line(s.name, "lptcheck",
         report[0] == 't' ? "full text, large capture" : "--json, large capture", r);
    std::printf("lptcheck %s %s report / --quiet, CPU: %.2f\n", s.name, report,
                r.cpu_s / r.bytes * best.bytes / best.cpu_s);
  }
  // What reading the pipe alone costs: cat of the same stream.
  Line(s.name, "cat", "of the same large capture", RunProgram("/bin/cat", {}, s, large, false));
  std::printf("lptcheck %s memory: peak %.1f MiB at %llu MiB, %.1f MiB at %llu MiB of VCD\n",
              s.name, a.peak_mib, static_cast<unsigned long long>(small >> 20), best.peak_mib,
              static_cast<unsigned long long>(large >> 20));
  if (!set.other.empty()) {
    Line(s.name, "other", "--quiet, large capture", best_other);
    for (const char* report : {"text", "json"}) {
      const std::vector<std::string> args = report[0] == 't'
                                                ? std::vector<std::string>{"-"}
                                                : std::vector<std::string>{"--json", "-"};
      const Result r = RunProgram(set.other, args, s, large, false);
      Line(s.name, "other", report[0] == 't' ? "full text, large capture" : "--json, large capture",
           r);
    }
    std::printf(
        "lptcheck %s --quiet, large capture, best of %d: other binary %.0f, this binary "
        "%.0f MB per CPU s\n",
        s.name, set.rounds, best_other.MbPerCpuS(), best.MbPerCpuS());
  }

  // The same bytes from a file and through the pipe, alternating.
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                           "/lptcheck_bench_" + std::to_string(getpid()) + ".vcd";
  const std::uint64_t file_bytes = std::max<std::uint64_t>(set.file_mib, 1) << 20;
  std::uint64_t written = 0, cycles = 0, end = 0;
  if (!WriteFile(s, path, file_bytes, &written, &cycles, &end)) return false;
  Result file, piped;
  bool ok = true;
  for (int round = 1; round <= 2 && ok; ++round) {
    Result f = RunProgram(lptcheck, {"--quiet", path}, s, written, true, path);
    f.cycles = cycles;
    f.end = end;
    const Result p = RunProgram(lptcheck, quiet, s, written, true);
    ok = Checked(s, "lptcheck (file)", f) && Checked(s, "lptcheck", p);
    if (round == 1 || f.MbPerCpuS() > file.MbPerCpuS()) file = f;
    if (round == 1 || p.MbPerCpuS() > piped.MbPerCpuS()) piped = p;
  }
  std::remove(path.c_str());
  if (!ok) return false;
  Line(s.name, "lptcheck", "--quiet, from a file", file);
  Line(s.name, "lptcheck", "--quiet, the same through a pipe", piped);
  std::printf("lptcheck %s pipe / file, CPU: %.2f\n", s.name,
              piped.cpu_s / piped.bytes * file.bytes / file.cpu_s);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings set;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--mib") {
      set.mib = std::strtoull(value, nullptr, 10);
    } else if (option == "--file-mib") {
      set.file_mib = std::strtoull(value, nullptr, 10);
    } else if (option == "--rounds") {
      set.rounds = std::max(1, std::atoi(value));
    } else if (option == "--stream") {
      set.only = value;
    } else if (option == "--write") {
      set.write = value;
    } else if (option == "--compare") {
      set.other = value;
    } else {
      std::fprintf(stderr, "lptcheck_bench: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  signal(SIGPIPE, SIG_IGN);
  const std::string lptcheck = testsupport::BinaryPath("lptcheck");
  for (const Stream& s : {Ds1620Light(), LcdHeavy()}) {
    if (!set.only.empty() && set.only != s.name) continue;
    if (!set.write.empty()) {
      std::uint64_t written = 0, cycles = 0, end = 0;
      if (!WriteFile(s, set.write, std::max<std::uint64_t>(set.file_mib, 1) << 20, &written,
                     &cycles, &end)) {
        return 1;
      }
      std::printf("%s: %llu bytes, %llu cycles after the first, last time %llu\n", s.name,
                  static_cast<unsigned long long>(written), static_cast<unsigned long long>(cycles),
                  static_cast<unsigned long long>(end));
      return 0;
    }
    if (!Bench(s, set, lptcheck)) return 1;
  }
  return 0;
}
