// SPDX-License-Identifier: MIT
// The console's number reader.
#include "console/number_reader.h"

#include <algorithm>
#include <cstdio>

#include "console/line_end.h"
#include "console/number_scanner.h"
#include "console/typed_ahead.h"
#include "host/program_name.h"

namespace console {

NumberReader::NumberReader(InputBuffer& buffer, StreamMode& mode) : buffer_(buffer), mode_(mode) {}

bool NumberReader::LineEndBuffered() const {
  const std::string_view bytes = buffer_.bytes().substr(0, kMaxLineBytes);
  return bytes.find_first_of("\r\n") != std::string_view::npos;
}

void NumberReader::ShowUnechoed(std::size_t n) {
  const std::string echo =
      EchoOfTypedAhead(buffer_.bytes().substr(0, std::min(n, buffer_.unechoed())));
  std::fwrite(echo.data(), 1, echo.size(), stdout);
}

void NumberReader::TakeTypedAhead() {
  // The switch to line mode comes only when the buffer holds no whole line,
  // and no more than a line is needed.
  if (mode_.mode() != StreamMode::Mode::kLines) {
    while (!LineEndBuffered() && buffer_.bytes().size() < kMaxLineBytes && buffer_.Fill(0)) {
    }
  }
  // Only the front line is edited; what follows it may be keys.
  if (buffer_.unechoed() > 0) {
    const EditedLine edited = EditTypedAhead(buffer_.bytes().substr(0, buffer_.unechoed()));
    buffer_.ReplaceUnechoedFront(edited.consumed, edited.text);
  }
}

bool NumberReader::TakeLine() {
  line_.clear();
  line_front_ = 0;
  TakeTypedAhead();
  PendingLine pending;
  bool lone_cr = false;  // a CR ends the bytes, and no LF came with it
  for (;;) {
    const PendingLine::Step step = pending.Take(buffer_.bytes(), buffer_.ended() || lone_cr);
    ShowUnechoed(step.consumed);
    buffer_.TakeFront(step.consumed);
    if (step.done) break;
    if (pending.waits_for_lf()) {
      lone_cr = !buffer_.Fill(0);  // is its LF there already? (waits for nothing)
      continue;
    }
    // The line goes on in line mode, after what was typed ahead of it.
    ShowUnechoed(buffer_.bytes().size());
    buffer_.MarkAllEchoed();
    mode_.Use(StreamMode::Mode::kLines);
    buffer_.Fill(-1);
  }
  if (pending.dropped()) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "%s: an input line longer than %zu characters (runs of blanks counting as one): "
                 "the rest of it was dropped\n",
                 host::ProgramName(), kMaxPendingBytes);
  }
  line_ = pending.text();
  return pending.took_any();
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
