// SPDX-License-Identifier: MIT
// Fuzzes the pending text of a number line (console/pending_line.h): the
// first byte of the input sets the size of the pieces the rest arrives in,
// the rest is the input that follows a number entry.
//
// Checked on every input:
//   - the line is taken up to and with its first line end (LF, CR LF, a CR
//     that no LF follows), or to the end of the input, whatever the pieces;
//   - the text holds at most kMaxPendingBytes and the line end;
//   - when nothing was dropped, the scanner reads from the text the same
//     numbers, bit for bit, in the same order, and then the same end (no
//     number, or only blanks), as from the line as it came: the short text
//     means to the scanner what the long one meant.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/number_scanner.h"
#include "console/pending_line.h"

namespace {

using Status = console::ScannedNumber::Status;

// The numbers the scanner reads one after another from text (as bit
// patterns), then the status that ended the run.
std::vector<std::uint32_t> Numbers(std::string_view text, Status* last) {
  std::vector<std::uint32_t> numbers;
  for (;;) {
    const console::ScannedNumber scan = console::ScanNumber(text, true);
    if (scan.status != Status::kNumber) {
      *last = scan.status;
      return numbers;
    }
    std::uint32_t bits;
    std::memcpy(&bits, &scan.value, sizeof bits);
    numbers.push_back(bits);
    text.remove_prefix(scan.consumed);
  }
}

// Where the first line of input ends (after its line end), or its size.
std::size_t LineLength(std::string_view input) {
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\n') return i + 1;
    if (input[i] == '\r') return i + 1 < input.size() && input[i + 1] == '\n' ? i + 2 : i + 1;
  }
  return input.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] % 64 + 1;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  console::PendingLine line;
  std::string buffered;
  std::size_t given = 0, consumed = 0;
  bool done = false;
  while (!done) {
    const bool all_given = given == input.size();
    if (!all_given) {
      const std::size_t n = std::min(piece, input.size() - given);
      buffered.append(input.substr(given, n));
      given += n;
    }
    const console::PendingLine::Step step = line.Take(buffered, all_given);
    if (step.consumed > buffered.size()) std::abort();
    buffered.erase(0, step.consumed);
    consumed += step.consumed;
    done = step.done;
    if (all_given && !done) std::abort();  // the end of input decides everything
  }
  const std::size_t length = LineLength(input);
  if (consumed != length) std::abort();
  if (line.text().size() > console::kMaxPendingBytes + 2) std::abort();
  if (line.dropped()) return 0;

  Status raw_last = Status::kNeedMore, kept_last = Status::kNeedMore;
  const std::vector<std::uint32_t> raw = Numbers(input.substr(0, length), &raw_last);
  const std::vector<std::uint32_t> kept = Numbers(line.text(), &kept_last);
  if (raw != kept || raw_last != kept_last) std::abort();
  return 0;
}
