// SPDX-License-Identifier: MIT
// The key reader behind kbhit, getch and cgets: takes bytes from the front of
// the input buffer and decodes them into PC keys (key_decoder.h), with the
// stream in key mode.
#pragma once

#include "console/escape_wait.h"
#include "console/input_buffer.h"
#include "console/key_decoder.h"
#include "console/stream_mode.h"

namespace console {

class KeyReader {
 public:
  KeyReader(InputBuffer& buffer, StreamMode& mode);

  // kbhit: true when a key is waiting or the input has ended. Never waits;
  // reads what has come, with no wait: once, and again as long as a
  // sequence whose wait is up finds more of itself, or a control string or
  // overlong sequence being swallowed does (a reply of megabytes that has
  // arrived is swallowed in one call).
  bool KeyWaiting();
  // getch: the next key code, waiting for it; -1 once the input has ended
  // and every key before the end has been taken.
  int NextKey();
  // Waits in the stream's Read until KeyWaiting() would be true.
  void WaitForKey();
  // After a CR ended a line: drops a LF that directly follows it, if it is
  // there already (waits for nothing).
  void DropLineFeedAfterCr();

 private:
  // The key at the front of the buffer, or the next piece of the control
  // string or overlong sequence being swallowed; an open sequence is decided once the input has
  // ended or its wait is over.
  DecodedKey DecodeFront() const;
  // Takes what DecodeFront decoded off the buffer.
  void Take(const DecodedKey& key);
  // Nothing to decode: the buffer is empty and nothing is open (the end of
  // an open string or sequence is waited for like the rest of a sequence).
  bool NothingPending() const { return buffer_.empty() && open_ == DecodedKey::Open::kNothing; }
  // Waits for the rest of the open sequence, as long as its wait has left.
  void AwaitRestOfSequence();

  InputBuffer& buffer_;
  StreamMode& mode_;
  // The scan code owed after NextKey returned the 0 of a two-code key, -1
  // when none is. While one is owed it is the next key, whatever the buffer
  // holds.
  int second_code_ = -1;
  // A control string (OSC, DCS, ...) or an overlong sequence began and has
  // not ended: the bytes at the front are its rest, swallowed as they come.
  DecodedKey::Open open_ = DecodedKey::Open::kNothing;
  EscapeWait escape_wait_;
};

}  // namespace console
