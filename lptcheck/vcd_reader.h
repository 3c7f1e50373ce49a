// SPDX-License-Identifier: MIT
// Reads a VCD capture of the board's signals into level words, one per
// moment at which a signal changed, in time order.
//
// Takes what GTKWave, sigrok-cli and PulseView write: any $timescale from
// 1 s to 1 ps (1, 10 or 100 of a unit), variables in any scope, one-bit
// wires and vectors (the bus D[7:0]; `b1010 id`), the values x and z
// (which leave a wire at its last level), $dumpvars, $dumpoff, $dumpon,
// $dumpall and $comment anywhere. Changes at one time are handed over
// together, as an analyser samples them; a wire that changes twice at one
// time (the simulator writes zero-width pulses so) hands over the first
// state before the second.
#pragma once

#include <cstdint>
#include <string>

#include "lptcheck/signals.h"
#include "lptcheck/vcd_tokens.h"
#include "sim/timing.h"

namespace lptcheck {

struct VcdHeader {
  sim::Picoseconds timescale = 0;
  // How well the times pin the edges: the timescale, or the sample period
  // an analyser's comment gives ("Acquisition ... at 24 MHz") when coarser.
  sim::Picoseconds resolution = 0;
};

class VcdSink {
 public:
  virtual ~VcdSink() = default;
  virtual void OnHeader(const VcdHeader& header) = 0;
  // The wires' levels from t on (bit i = wire i of signals.h); the first
  // call gives the levels at the start of the capture.
  virtual void OnLevels(std::uint16_t levels, sim::Picoseconds t) = 0;
  // The capture ends at t (its last time).
  virtual void OnEnd(sim::Picoseconds t) = 0;
};

struct VcdProblem {
  bool unreadable = false;  // the input could not be read (not malformed)
  std::uint64_t line = 0;
  std::string what;
};

// Reads the whole input; true when it was well formed to its end, else
// *problem says where and what is wrong (the sink has had what came before).
bool ReadVcd(VcdTokens& tokens, const SignalNames& names, VcdSink& sink, VcdProblem* problem);

}  // namespace lptcheck
