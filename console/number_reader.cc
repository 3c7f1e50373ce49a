// SPDX-License-Identifier: MIT
// The console's number reader.
#include "console/number_reader.h"

#include <algorithm>
#include <cstdio>

#include "console/line_end.h"
#include "console/number_scanner.h"
#include "console/typed_ahead.h"

namespace console {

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

bool NumberReader::TakeLine() {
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
    if (n == 0 && buffer_.bytes().size() >= kMaxLineBytes) n = kMaxLineBytes;  // a piece
    if (n == 0 && buffer_.ended()) n = buffer_.bytes().size();  // the last line, without a line end
    if (n > 0) {
      ShowUnechoed(n);
      line_.assign(buffer_.bytes().substr(0, n));
      line_front_ = 0;
      buffer_.TakeFront(n);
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
}

}  // namespace console
