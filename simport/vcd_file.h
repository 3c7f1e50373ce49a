// SPDX-License-Identifier: MIT
// The waveform's file (LPTSIM_TRACE): the sink a board's VCD trace writes
// to. The file is opened by files/output_file.h (a regular file or a new one, never
// through a link) and truncated. What goes wrong is said once, for standard
// error: that the file could not be opened (the run has no waveform), or the
// first write that failed (the waveform stops there).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/vcd_trace.h"

namespace simport {

class VcdFile : public sim::TraceSink {
 public:
  explicit VcdFile(std::string path);
  ~VcdFile() override;
  VcdFile(const VcdFile&) = delete;
  VcdFile& operator=(const VcdFile&) = delete;

  bool Write(std::string_view bytes) override;
  std::vector<std::string> TakeMessages() override;

 private:
  std::string path_;
  int fd_ = -1;
  std::vector<std::string> messages_;
};

}  // namespace simport
