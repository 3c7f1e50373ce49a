// SPDX-License-Identifier: MIT
// The console's one input buffer.
#include "console/input_buffer.h"

#include <algorithm>

#include "console/console_output.h"

namespace console {
namespace {

constexpr std::size_t kReadChunk = 4096;
// Taken bytes are dropped once there are this many and they are at least
// half of all.
constexpr std::size_t kDropTakenAt = 4096;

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
  const std::size_t before = bytes_.size() - front_;
  bytes_.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(got));
  if (mode_.ReadsUnechoed() && unechoed_ == before) unechoed_ = bytes_.size() - front_;
  return true;
}

void InputBuffer::TakeFront(std::size_t n) {
  front_ += n;
  unechoed_ -= std::min(n, unechoed_);
  ++takes_;
  if (front_ == bytes_.size()) {
    bytes_.clear();
    front_ = 0;
  } else if (front_ >= kDropTakenAt && front_ >= bytes_.size() - front_) {
    bytes_.erase(0, front_);
    front_ = 0;
  }
}

void InputBuffer::ReplaceUnechoedFront(std::size_t n, std::string_view text) {
  bytes_.replace(front_, n, text);
  unechoed_ = unechoed_ - n + text.size();
}

}  // namespace console
