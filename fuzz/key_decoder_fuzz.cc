// SPDX-License-Identifier: MIT
// Fuzzes the terminal-bytes-to-PC-keys decoder with arbitrary byte streams.
//
// The input is decoded front to back as the console does it (more bytes may
// follow until the end, where the last sequence is decided). Checked:
//   - every call makes progress and the stream is used up exactly; with no
//     more bytes to come the decoder never asks for more;
//   - the result's shape: 0, 1 or 2 codes; two codes always begin with 0;
//     a single code is never 0 (a lone 0 would make a caller take the next
//     key for a scan code);
//   - a plain byte (not ESC) is one key of its own: itself, or 0 then 0x03
//     for the NUL byte;
//   - an escape sequence never leaks its bytes as menu keys: a key that
//     begins with ESC is the Escape key alone (one byte), a keypad key in
//     application mode (ESC O ..., the character on the key), a two-code
//     key, or nothing;
//   - a decision taken on a prefix, with more bytes to come, is the one the
//     whole stream gives: the console decides as soon as it can, so the
//     bytes that follow must not be able to change it. A control string
//     (OSC, DCS, SOS, PM, APC) or overlong sequence open on a prefix is open
//     or ends later on the whole stream, never sooner;
//   - the rest of an open string or sequence yields no key, and with no
//     more bytes to come it ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "console/key_decoder.h"

namespace {

using console::DecodedKey;
using console::DecodeKey;
using console::SkipOpenBody;
using Open = console::DecodedKey::Open;

constexpr unsigned char kEsc = 0x1B;

[[noreturn]] void Fail(const char* what, std::size_t at) {
  std::fprintf(stderr, "key decoder: %s at byte %zu\n", what, at);
  std::abort();
}

bool SameKey(const DecodedKey& a, const DecodedKey& b) {
  return a.need_more == b.need_more && a.consumed == b.consumed && a.count == b.count &&
         a.open == b.open && std::memcmp(a.codes, b.codes, static_cast<std::size_t>(a.count)) == 0;
}

void CheckShape(const DecodedKey& k, std::span<const unsigned char> bytes, std::size_t at) {
  if (k.consumed == 0 || k.consumed > bytes.size()) Fail("no progress or past the end", at);
  if (k.count < 0 || k.count > 2) Fail("impossible code count", at);
  if (k.count == 2 && k.codes[0] != 0) Fail("two codes not starting with 0", at);
  if (k.count == 1 && k.codes[0] == 0) Fail("a lone 0", at);
  const unsigned char first = bytes[0];
  if (first != kEsc) {
    if (k.consumed != 1) Fail("a plain byte taken with others", at);
    const bool ok =
        first == 0 ? (k.count == 2 && k.codes[1] == 0x03) : (k.count == 1 && k.codes[0] == first);
    if (!ok) Fail("a plain byte changed", at);
    return;
  }
  if (k.count == 1) {
    const bool escape_alone = k.codes[0] == kEsc && k.consumed == 1;
    const bool keypad = k.consumed >= 3 && bytes[1] == 'O' &&
                        std::strchr("0123456789*+,-./=\r", k.codes[0]) != nullptr;
    if (!escape_alone && !keypad) Fail("an escape sequence leaked as a key", at);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const unsigned char> all(data, size);
  std::size_t at = 0;
  Open open = Open::kNothing;
  while (at < size || open != Open::kNothing) {
    const auto rest = all.subspan(at);
    if (open != Open::kNothing) {
      DecodedKey k = SkipOpenBody(open, rest, false);
      if (k.need_more) {
        k = SkipOpenBody(open, rest, true);
        if (k.need_more || k.open != Open::kNothing) Fail("open at the end of input", at);
      }
      if (k.count != 0 || k.consumed > rest.size())
        Fail("an open string or sequence gave keys", at);
      if (k.consumed == 0 && k.open != Open::kNothing) Fail("no progress while open", at);
      if (k.open != Open::kNothing && k.open != open) Fail("open as something else", at);
      at += k.consumed;
      open = k.open;
      continue;
    }
    DecodedKey k = DecodeKey(rest, false);
    if (k.need_more) {
      k = DecodeKey(rest, true);
      if (k.need_more) Fail("asks for more at the end of input", at);
    } else {
      // Decided with bytes still to come: every shorter prefix that decides
      // must decide the same way.
      for (std::size_t n = 1; n < rest.size() && n <= 40; ++n) {
        const DecodedKey early = DecodeKey(rest.first(n), false);
        if (early.need_more) continue;
        if (early.open != Open::kNothing) {
          if (k.count != 0 || k.consumed < early.consumed) Fail("open, then ended too soon", at);
        } else if (!SameKey(early, k) || k.open != Open::kNothing) {
          Fail("a prefix decided differently", at);
        }
      }
    }
    CheckShape(k, rest, at);
    if (k.open != Open::kNothing && k.count != 0) Fail("open with a key", at);
    at += k.consumed;
    open = k.open;
  }
  if (at != size) Fail("stream not used up exactly", at);
  if (!DecodeKey(all.subspan(size), false).need_more) Fail("a key out of no bytes", size);
  return 0;
}
