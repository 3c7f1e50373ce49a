// SPDX-License-Identifier: MIT
// The console's number reader.
#include "console/number_reader.h"

#include <algorithm>
#include <cstdio>

#include "console/line_end.h"
#include "console/long_number.h"
#include "console/number_scanner.h"
#include "console/typed_ahead.h"

namespace console {
namespace {

// The blanks the scanner skips within a line.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool IsBlankOrLineEnd(char c) {
  return IsBlank(c) || c == '\n' || c == '\r';
}

}  // namespace

NumberReader::NumberReader(InputBuffer& buffer, StreamMode& mode) : buffer_(buffer), mode_(mode) {}

std::size_t NumberReader::FrontLineLength(std::size_t* scanned) {
  const std::size_t end = std::min(buffer_.bytes().size(), kMaxLineBytes);
  for (std::size_t& i = *scanned; i < end; ++i) {
    const char c = buffer_.bytes()[i];
    if (c == '\n') return i + 1;
    if (c == '\r') {
      if (i + 1 == buffer_.bytes().size()) buffer_.Fill(0);  // is its LF there already?
      const std::string_view bytes = buffer_.bytes();
      return (i + 1 < bytes.size() && bytes[i + 1] == '\n') ? i + 2 : i + 1;
    }
  }
  return 0;
}

void NumberReader::ShowUnechoed(std::size_t n) {
  const std::string echo =
      EchoOfTypedAhead(buffer_.bytes().substr(0, std::min(n, buffer_.unechoed())));
  std::fwrite(echo.data(), 1, echo.size(), stdout);
}

std::size_t NumberReader::LeadingBlanks() const {
  const std::string_view bytes = buffer_.bytes();
  std::size_t i = 0;
  while (i < bytes.size() && IsBlank(bytes[i])) ++i;
  return i;
}

std::size_t NumberReader::WholeTokensLength() const {
  const std::string_view bytes = buffer_.bytes();
  if (bytes.size() > kMaxLineBytes && IsBlankOrLineEnd(bytes[kMaxLineBytes])) return kMaxLineBytes;
  for (std::size_t i = std::min(bytes.size(), kMaxLineBytes); i > 0; --i) {
    if (IsBlank(bytes[i - 1])) return i;
  }
  return 0;
}

void NumberReader::TakeLongNumber() {
  LongNumber number;
  for (;;) {
    const std::string_view bytes = buffer_.bytes();
    std::size_t i = 0;
    while (i < bytes.size() && number.Take(bytes[i])) ++i;
    ShowUnechoed(i);
    buffer_.TakeFront(i);
    if (!buffer_.empty() || buffer_.ended()) break;
    if (mode_.mode() != StreamMode::Mode::kLines && buffer_.Fill(0)) continue;
    mode_.Use(StreamMode::Mode::kLines);
    buffer_.Fill(-1);
  }
  line_ += number.Text();
}

bool NumberReader::TakeLine() {
  line_.clear();
  line_front_ = 0;
  std::size_t scanned = 0;
  for (;;) {
    // Whatever the terminal holds from key mode comes in first: after the
    // switch to line mode it would come back raw, neither echoed nor edited.
    // The switch comes only when the buffer holds no whole line, and no more
    // than a line is needed.
    if (mode_.mode() != StreamMode::Mode::kLines) {
      while (FrontLineLength(&scanned) == 0 && buffer_.bytes().size() < kMaxLineBytes &&
             buffer_.Fill(0)) {
      }
    }
    // Only the front line is edited; what follows it may be keys.
    if (buffer_.unechoed() > 0) {
      const EditedLine edited = EditTypedAhead(buffer_.bytes().substr(0, buffer_.unechoed()));
      buffer_.ReplaceUnechoedFront(edited.consumed, edited.text);
      scanned = 0;
    }
    std::size_t n = FrontLineLength(&scanned);
    if (n == 0 && buffer_.bytes().size() >= kMaxLineBytes) {
      // A line longer than the bound is taken in pieces, none of which ends
      // inside a token. Blanks before the first token are dropped as the
      // scanner would skip them, and do not count.
      const std::size_t blanks = LeadingBlanks();
      if (line_.empty() && blanks > 0) {
        ShowUnechoed(blanks);
        buffer_.TakeFront(blanks);
        scanned = 0;
        continue;
      }
      n = WholeTokensLength();
      if (n == 0 && line_.empty() && LongNumber::BeginsNumber(buffer_.bytes())) {
        TakeLongNumber();  // then the rest of its line, as a line of its own would be
        scanned = 0;
        continue;
      }
      if (n == 0) n = kMaxLineBytes;  // a token longer than the bound that is no number
    }
    if (n == 0 && buffer_.ended()) n = buffer_.bytes().size();  // the last line, without a line end
    if (n > 0 || (buffer_.ended() && !line_.empty())) {
      ShowUnechoed(n);
      line_.append(buffer_.bytes().substr(0, n));
      buffer_.TakeFront(n);
      line_cut_ = !buffer_.ended() && (line_.empty() || !EndsLineAt(line_, line_.size() - 1));
      return true;
    }
    if (buffer_.ended()) return false;
    // The line goes on in line mode, after what was typed ahead of it.
    ShowUnechoed(buffer_.bytes().size());
    buffer_.MarkAllEchoed();
    mode_.Use(StreamMode::Mode::kLines);
    buffer_.Fill(-1);
  }
}

int NumberReader::ScanFloat(float* f) {
  const StreamMode::Mode before = mode_.mode();
  int result = 0;
  for (;;) {
    const ScannedNumber scan = ScanNumber(std::string_view(line_).substr(line_front_), true);
    line_front_ += scan.consumed;
    if (scan.status == ScannedNumber::Status::kNumber) {
      *f = scan.value;
      result = 1;
      break;
    }
    if (scan.status == ScannedNumber::Status::kNoNumber) {
      result = 0;
      break;
    }
    if (!TakeLine()) {
      result = EOF;
      break;
    }
  }
  // Keys typed after the entry are read unechoed again, as before it.
  if (before == StreamMode::Mode::kKeys) mode_.Use(StreamMode::Mode::kKeys);
  return result;
}

void NumberReader::DiscardPendingLine() {
  for (std::size_t i = line_front_; i < line_.size(); ++i) {
    if (EndsLineAt(line_, i)) {
      line_front_ = i + 1;
      return;
    }
  }
  line_.clear();
  line_front_ = 0;
  // The pending text was a piece of a longer line: its rest goes too, read
  // and dropped as it comes, so none of it is taken for keys.
  while (line_cut_) {
    const std::string_view bytes = buffer_.bytes();
    std::size_t n = 0;
    while (n < bytes.size() && !EndsLineAt(bytes, n)) ++n;
    line_cut_ = n == bytes.size() && !buffer_.ended();
    if (n < bytes.size()) ++n;  // its line end
    if (n > 0 && n == bytes.size() && bytes[n - 1] == '\r') {
      ShowUnechoed(n);
      buffer_.TakeFront(n);
      buffer_.Fill(0);  // a LF that follows at once belongs to the line end
      if (!buffer_.empty() && buffer_.bytes()[0] == '\n') buffer_.TakeFront(1);
      return;
    }
    ShowUnechoed(n);
    buffer_.TakeFront(n);
    if (line_cut_) buffer_.Fill(-1);
  }
}

}  // namespace console
