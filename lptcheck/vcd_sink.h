// SPDX-License-Identifier: MIT
// What takes a capture's level words: the decoder, or a test's recorder.
#pragma once

#include <cstdint>

#include "sim/timing.h"

namespace lptcheck {

class VcdSink {
 public:
  virtual ~VcdSink() = default;
  // The wires' levels from t on (bit i = wire i of wire_names.h) and which
  // of them have had a level (a 0 or a 1) yet; the first call gives the
  // levels at the start of the capture. t is in units of the timescale.
  virtual void OnLevels(std::uint16_t levels, std::uint16_t known, sim::Ticks t) = 0;
  // The capture ends at t (its last time).
  virtual void OnEnd(sim::Ticks t) = 0;
};

}  // namespace lptcheck
