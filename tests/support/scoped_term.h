// SPDX-License-Identifier: MIT
// TERM set (or, with nullptr, unset) for one test's scope, and put back as
// it was afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class ScopedTerm {
 public:
  explicit ScopedTerm(const char* term) {
    if (const char* was = std::getenv("TERM")) was_ = was;
    if (term != nullptr) {
      setenv("TERM", term, 1);
    } else {
      unsetenv("TERM");
    }
  }
  ~ScopedTerm() {
    if (was_) {
      setenv("TERM", was_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }
  ScopedTerm(const ScopedTerm&) = delete;
  ScopedTerm& operator=(const ScopedTerm&) = delete;

 private:
  std::optional<std::string> was_;
};

}  // namespace testsupport
