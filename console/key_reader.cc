// SPDX-License-Identifier: MIT
// The console's key reader.
#include "console/key_reader.h"

#include <span>

namespace console {

KeyReader::KeyReader(InputBuffer& buffer, StreamMode& mode) : buffer_(buffer), mode_(mode) {}

// While open_ is set, the front bytes are the inside of a string or overlong sequence, so they
// must not reach DecodeKey, which could take them for keys.
DecodedKey KeyReader::DecodeFront() const {
  const std::string_view bytes = buffer_.bytes();
  const auto front = std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  const bool no_more = buffer_.ended() || escape_wait_.Over(buffer_.takes());
  if (open_ != DecodedKey::Open::kNothing) return SkipOpenBody(open_, front, no_more);
  return DecodeKey(front, no_more);
}

// The bytes and open_ change together: open_ tells the next DecodeFront how to read the new front.
void KeyReader::Take(const DecodedKey& key) {
  buffer_.TakeFront(key.consumed);
  open_ = key.open;
}

void KeyReader::AwaitRestOfSequence() {
  // Giving up lets the next DecodeFront settle an unfinished sequence with the bytes it has.
  if (!buffer_.Fill(escape_wait_.LeftMs()) && !buffer_.ended()) escape_wait_.GiveUp();
}

bool KeyReader::KeyWaiting() {
  if (second_code_ >= 0) return true;
  mode_.Use(StreamMode::Mode::kKeys);
  bool polled = false;
  for (;;) {
    if (NothingPending()) {
      if (buffer_.ended()) return true;
      if (polled) return false;
      polled = true;
      if (!buffer_.Fill(0)) return buffer_.ended();
      continue;
    }
    const DecodedKey key = DecodeFront();
    if (key.need_more) {
      escape_wait_.Start(buffer_.takes());
      // Its time is up: what came while the program was not looking is read
      // before the sequence is decided.
      if (escape_wait_.LeftMs() == 0) {
        AwaitRestOfSequence();
        continue;
      }
      if (polled) return false;
      polled = true;
      buffer_.Fill(0);
      continue;
    }
    if (key.count > 0) return true;
    Take(key);  // a sequence no key stands for: nobody's input
    // A long reply is swallowed as far as it has come in one go, a read
    // after a read while they give bytes, not one read per look.
    if (open_ != DecodedKey::Open::kNothing && key.consumed > 0) polled = false;
  }
}

int KeyReader::NextKey() {
  if (second_code_ >= 0) {
    const int code = second_code_;
    second_code_ = -1;
    return code;
  }
  mode_.Use(StreamMode::Mode::kKeys);
  for (;;) {
    if (NothingPending()) {
      if (buffer_.ended()) return -1;
      buffer_.Fill(-1);
      continue;
    }
    const DecodedKey key = DecodeFront();
    if (key.need_more) {
      escape_wait_.Start(buffer_.takes());
      AwaitRestOfSequence();
      continue;
    }
    Take(key);
    if (key.count == 0) continue;
    // For the left arrow, 0 is returned now and 0x4B is kept for the next call.
    if (key.count == 2) second_code_ = key.codes[1];
    return key.codes[0];
  }
}

void KeyReader::WaitForKey() {
  while (!KeyWaiting()) {
    // An unfinished sequence gets only its limited wait. With Fill(-1), a lone Escape would not
    // count as a key until another byte came.
    if (escape_wait_.Running(buffer_.takes())) {
      AwaitRestOfSequence();
    } else {
      buffer_.Fill(-1);
    }
  }
}

void KeyReader::DropLineFeedAfterCr() {
  if (open_ != DecodedKey::Open::kNothing) return;  // the LF would be the string's
  // Fill(0) only picks up a LF that has already arrived; any other byte stays at the front as the
  // next key.
  if (buffer_.empty()) buffer_.Fill(0);
  if (!buffer_.empty() && buffer_.bytes()[0] == '\n') buffer_.TakeFront(1);
}

}  // namespace console
