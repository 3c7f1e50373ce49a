// SPDX-License-Identifier: MIT
// The words of a VCD file: runs of characters between white space (blanks,
// tabs, line ends, any mix; sigrok writes a time and its changes on one
// line, GTKWave one change a line). Read in large blocks from a descriptor,
// so a file of any size takes the same memory; a word is valid until the
// next call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lptcheck {

class VcdTokens {
 public:
  // Reads fd (not closed here). Also from memory, for the fuzz target and tests.
  explicit VcdTokens(int fd);
  explicit VcdTokens(std::string_view text);

  // The next word; false at the end of the input or when it cannot be
  // read (error() then says why).
  bool Next(std::string_view* word);
  // The line of the last word, from 1.
  std::uint64_t line() const { return word_line_; }
  // "" or why reading failed (the descriptor's error).
  const std::string& error() const { return error_; }
  // Bytes consumed so far.
  std::uint64_t bytes() const { return consumed_ + pos_; }

 private:
  // Keeps the bytes from `keep` on and reads more after them; false at the
  // end of the input.
  bool Refill(std::size_t keep);

  int fd_ = -1;
  std::vector<char> storage_;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  std::uint64_t consumed_ = 0;  // bytes dropped from the front of the buffer
  bool at_end_ = false;
  std::uint64_t line_ = 1;
  std::uint64_t word_line_ = 1;
  std::string error_;
};

}  // namespace lptcheck
