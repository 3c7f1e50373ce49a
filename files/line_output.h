// SPDX-License-Identifier: MIT
// Lines written to a descriptor the program shares with others (standard
// output, standard error) without ever waiting: a service's log must never
// hold up its ending, whoever reads it (a full pipe, a stopped terminal, a
// reader that went away).
//
// The writer opens a way of its own to what the descriptor is, carrying its
// own O_NONBLOCK, so the shared open file description keeps its flags:
//   - a pipe, a fifo or a terminal: opened again through /proc/self/fd;
//   - a socket: send(2) with MSG_DONTWAIT;
//   - a regular file (and what cannot be opened again: a pipe whose reader
//     went away, which fails at once): the descriptor itself, whose
//     writes do not wait for a reader.
// A line goes out whole or not at all, but for a terminal that took part of
// it: the rest goes out first, before the next line.
#pragma once

#include <string>
#include <string_view>

namespace files {

class LineOutput {
 public:
  explicit LineOutput(int fd);
  ~LineOutput();
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;

  enum class Outcome {
    kWritten,  // the line went out (or its start, and the rest will)
    kDropped,  // the reader takes nothing now: the line is dropped
    kFailed,   // the write failed (error() says why): the line is dropped
  };
  Outcome Write(std::string_view line);
  int error() const { return error_; }

 private:
  // What fd takes now of bytes, as write_all.h's Written.
  std::size_t Send(std::string_view bytes);

  int fd_;            // what is written
  bool own_ = false;  // fd_ is this writer's own open
  bool socket_ = false;
  std::string rest_;  // what a terminal did not take of the last line
  int error_ = 0;
};

}  // namespace files
