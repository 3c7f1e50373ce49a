// SPDX-License-Identifier: MIT
#include "lptcheck/vcd_tokens.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lptcheck {
namespace {

// Reads are of a block once the input shows it is large; the first is of
// kFirstBlock, so that a small input (a test's, a fuzz input) takes a small
// buffer.
constexpr std::size_t kBlock = 1 << 20;
constexpr std::size_t kFirstBlock = 64 << 10;
// A word longer than this is no VCD any tool writes; refusing it keeps the
// memory bounded.
constexpr std::size_t kMaxWord = 16 << 20;

using vcd_detail::IsSpace;

}  // namespace

long FdSource::Read(char* into, std::size_t room) {
  for (;;) {
    const ssize_t n = read(fd_, into, room);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

VcdTokens::VcdTokens(ByteSource* source)
    : source_(source),
      storage_(new char[kFirstBlock]),
      capacity_(kFirstBlock),
      block_(kFirstBlock) {
  data_ = storage_.get();
}

VcdTokens::VcdTokens(int fd)
    : fd_source_(fd),
      source_(&fd_source_),
      storage_(new char[kFirstBlock]),
      capacity_(kFirstBlock),
      block_(kFirstBlock) {
  data_ = storage_.get();
  // A pipe holds 64 KiB unless told: a block's room lets a writer get a
  // block ahead, so that each read takes a block, not a wake-up's worth
  // (the kernel's limit for the pipe may refuse it; then it stays as it is).
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
    fcntl(fd, F_SETPIPE_SZ, static_cast<int>(kBlock));
  }
}

VcdTokens::VcdTokens(std::string_view text)
    : data_(text.data()), size_(text.size()), at_end_(true) {}

bool VcdTokens::Refill(std::size_t keep) {
  if (at_end_) return false;
  const std::size_t kept = size_ - keep;
  // The input filled the buffer: larger reads from now on, up to a block.
  if (size_ == capacity_ && block_ < kBlock) block_ = std::min(2 * block_, kBlock);
  if (capacity_ - kept < block_ / 2 || (capacity_ < block_ && size_ == capacity_)) {
    // A long word, or a larger block: a buffer with a block's room after it.
    if (kept >= kMaxWord) {
      error_ = "a word longer than 16 MiB";
      at_end_ = true;
      return false;
    }
    std::unique_ptr<char[]> bigger(new char[kept + block_]);
    std::memcpy(bigger.get(), storage_.get() + keep, kept);
    storage_ = std::move(bigger);
    capacity_ = kept + block_;
  } else {
    std::memmove(storage_.get(), storage_.get() + keep, kept);
  }
  consumed_ += keep;
  pos_ -= keep;
  size_ = kept;
  data_ = storage_.get();
  for (;;) {
    const long n = source_->Read(storage_.get() + size_, capacity_ - size_);
    if (n > 0) {
      size_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = std::strerror(errno);
    at_end_ = true;
    return false;
  }
}

bool VcdTokens::NextAcrossRefill(std::string_view* word) {
  // White space, counting the lines (in locals: the scan is most of the
  // reading).
  for (;;) {
    const char* p = data_ + pos_;
    const char* const end = data_ + size_;
    std::uint64_t lines = line_;
    while (p < end && IsSpace(*p)) {
      lines += *p == '\n';
      ++p;
    }
    line_ = lines;
    pos_ = static_cast<std::size_t>(p - data_);
    if (p < end) break;
    if (!Refill(size_)) return false;
  }
  std::size_t start = pos_;
  for (;;) {
    const char* p = data_ + pos_;
    const char* const end = data_ + size_;
    while (p < end && !IsSpace(*p)) ++p;
    pos_ = static_cast<std::size_t>(p - data_);
    if (p < end) break;
    if (at_end_) {
      last_at_end_ = true;  // the last word ends with the input
      break;
    }
    // The refill moves the word's start to the front of the buffer,
    // whether or not more comes.
    const std::size_t length = pos_ - start;
    const bool more = Refill(start);
    start = 0;
    pos_ = length;
    if (!more) {
      if (!error_.empty()) return false;
      last_at_end_ = true;
      break;
    }
  }
  word_line_ = line_;
  *word = std::string_view(data_ + start, pos_ - start);
  return true;
}

}  // namespace lptcheck
