// The console's input buffer, the key reader and the number reader.
#include "console/console_input.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "console/key_decoder.h"
#include "console/number_scanner.h"
#include "host/clock.h"

namespace console {
namespace {

constexpr std::size_t kReadChunk = 4096;

std::unique_ptr<ConsoleInput>& Slot() {
  static std::unique_ptr<ConsoleInput> input;
  return input;
}

}  // namespace

ConsoleInput& TheConsoleInput() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<ConsoleInput>(MakeStdinKeyStream());
  return *slot;
}

void SetKeyStream(std::unique_ptr<KeyStream> stream) {
  Slot() = std::make_unique<ConsoleInput>(std::move(stream));
}

ConsoleInput::ConsoleInput(std::unique_ptr<KeyStream> stream) : stream_(std::move(stream)) {}

// ---------------------------------------------------------------------------
// The shared buffer

bool ConsoleInput::Fill(int wait_ms) {
  if (ended_) return false;
  // Whatever the program printed must be visible before it waits for the
  // user, also when standard output is buffered.
  if (wait_ms != 0) std::fflush(stdout);
  unsigned char chunk[kReadChunk];
  const long got = stream_->Read(chunk, sizeof chunk, wait_ms);
  if (got < 0) {
    ended_ = true;
    return false;
  }
  if (got == 0) return false;
  const std::size_t before = bytes_.size();
  bytes_.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(got));
  // A terminal echoes only in line mode.
  if (mode_ != Mode::kLines && stream_->IsTerminal() && unechoed_ == before) {
    unechoed_ = bytes_.size();
  }
  return true;
}

void ConsoleInput::UseMode(Mode mode) {
  if (mode_ == mode) return;
  mode_ = mode;
  stream_->SetLineMode(mode == Mode::kLines);
}

void ConsoleInput::TakeFront(std::size_t n) {
  bytes_.erase(0, n);
  unechoed_ -= std::min(n, unechoed_);
  escape_wait_ = false;
  escape_wait_over_ = false;
}

// ---------------------------------------------------------------------------
// Keys

void ConsoleInput::StartEscapeWait() {
  if (escape_wait_) return;
  escape_wait_ = true;
  escape_wait_over_ = false;
  escape_deadline_us_ = host::NowMicros() + static_cast<std::uint64_t>(kEscapeWaitMs) * 1000u;
}

bool ConsoleInput::EscapeWaitOver() const {
  return escape_wait_ && (escape_wait_over_ || host::NowMicros() >= escape_deadline_us_);
}

int ConsoleInput::EscapeWaitLeftMs() const {
  const std::uint64_t now = host::NowMicros();
  if (now >= escape_deadline_us_) return 0;
  return static_cast<int>((escape_deadline_us_ - now + 999) / 1000);
}

bool ConsoleInput::KeyWaiting() {
  if (second_code_ >= 0) return true;
  UseMode(Mode::kKeys);
  bool polled = false;
  for (;;) {
    if (bytes_.empty()) {
      if (ended_) return true;
      if (polled) return false;
      polled = true;
      if (!Fill(0)) return ended_;
      continue;
    }
    const auto front =
        std::span(reinterpret_cast<const unsigned char*>(bytes_.data()), bytes_.size());
    const DecodedKey key = DecodeKey(front, ended_ || EscapeWaitOver());
    if (key.need_more) {
      StartEscapeWait();
      if (polled) return false;
      polled = true;
      Fill(0);
      continue;
    }
    if (key.count > 0) return true;
    TakeFront(key.consumed);  // a sequence no key stands for: nobody's input
  }
}

int ConsoleInput::NextKey() {
  if (second_code_ >= 0) {
    const int code = second_code_;
    second_code_ = -1;
    return code;
  }
  UseMode(Mode::kKeys);
  for (;;) {
    if (bytes_.empty()) {
      if (ended_) return -1;
      Fill(-1);
      continue;
    }
    const auto front =
        std::span(reinterpret_cast<const unsigned char*>(bytes_.data()), bytes_.size());
    const DecodedKey key = DecodeKey(front, ended_ || EscapeWaitOver());
    if (key.need_more) {
      StartEscapeWait();
      if (!Fill(EscapeWaitLeftMs()) && !ended_) escape_wait_over_ = true;
      continue;
    }
    TakeFront(key.consumed);
    if (key.count == 0) continue;
    if (key.count == 2) second_code_ = key.codes[1];
    return key.codes[0];
  }
}

