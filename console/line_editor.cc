// SPDX-License-Identifier: MIT
// cgets() editing rules, one key code at a time.
#include "console/line_editor.h"

namespace console {
namespace {

constexpr int kLeftArrowScan = 0x4B;

}  // namespace

LineEditor::LineEditor(int limit)
    : max_chars_(limit > 1 ? static_cast<std::size_t>(limit - 1) : 0) {}

LineEditor::Action LineEditor::Feed(int code) {
  if (done_) return Action::kNothing;
  code &= 0xFF;
  // The second code is settled before Enter and Backspace are tested, so it can't be taken for
  // either. 0 then 0x4B erases, while 0x4B alone is the letter K and is stored.
  if (after_zero_) {
    after_zero_ = false;
    if (code != kLeftArrowScan) return Action::kNothing;
    code = 0x08;
  } else if (code == 0) {
    after_zero_ = true;
    return Action::kNothing;
  }
  if (code == '\r' || code == '\n') {
    done_ = true;
    return Action::kDone;
  }
  if (code == 0x08 || code == 0x7F) {
    if (text_.empty()) return Action::kNothing;
    text_.pop_back();
    return Action::kErase;
  }
  // Tested last, so a full line can still be erased or ended.
  if (text_.size() >= max_chars_) return Action::kNothing;
  echo_char_ = static_cast<char>(code);
  text_ += echo_char_;
  return Action::kEcho;
}

}  // namespace console
