// SPDX-License-Identifier: MIT
// sigrok-cli run on a capture with this tree's protocol decoders, and the
// simulated board's waveform of a program run.
#pragma once

#include <string>
#include <vector>

namespace sigrok_test {

struct Decoded {
  bool ran = false;                // sigrok-cli ended with its output complete
  std::vector<std::string> lines;  // the annotations, without "decoder-1: "
  std::string errors;
};

// The full path of sigrok-cli; "" when it is not installed.
std::string SigrokCli();

// sigrok-cli -I `input` -i `vcd` -P `decoder` -A `annotations`, the
// decoders taken from the source tree; `input` may carry the VCD reader's
// options ("vcd:downsample=1000").
Decoded RunDecoder(const std::string& vcd, const std::string& decoder,
                   const std::string& annotations, const std::string& input = "vcd");

// Runs `program` (build/bin) with `args` on the simulated board, standard
// input at its end, and returns the waveform it left in `trace`; `env` adds
// settings (LPTSIM_TEMP=...).
bool SimulatedWaveform(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& trace,
                       std::string* errors);

}  // namespace sigrok_test
