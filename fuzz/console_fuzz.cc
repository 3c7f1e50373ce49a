// SPDX-License-Identifier: MIT
// Fuzzes the console's readers together on one input stream: kbhit, getch,
// cgets and the number reader (ScanFloat, DiscardPendingLine) called in an
// order the input chooses, on bytes that arrive in chunks of a size the input
// chooses, until the input ends. Checked:
//   - every call returns (the stream never blocks here, so a hang is a bug
//     of the readers; libFuzzer's -timeout catches it);
//   - getch gives 0..255; cgets fills a buffer of exactly limit + 2 bytes
//     (AddressSanitizer sees any byte past it) with a count of at most
//     limit - 1, the characters and a zero byte, and returns buf + 2;
//   - ScanFloat gives 1, 0 or -1 (EOF) and leaves the number untouched
//     unless it gives 1;
//   - at the end of input the readers take their way out: kbhit reports a
//     key, getch gives the key 0, and once the pending text is used up the
//     number reader reports EOF.
//
// Input: byte 0 = number of calls (1 + byte % 24), then one byte per call
// (byte % 5: kbhit, getch, cgets with limit 1 + (byte / 5) % 41, ScanFloat,
// DiscardPendingLine),
// then the chunk size (1 + byte % 16), then the stream.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/key_stream.h"
#include "fuzz/fuzzer_alarm.h"
#include "host/clock.h"

namespace {

class ChunkedStream : public console::KeyStream {
 public:
  ChunkedStream(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  long Read(unsigned char* buf, std::size_t n, int) override {
    if (at_ >= bytes_.size()) return -1;
    const std::size_t take = std::min({n, chunk_, bytes_.size() - at_});
    std::memcpy(buf, bytes_.data() + at_, take);
    at_ += take;
    return static_cast<long>(take);
  }
  void SetLineMode(bool) override {}

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

[[noreturn]] void Fail(const char* what, int detail) {
  std::fprintf(stderr, "console: %s (%d)\n", what, detail);
  std::abort();
}

constexpr std::uint32_t kUntouched = 0x7FA5A5A5u;  // a NaN no reader makes

float Untouched() {
  float f;
  std::memcpy(&f, &kUntouched, sizeof f);
  return f;
}

bool IsUntouched(float f) {
  return std::memcmp(&f, &kUntouched, sizeof f) == 0;
}

void CheckedScan() {
  float f = Untouched();
  const int r = ScanFloat(&f);
  if (r != 1 && r != 0 && r != -1) Fail("ScanFloat result", r);
  if (r != 1 && !IsUntouched(f)) Fail("ScanFloat changed the number without a number", r);
}

void CheckedCgets(int limit) {
  const std::size_t size = static_cast<std::size_t>(limit) + 2;
  std::unique_ptr<char[]> buf(new char[size]);
  std::memset(buf.get(), 0x55, size);
  buf[0] = static_cast<char>(limit);
  char* text = cgets(buf.get());
  const int count = static_cast<unsigned char>(buf[1]);
  if (text != buf.get() + 2) Fail("cgets result", 0);
  if (count > limit - 1) Fail("cgets stored more than limit - 1", count);
  if (buf[2 + count] != '\0') Fail("cgets without its zero byte", count);
  if (std::strlen(text) > static_cast<std::size_t>(count))
    Fail("cgets count and text differ", count);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::InstallEndingSignalsKeepingTheFuzzerAlarm();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    // cgets echoes on standard output; the stream here has no terminal.
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) std::abort();
    close(null);
    host::UseVirtualClock();
    return true;
  }();
  (void)quiet;
  if (size < 2) return 0;
  const std::size_t calls = 1 + data[0] % 24;
  if (size < 2 + calls) return 0;
  const std::uint8_t* ops = data + 1;
  const std::size_t chunk = 1 + data[1 + calls] % 16;
  std::string stream(reinterpret_cast<const char*>(data + 2 + calls), size - 2 - calls);
  console::SetKeyStream(std::make_unique<ChunkedStream>(stream, chunk));

  for (std::size_t i = 0; i < calls; ++i) {
    const int op = ops[i];
    switch (op % 5) {
      case 0:
        (void)kbhit();
        break;
      case 1: {
        const int key = getch();
        if (key < 0 || key > 255) Fail("getch result", key);
        break;
      }
      case 2:
        CheckedCgets(1 + (op / 5) % 41);  // limits 1 to 41
        break;
      case 3:
        CheckedScan();
        break;
      default:
        console::DiscardPendingLine();
        break;
    }
  }

  // Use up the input: keys first, then the number reader's pending text.
  // A byte gives at most two key codes (NUL gives 0 and 0x03), and a kbhit
  // that reports no key has read at least one byte.
  for (std::size_t i = 0; i <= 3 * stream.size() + 2 && !(kbhit() && getch() == '0' && kbhit());
       ++i) {
  }
  for (std::size_t i = 0;; ++i) {
    if (i > stream.size() + 2) Fail("the number reader never reports EOF", 0);
    float f = Untouched();
    const int r = ScanFloat(&f);
    if (r == -1) break;
    if (r == 0) console::DiscardPendingLine();
  }
  if (!kbhit()) Fail("no key reported at the end of input", 0);
  if (getch() != '0') Fail("the end of input is not the key 0", 0);
  console::SetKeyStream(std::make_unique<ChunkedStream>(std::string(), 1));
  return 0;
}
