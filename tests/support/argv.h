// SPDX-License-Identifier: MIT
// A command line built from words, as main() receives it, for the code that
// reads one in the test process.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// argv[0] is `program`, then the words, then a null pointer; valid as long
// as the object.
class Argv {
 public:
  Argv(const char* program, std::vector<std::string> words) : words_(std::move(words)) {
    argv_.push_back(const_cast<char*>(program));
    for (std::string& w : words_) argv_.push_back(w.data());
    argv_.push_back(nullptr);
  }
  Argv(const Argv&) = delete;
  Argv& operator=(const Argv&) = delete;

  int argc() const { return static_cast<int>(argv_.size()) - 1; }
  char** argv() { return argv_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

}  // namespace testsupport