void ConsoleInput::WaitForKey() {
  while (!KeyWaiting()) {
    if (escape_wait_) {
      if (!Fill(EscapeWaitLeftMs()) && !ended_) escape_wait_over_ = true;
    } else {
      Fill(-1);
    }
  }
}

void ConsoleInput::DropLineFeedAfterCr() {
  if (bytes_.empty()) Fill(0);
  if (!bytes_.empty() && bytes_[0] == '\n') TakeFront(1);
}

// ---------------------------------------------------------------------------
// Numbers

std::size_t ConsoleInput::LineLength() {
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_[i] == '\n') return i + 1;
    if (bytes_[i] == '\r') {
      if (i + 1 == bytes_.size()) Fill(0);  // is its LF there already?
      return (i + 1 < bytes_.size() && bytes_[i + 1] == '\n') ? i + 2 : i + 1;
    }
  }
  return 0;
}

// Keys typed ahead of an entry were read in key mode, unechoed; the number
// reader shows the first n of them as the system's echo would have.
void ConsoleInput::ShowUnechoed(std::size_t n) {
  n = std::min(n, unechoed_);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(bytes_[i]);
    if (c == '\n' || (c == '\r' && (i + 1 == n || bytes_[i + 1] != '\n'))) {
      std::putchar('\n');
    } else if (c >= 0x20 && c != 0x7F) {
      std::putchar(c);
    }
  }
}

// Keys typed ahead of an entry reached the console in key mode, where the
// terminal neither echoes nor edits. Before the number reader takes them as a
// line they get the editing the system would have given them: Backspace (DEL
// or BS) erases the character before it, Ctrl-U the line so far. Only the
// front line is edited; what follows it may be keys.
void ConsoleInput::EditTypedAhead() {
  if (unechoed_ == 0 || !stream_->IsTerminal()) return;
  std::string edited;
  std::size_t i = 0;
  while (i < unechoed_) {
    const auto c = static_cast<unsigned char>(bytes_[i++]);
    if (c == 0x7F || c == 0x08) {
      if (!edited.empty()) edited.pop_back();
    } else if (c == 0x15) {
      edited.clear();
    } else {
      edited.push_back(static_cast<char>(c));
      if (c == '\n' || c == '\r') break;
    }
  }
  bytes_.replace(0, i, edited);
  unechoed_ = unechoed_ - i + edited.size();
}

bool ConsoleInput::TakeLine() {
  for (;;) {
    // Whatever the terminal holds from key mode comes in first: after the
    // switch to line mode it would come back raw, neither echoed nor edited.
    if (mode_ != Mode::kLines) {
      while (Fill(0)) {
      }
    }
    EditTypedAhead();
    std::size_t n = LineLength();
    if (n == 0 && ended_) n = bytes_.size();  // the last line, without a line end
    if (n > 0) {
      ShowUnechoed(n);
      line_.assign(bytes_, 0, n);
      TakeFront(n);
      return true;
    }
    if (ended_) return false;
    // The line goes on in line mode, after what was typed ahead of it.
    ShowUnechoed(bytes_.size());
    unechoed_ = 0;
    UseMode(Mode::kLines);
    Fill(-1);
  }
}

int ConsoleInput::ScanFloat(float* f) {
  const Mode before = mode_;
  int result = 0;
  for (;;) {
    const ScannedNumber scan = ScanNumber(line_, true);
    line_.erase(0, scan.consumed);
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
  if (before == Mode::kKeys) UseMode(Mode::kKeys);
  return result;
}

void ConsoleInput::DiscardPendingLine() {
  for (std::size_t i = 0; i < line_.size(); ++i) {
    if (line_[i] == '\n' || (line_[i] == '\r' && (i + 1 == line_.size() || line_[i + 1] != '\n'))) {
      line_.erase(0, i + 1);
      return;
    }
  }
  line_.clear();
}

}  // namespace console
