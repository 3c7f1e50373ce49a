// SPDX-License-Identifier: MIT
// Reads a VCD capture of the board's signals into level words, one per
// moment at which a signal changed, in time order.
//
// Takes what simulators and analysers write: any $timescale from 1 s to
// 1 fs (1, 10 or 100 of a unit, with or without a space; "1ns/1fs" counts
// in its finer unit), variables in nested scopes identified by their full
// path, one-bit wires and vectors declared either way round ([7:0] and
// [0:7] both name each bit by its index), a bus split over several
// vectors or bits, reals and strings on variables the board does not use,
// the values x and z (a wire has no level until its first 0 or 1, and x or
// z later leave it at its last level), $dumpvars, $dumpoff, $dumpon,
// $dumpall and $comment anywhere. Changes at one time are handed over
// together, as an analyser samples them; a wire that changes twice at one
// time (the simulator writes zero-width pulses so) hands over the first
// state before the second.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lptcheck/capture_kinds.h"
#include "lptcheck/vcd_sink.h"
#include "lptcheck/vcd_tokens.h"
#include "lptcheck/wire_names.h"
#include "sim/timing.h"

namespace lptcheck {

// How the capture's times pin its edges.
struct TimeBase {
  bool exact = false;         // as a simulator writes them, whatever the file says
  double sample_rate_hz = 0;  // an analyser's rate; 0: the file's own comment, if any
};

struct VcdHeader {
  // One unit of the file's times, in femtoseconds (1 fs to 100 s). Times are
  // handed over as the file gives them, in this unit: the models count in
  // it (sim/timing.h).
  sim::Femtoseconds tick_fs = 0;
  // How well the times pin the edges, in units: 0 for exact times (a
  // simulator's), else the sample period of an analyser (the file's comment
  // "Acquisition ... at 24 MHz", or the rate given) rounded up to whole
  // units, at least one.
  sim::Ticks resolution = 0;
  // The wires found (bit per wire of wire_names.h) and what they make.
  std::uint16_t found = 0;
  CaptureWires wires;
  bool rs_is_dq = false;  // RS and DQ are one signal (the add-on's pin 14)
};

struct VcdProblem {
  bool unreadable = false;  // the input could not be read (not malformed)
  // The input ends in the middle of something (a cut download, `head -c`):
  // what came before its last time stamp has been handed over.
  bool cut = false;
  // A name the board needs has several candidates, or none: `what` says so
  // (no line of its own).
  bool names = false;
  std::uint64_t line = 0;
  std::string what;
};

// The header first, so that what takes the changes can be made for it;
// then the changes. Each step is true when its part was well formed, else
// *problem says where and what is wrong (the sink has had what came before).
class VcdReader {
 public:
  VcdReader(VcdTokens& tokens, const SignalNames& names, const TimeBase& time_base = {});
  ~VcdReader();

  bool ReadHeader(VcdProblem* problem);
  const VcdHeader& header() const;
  bool ReadBody(VcdSink& sink, VcdProblem* problem);

 private:
  class Reader;
  std::unique_ptr<Reader> reader_;
};

}  // namespace lptcheck
