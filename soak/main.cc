// SPDX-License-Identifier: MIT
// Random-key soak: drives a program of the build on the simulated add-on
// through a pseudo-terminal with random keys for a given time, as an
// impatient person would: menu keys, digits, set-points and rates with
// Enter, texts, escape sequences, Backspace, bursts of keys. Then checks:
//   - no crash: the program is alive all along and ends with status 0 after
//     the key 0;
//   - no hang, no key lost: after every action the menu comes back as often
//     as the keys typed ask for it ("Choice: " once per key code), within a
//     generous timeout;
//   - the program answered as it must where the answer is known here: a
//     set-point out of range or not a number is refused, a good one is
//     stored in the DS1620 (checked in the final snapshot);
//   - no protocol violation in the simulator's LPTSIM_DUMP snapshot;
//   - resident memory flat: VmRSS sampled every second must not grow by more
//     than a small allowance between the end of the warm-up and the end.
//
//   soak --program NAME [--seconds N] [--seed S] [--cols C]
//        [--rss-allowance-kb K] [--binary PATH] [--verbose]
//
// NAME is a program with a key script (soak/NAME_keys.cc, which registers
// it; the build adds one for each program it lists in LPTDEMO_PROGRAMS):
// the keys its menu and prompts take, and what its last snapshot must hold.
//
// Key codes: the program reads a function or cursor key as two codes (0,
// then the PC scan code) and redraws the menu after each; a sequence it does
// not know gives none. The sequences typed here, and the codes they give,
// are those listed in console/key_decoder.h. Keys that would end the program
// (0, Ctrl-C, Ctrl-\, Ctrl-Z, Ctrl-D in line mode) or stop the terminal's
// output (Ctrl-S) are never typed by chance.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "soak/key_script.h"
#include "soak/session.h"
#include "tests/support/pty_session.h"

namespace {

[[noreturn]] void Usage() {
  std::string programs;
  for (const std::string& name : soak::ScriptedPrograms()) {
    programs += (programs.empty() ? "" : "|") + name;
  }
  std::fprintf(stderr,
               "usage: soak --program %s [--seconds N] [--seed S] [--cols C]\n"
               "            [--rss-allowance-kb K] [--binary PATH] [--verbose]\n",
               programs.c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  soak::Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (a == "--program") {
      o.program = value();
    } else if (a == "--seconds") {
      o.seconds = std::atof(value().c_str());
    } else if (a == "--seed") {
      o.seed = std::strtoull(value().c_str(), nullptr, 10);
      o.seed_given = true;
    } else if (a == "--cols") {
      o.cols = std::atoi(value().c_str());
    } else if (a == "--rss-allowance-kb") {
      o.rss_allowance_kb = std::atol(value().c_str());
    } else if (a == "--binary") {
      o.binary = value();
    } else if (a == "--verbose") {
      o.verbose = true;
    } else {
      Usage();
    }
  }
  std::unique_ptr<soak::KeyScript> script = soak::MakeKeyScript(o.program);
  if (script == nullptr) Usage();
  if (o.binary.empty()) o.binary = testsupport::BinaryPath(o.program);
  if (!o.seed_given) o.seed = std::random_device{}();
  signal(SIGPIPE, SIG_IGN);
  soak::Session session(o, std::move(script));
  return session.Run();
}
