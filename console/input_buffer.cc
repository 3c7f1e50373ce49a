// The console's one input buffer.
#include "console/input_buffer.h"

#include <algorithm>

#include "console/console_output.h"

namespace console {
namespace {

constexpr std::size_t kReadChunk = 4096;

}  // namespace

InputBuffer::InputBuffer(KeyStream& stream, const StreamMode& mode)
    : stream_(stream), mode_(mode) {}

bool InputBuffer::Fill(int wait_ms) {
  if (ended_) return false;
  // Whatever the program printed must be out before it looks for a key,
  // also when standard output is a pipe (a program that only polls between
  // its work would otherwise show nothing until the buffer fills).
  FlushOutput();
  unsigned char chunk[kReadChunk];
  const long got = stream_.Read(chunk, sizeof chunk, wait_ms);
  if (got < 0) {
    ended_ = true;
    return false;
  }
  if (got == 0) return false;
  const std::size_t before = bytes_.size();
  bytes_.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(got));
  if (mode_.ReadsUnechoed() && unechoed_ == before) unechoed_ = bytes_.size();
  return true;
}

void InputBuffer::TakeFront(std::size_t n) {
  bytes_.erase(0, n);
  unechoed_ -= std::min(n, unechoed_);
  ++takes_;
}

void InputBuffer::ReplaceUnechoedFront(std::size_t n, std::string_view text) {
  bytes_.replace(0, n, text);
  unechoed_ = unechoed_ - n + text.size();
}

}  // namespace console
