// SPDX-License-Identifier: MIT
// Bytes handed over the way a pipe does: in pieces of varying size, never
// more than asked, the sizes taken in turn from a list (a size of 0 is read
// as 1). For lptcheck's streamed reader, whose words must survive every
// refill whatever the piece boundaries cut.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "lptcheck/vcd_tokens.h"

namespace testsupport {

class ChunkedSource : public lptcheck::ByteSource {
 public:
  ChunkedSource(std::string_view bytes, std::vector<std::size_t> sizes)
      : bytes_(bytes), sizes_(std::move(sizes)) {
    if (sizes_.empty()) sizes_.push_back(1);
  }

  long Read(char* into, std::size_t room) override {
    if (done_ == bytes_.size()) return 0;
    const std::size_t want = std::max<std::size_t>(1, sizes_[next_++ % sizes_.size()]);
    const std::size_t n = std::min({want, room, bytes_.size() - done_});
    std::memcpy(into, bytes_.data() + done_, n);
    done_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string_view bytes_;
  std::vector<std::size_t> sizes_;
  std::size_t next_ = 0;
  std::size_t done_ = 0;
};

}  // namespace testsupport
