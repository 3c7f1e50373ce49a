// SPDX-License-Identifier: MIT
// The words of a VCD file: runs of characters between white space (blanks,
// tabs, line ends, any mix; sigrok writes a time and its changes on one
// line, GTKWave one change a line). Read in large blocks from a source, so a
// file of any size takes the same memory; a word is valid until the next
// call, whatever the blocks the source hands over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lptcheck {

namespace vcd_detail {
// White space by table: the scan over every byte is most of the reading.
struct SpaceTable {
  bool space[256] = {};
  constexpr SpaceTable() {
    for (unsigned char c : {' ', '\n', '\t', '\r', '\v', '\f'}) space[c] = true;
  }
};
inline constexpr SpaceTable kSpace;
inline bool IsSpace(char c) {
  return kSpace.space[static_cast<unsigned char>(c)];
}
}  // namespace vcd_detail

// Where the bytes come from: a file or a pipe, or a test's pieces.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `room` bytes into `into`: how many, 0 at the end of the input, -1
  // on an error (errno says which; EINTR is tried again).
  virtual long Read(char* into, std::size_t room) = 0;
};

// A descriptor, not closed here.
class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  long Read(char* into, std::size_t room) override;

 private:
  int fd_;
};

class VcdTokens {
 public:
  explicit VcdTokens(ByteSource* source);  // not owned
  explicit VcdTokens(int fd);              // not closed here
  // From memory, for the fuzz target and tests.
  explicit VcdTokens(std::string_view text);
  VcdTokens(const VcdTokens&) = delete;  // source_ may point into it
  VcdTokens& operator=(const VcdTokens&) = delete;

  // The next word; false at the end of the input or when it cannot be
  // read (error() then says why). Inline for a word that is whole in the
  // buffer, as nearly every word is.
  bool Next(std::string_view* word) {
    using vcd_detail::IsSpace;
    const char* p = data_ + pos_;
    const char* const end = data_ + size_;
    std::uint64_t lines = line_;
    while (p < end && IsSpace(*p)) lines += *p++ == '\n';
    const char* const start = p;
    while (p < end && !IsSpace(*p)) ++p;
    if (p == end) return NextAcrossRefill(word);
    line_ = word_line_ = lines;
    pos_ = static_cast<std::size_t>(p - data_);
    *word = std::string_view(start, static_cast<std::size_t>(p - start));
    return true;
  }
  // The words already whole in the buffer, for a caller that parses them in
  // place: from `begin` up to `limit`, the buffer's last white space (every
  // word that starts before it ends at or before it); limit is begin when
  // no word is whole yet. After parsing, SkipTo hands back where it
  // stopped (at white space or at the start of a word).
  struct Whole {
    const char* begin;
    const char* limit;
    std::uint64_t line;  // the line at begin
  };
  Whole WholeWords() const {
    const char* const begin = data_ + pos_;
    const char* limit = data_ + size_;
    while (limit > begin && !vcd_detail::IsSpace(limit[-1])) --limit;
    return {begin, limit > begin ? limit - 1 : begin, line_};
  }
  // `p` in the buffer, at `line`; `word_line` the line of the last word
  // parsed in place.
  void SkipTo(const char* p, std::uint64_t line, std::uint64_t word_line) {
    pos_ = static_cast<std::size_t>(p - data_);
    line_ = line;
    word_line_ = word_line;
  }
  // True when the input ended right after the last word, with no white
  // space after it: the word may be the cut-off start of a longer one.
  bool last_word_at_end() const { return last_at_end_; }
  // The line of the last word, from 1.
  std::uint64_t line() const { return word_line_; }
  // "" or why reading failed (the source's error).
  const std::string& error() const { return error_; }
  // Bytes consumed so far.
  std::uint64_t bytes() const { return consumed_ + pos_; }

 private:
  // Next when the buffer ends before the word does.
  bool NextAcrossRefill(std::string_view* word);
  // Keeps the bytes from `keep` on and reads more after them; false at the
  // end of the input.
  bool Refill(std::size_t keep);

  FdSource fd_source_{-1};
  ByteSource* source_ = nullptr;
  // Left uninitialised: a buffer of a block is touched only as far as the
  // input fills it (a small capture or a fuzz input costs no zeroing).
  std::unique_ptr<char[]> storage_;
  std::size_t capacity_ = 0;
  std::size_t block_ = 0;  // how much a read asks for, growing with the input
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  std::uint64_t consumed_ = 0;  // bytes dropped from the front of the buffer
  bool at_end_ = false;
  bool last_at_end_ = false;
  std::uint64_t line_ = 1;
  std::uint64_t word_line_ = 1;
  std::string error_;
};

}  // namespace lptcheck
