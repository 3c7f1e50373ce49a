// SPDX-License-Identifier: MIT
// The simulator's waveform as it is written by default (and with
// LPTSIM_TRACE_BUS=off) read by Debian's sigrok-cli, the reader of PulseView
// too: its parallel decoder, clocked by the falling edge of E as the HD44780
// latches the bus, finds the bytes marquee writes at start: LCDInit's
// (docs/drivers.md: function set 0x38 three times, as the data sheet's
// initialisation of an 8-bit interface asks, display on 0x0C, entry mode
// 0x06, then LCDClear's 0x01), then the start text's characters. libsigrok
// 0.5 reads no vector, so a file with one (LPTSIM_TRACE_BUS=on) is for
// GTKWave.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/sim_run.h"
#include "tests/support/pipe_session.h"

namespace {

using e2e::kWait;
using testsupport::PipeSession;

class WaveformReaders : public e2e::SimulatedRun {
 protected:
  WaveformReaders() : SimulatedRun("waveform_readers_e2e") {}
};

// The bytes in "parallel-1: 38" lines, in order.
std::vector<int> DecodedBytes(const std::string& annotations) {
  std::vector<int> bytes;
  std::istringstream lines(annotations);
  for (std::string line; std::getline(lines, line);) {
    const std::string prefix = "parallel-1: ";
    if (line.rfind(prefix, 0) == 0)
      bytes.push_back(std::stoi(line.substr(prefix.size()), nullptr, 16));
  }
  return bytes;
}

TEST_F(WaveformReaders, SigrokCliDecodesTheDefaultWaveform) {
  if (std::system("command -v sigrok-cli >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "sigrok-cli is not installed (apt-get install sigrok-cli)";
  }
  for (const char* bus : {"", "LPTSIM_TRACE_BUS=off"}) {
    SCOPED_TRACE(*bus != '\0' ? bus : "default");
    const std::string trace =
        dir_.File(std::string("trace") + (*bus != '\0' ? "-off" : "") + ".vcd");
    std::vector<std::string> more = {"LPTSIM_VIEW=none", "LPTSIM_TRACE=" + trace};
    if (*bus != '\0') more.push_back(bus);
    PipeSession::Options run;
    run.env = SimEnvironment(more);
    PipeSession marquee(testsupport::BinaryPath("marquee"), run);
    marquee.CloseInput();  // the end of input quits at once, after the start-up
    const int ran = marquee.WaitExit(kWait);
    ASSERT_TRUE(WIFEXITED(ran) && WEXITSTATUS(ran) == 0) << marquee.Errors();

    PipeSession::Options o;
    o.args = {"sigrok-cli",
              "-I",
              "vcd",
              "-i",
              trace,
              "-P",
              "parallel:clk=E:d0=D0:d1=D1:d2=D2:d3=D3:d4=D4:d5=D5:d6=D6:d7=D7:clock_edge=falling",
              "-A",
              "parallel=items"};
    PipeSession sigrok("/usr/bin/env", o);
    sigrok.CloseInput();
    const int status = sigrok.WaitExit(kWait);
    // Debian 12's libsigrokdecode aborts as Python 3.11 shuts down after
    // any decoder has run, its output complete ("Fatal Python error:
    // bool_dealloc"); that ending is the reader's, not the file's.
    const bool finalizer_abort = WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT &&
                                 sigrok.Errors().find("bool_dealloc") != std::string::npos;
    ASSERT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 0) || finalizer_abort)
        << sigrok.Errors();
    const std::vector<int> bytes = DecodedBytes(sigrok.Output());
    const std::vector<int> init = {0x38, 0x38, 0x38, 0x0C, 0x06, 0x01};
    ASSERT_GE(bytes.size(), init.size()) << sigrok.Output() << sigrok.Errors();
    EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.begin() + 6), init) << sigrok.Output();
    std::string text;
    for (int b : bytes) text += static_cast<char>(b);
    EXPECT_NE(text.find("PC controlled LCD demonstration"), std::string::npos) << sigrok.Output();
  }
}

}  // namespace
