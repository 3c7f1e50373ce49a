// SPDX-License-Identifier: MIT
// The bytes read from the console's stream that neither reader has taken
// yet, in arrival order. Both readers take from its front only (the key
// reader a key at a time, the number reader a line at a time), so neither
// swallows what belongs to the other.
//
// Taking from the front costs what is taken, not what is left: the front is
// an offset into the bytes, and the taken bytes are dropped only once they
// are at least half of them (and a few kilobytes), so each byte is moved at
// most once more. Neither reader reads further than it needs (a key
// sequence, a line of at most kMaxLineBytes), so the buffer stays a few
// kilobytes whatever the input's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/key_stream.h"
#include "console/stream_mode.h"

namespace console {

class InputBuffer {
 public:
  // mode tells whether the bytes that arrive were echoed.
  InputBuffer(KeyStream& stream, const StreamMode& mode);

  // Reads once from the stream (wait_ms as in KeyStream::Read) and appends
  // what came; true when bytes came. After the end of input it reads nothing
  // and gives false.
  bool Fill(int wait_ms);

  std::string_view bytes() const { return std::string_view(bytes_).substr(front_); }
  bool empty() const { return front_ == bytes_.size(); }
  bool ended() const { return ended_; }
  std::size_t unechoed() const { return unechoed_; }
  // How many times the front was taken: while it stays the same, the front
  // is the one a reader last looked at (an open key sequence is still open).
  std::uint64_t takes() const { return takes_; }

  void TakeFront(std::size_t n);
  // Puts text in place of the first n bytes, all of them unechoed (n <=
  // unechoed()). text counts as unechoed too: it is what the system's
  // editing would have made of them, not yet shown.
  void ReplaceUnechoedFront(std::size_t n, std::string_view text);
  // Everything in the buffer is on the screen now.
  void MarkAllEchoed() { unechoed_ = 0; }

 private:
  KeyStream& stream_;
  const StreamMode& mode_;
  // The bytes from front_ on are the buffer's; those before it are taken and
  // not yet dropped.
  std::string bytes_;
  std::size_t front_ = 0;
  // The first unechoed_ bytes were typed on a terminal that did not echo
  // them (key mode); unechoed_ <= bytes_.size(). They are always a prefix:
  // bytes that arrive behind echoed ones count as echoed, so what is left to
  // show is never out of order with what the screen has.
  std::size_t unechoed_ = 0;  // counted from front_
  // The stream reported its end. Final: the stream is never read again.
  bool ended_ = false;
  std::uint64_t takes_ = 0;
};

}  // namespace console
