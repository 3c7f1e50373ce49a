// SPDX-License-Identifier: MIT
// A waveform sink that keeps what it is given in memory: the board's and the
// VCD writer's tests read the waveform from it as a program's user would read
// the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/vcd_trace.h"

namespace testsupport {

class KeptTrace : public sim::TraceSink {
 public:
  bool Write(std::string_view bytes) override {
    bytes_ += bytes;
    return true;
  }
  std::vector<std::string> TakeMessages() override { return {}; }

  // Everything written out so far.
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace testsupport
