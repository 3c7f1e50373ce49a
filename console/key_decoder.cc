// SPDX-License-Identifier: MIT
// Terminal key sequences to PC keys (the table is in key_decoder.h).
#include "console/key_decoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace console {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBel = 0x07;

// The PC's codes for one key alone and with each modifier (0: no such code).
struct PcKey {
  unsigned char plain, shift, ctrl, alt;
};

constexpr PcKey kUp{0x48, 0x48, 0x8D, 0x98};
constexpr PcKey kDown{0x50, 0x50, 0x91, 0xA0};
constexpr PcKey kRight{0x4D, 0x4D, 0x74, 0x9D};
constexpr PcKey kLeft{0x4B, 0x4B, 0x73, 0x9B};
constexpr PcKey kHome{0x47, 0x47, 0x77, 0x97};
constexpr PcKey kEnd{0x4F, 0x4F, 0x75, 0x9F};
constexpr PcKey kInsert{0x52, 0x52, 0x92, 0xA2};
constexpr PcKey kDelete{0x53, 0x53, 0x93, 0xA3};
constexpr PcKey kPageUp{0x49, 0x49, 0x84, 0x99};
constexpr PcKey kPageDown{0x51, 0x51, 0x76, 0xA1};
constexpr PcKey kShiftTab{0x0F, 0x0F, 0x0F, 0x0F};
constexpr PcKey kNoKey{0, 0, 0, 0};

constexpr PcKey FunctionKey(int n) {  // n = 1..12
  if (n == 11) return {0x85, 0x87, 0x89, 0x8B};
  if (n == 12) return {0x86, 0x88, 0x8A, 0x8C};
  const auto i = static_cast<unsigned char>(n - 1);
  return {static_cast<unsigned char>(0x3B + i), static_cast<unsigned char>(0x54 + i),
          static_cast<unsigned char>(0x5E + i), static_cast<unsigned char>(0x68 + i)};
}

// xterm modifier parameter: 1 + (1 Shift | 2 Alt | 4 Ctrl | 8 Meta).
constexpr int kModShift = 2;
constexpr int kModCtrl = 5;
constexpr int kModCtrlShift = 6;

DecodedKey Keys(std::size_t consumed, int count, unsigned char a = 0, unsigned char b = 0) {
  DecodedKey d;
  d.consumed = consumed;
  d.count = count;
  d.codes[0] = a;
  d.codes[1] = b;
  return d;
}

DecodedKey NeedMore() {
  DecodedKey d;
  d.need_more = true;
  return d;
}

DecodedKey Swallowed(std::size_t consumed) {
  return Keys(consumed, 0);
}

DecodedKey TwoCode(std::size_t consumed, unsigned char scan) {
  return Keys(consumed, 2, 0, scan);
}

DecodedKey Modified(std::size_t consumed, const PcKey& key, int modifier) {
  if (key.plain == 0) return Swallowed(consumed);
  const int bits = modifier > 1 ? modifier - 1 : 0;
  unsigned char code = key.plain;
  if (bits & (2 | 8)) {
    code = key.alt;
  } else if (bits & 4) {
    code = key.ctrl;
  } else if (bits & 1) {
    code = key.shift;
  }
  return TwoCode(consumed, code != 0 ? code : key.plain);
}

// The PC's Alt code for ESC followed by c, 0 when there is none.
unsigned char AltCode(unsigned char c) {
  static constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr unsigned char kRowStart[] = {0x10, 0x1E, 0x2C};
  const unsigned char lower =
      (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
  for (int r = 0; r < 3; ++r) {
    const char* at = lower != 0 ? std::strchr(kRows[r], lower) : nullptr;
    if (at != nullptr) return static_cast<unsigned char>(kRowStart[r] + (at - kRows[r]));
  }
  // Digit row, unshifted and shifted (US layout): 1..9, 0.
  static constexpr char kDigits[] = "1234567890";
  static constexpr char kShiftedDigits[] = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i) {
    if (c == kDigits[i] || c == kShiftedDigits[i]) return static_cast<unsigned char>(0x78 + i);
  }
  struct Pair {
    char plain, shifted;
    unsigned char code;
  };
  static constexpr Pair kPunct[] = {{'-', '_', 0x82}, {'=', '+', 0x83},  {'[', '{', 0x1A},
                                    {']', '}', 0x1B}, {';', ':', 0x27},  {'\'', '"', 0x28},
                                    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {',', '<', 0x33},
                                    {'.', '>', 0x34}, {'/', '?', 0x35}};
  for (const Pair& p : kPunct) {
    if (c == p.plain || c == p.shifted) return p.code;
  }
  switch (c) {
    case 0x7F:
    case 0x08:
      return 0x0E;  // Alt+Backspace
    case '\r':
      return 0x1C;  // Alt+Enter
    case '\t':
      return 0xA5;  // Alt+Tab
    default:
      return 0;
  }
}

// Parameters of a CSI sequence: numbers separated by ';'. false when they are
// not plain numbers (private markers, sub-parameters) or too many.
bool ParseParams(std::span<const unsigned char> text, int* params, int* count) {
  *count = 0;
  if (text.empty()) return true;
  int value = 0;
  bool any = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ';') {
      if (*count == 4) return false;
      params[(*count)++] = any ? value : 1;  // an empty parameter means the default, 1
      value = 0;
      any = false;
    } else if (text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
      if (value > 9999) return false;
      any = true;
    } else {
      return false;
    }
  }
  return true;
}

// The key of "ESC [ n ~" (VT220 and xterm editing and function keys).
PcKey TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPageUp;
    case 6:
      return kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKey(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKey(n - 11);
    case 23:
      return FunctionKey(11);
    case 24:
      return FunctionKey(12);
    default:
      return kNoKey;
  }
}

// The key named by a letter final (CSI or SS3): arrows, Home, End, F1-F4.
PcKey LetterKey(unsigned char final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(final - 'P' + 1);
    default:
      return kNoKey;
  }
}

// rxvt's lowercase arrow finals: a..d for Up, Down, Right, Left.
PcKey RxvtArrow(unsigned char final) {
  return LetterKey(static_cast<unsigned char>(final - 'a' + 'A'));
}

DecodedKey InterpretCsi(std::span<const unsigned char> params_text, bool intermediates,
                        unsigned char final, std::size_t consumed) {
  int p[4];
  int count = 0;
  if (!ParseParams(params_text, p, &count)) return Swallowed(consumed);
  if (final == '$' || final == '^' || final == '@' || final == '~') {
    if (count == 0 || (final != '~' && count != 1) || count > 2) return Swallowed(consumed);
    if (intermediates && final != '$') return Swallowed(consumed);
    int modifier = count == 2 ? p[1] : 1;
    if (final == '$') modifier = kModShift;
    if (final == '^') modifier = kModCtrl;
    if (final == '@') modifier = kModCtrlShift;
    return Modified(consumed, TildeKey(p[0]), modifier);
  }
  if (intermediates) return Swallowed(consumed);
  if (final == 'Z' && (count == 0 || (count == 2 && p[0] == 1)))
    return Modified(consumed, kShiftTab, 1);
  if (final >= 'a' && final <= 'd' && count == 0)
    return Modified(consumed, RxvtArrow(final), kModShift);
  if (count > 2 || (count >= 1 && p[0] != 1)) return Swallowed(consumed);
  return Modified(consumed, LetterKey(final), count == 2 ? p[1] : 1);
}

// The tail of an open sequence: parameter and intermediate bytes up to and
// with a final byte.
DecodedKey SkipSequenceTail(std::span<const unsigned char> bytes, bool no_more_bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] >= 0x20 && bytes[i] <= 0x3F) continue;
    return Swallowed(bytes[i] >= 0x40 && bytes[i] <= 0x7E ? i + 1 : i);
  }
  if (bytes.empty() && !no_more_bytes) return NeedMore();
  DecodedKey rest = Swallowed(bytes.size());
  if (!no_more_bytes) rest.open = DecodedKey::Open::kSequence;
  return rest;
}

// A sequence of which the first `body` bytes are too many to be a key:
// swallowed with its tail, `after` them.
DecodedKey Overlong(std::span<const unsigned char> after, std::size_t body, bool no_more_bytes) {
  DecodedKey tail = SkipSequenceTail(after, no_more_bytes);
  if (tail.need_more) {  // nothing after them yet
    tail = Swallowed(0);
    tail.open = DecodedKey::Open::kSequence;
  }
  tail.consumed += body;
  return tail;
}

// bytes start with ESC [.
DecodedKey DecodeCsi(std::span<const unsigned char> bytes, bool no_more_bytes) {
  const std::size_t n = bytes.size();
  if (n == 2) return no_more_bytes ? TwoCode(2, AltCode('[')) : NeedMore();
  if (bytes[2] == '[') {  // linux console: ESC [ [ A..E are F1..F5
    if (n == 3) return no_more_bytes ? Swallowed(3) : NeedMore();
    const unsigned char c = bytes[3];
    if (c >= 'A' && c <= 'E') return TwoCode(4, FunctionKey(c - 'A' + 1).plain);
    return Swallowed(c >= 0x20 && c <= 0x7E ? 4 : 3);
  }
  std::size_t i = 2;
  while (i < n && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  const std::size_t params_end = i;
  if (i - 2 > kMaxSequenceBody) return Overlong(bytes.subspan(i), i, no_more_bytes);
  // rxvt ends its Shift+editing keys with '$', an intermediate byte elsewhere.
  if (i < n && bytes[i] == '$' && params_end > 2) {
    return InterpretCsi(bytes.subspan(2, params_end - 2), false, '$', i + 1);
  }
  while (i < n && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i - 2 > kMaxSequenceBody) return Overlong(bytes.subspan(i), i, no_more_bytes);
  if (i == n) return no_more_bytes ? Swallowed(n) : NeedMore();
  const unsigned char final = bytes[i];
  if (final < 0x40 || final > 0x7E) return Swallowed(i);  // malformed: ends before this byte
  return InterpretCsi(bytes.subspan(2, params_end - 2), i > params_end, final, i + 1);
}

// bytes start with ESC O.
DecodedKey DecodeSs3(std::span<const unsigned char> bytes, bool no_more_bytes) {
  const std::size_t n = bytes.size();
  std::size_t i = 2;
  int modifier = 0;
  while (i < n && bytes[i] >= '0' && bytes[i] <= '9') {
    if (modifier < 1000) modifier = modifier * 10 + (bytes[i] - '0');
    ++i;
  }
  if (i - 2 > kMaxSequenceBody) return Overlong(bytes.subspan(i), i, no_more_bytes);
  if (i == n) {
    if (!no_more_bytes) return NeedMore();
    return n == 2 ? TwoCode(2, AltCode('O')) : Swallowed(n);
  }
  const unsigned char final = bytes[i];
  if (final < 0x40 || final > 0x7E) {
    // Not a sequence: Alt+Shift+O, then a key of its own.
    return i == 2 ? TwoCode(2, AltCode('O')) : Swallowed(i);
  }
  const std::size_t consumed = i + 1;
  static constexpr char kKeypad[] = "*+,-./0123456789";  // ESC O j .. ESC O y
  if (final >= 'j' && final <= 'y')
    return Keys(consumed, 1, static_cast<unsigned char>(kKeypad[final - 'j']));
  if (final == 'X') return Keys(consumed, 1, '=');
  if (final == 'M') return Keys(consumed, 1, '\r');
  if (final >= 'a' && final <= 'd') return Modified(consumed, RxvtArrow(final), kModCtrl);
  return Modified(consumed, LetterKey(final), modifier);
}

// The second byte of a control string's introducer: OSC, DCS, SOS, PM, APC.
bool StartsString(unsigned char c) {
  return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_';
}

DecodedKey SkipStringBody(std::span<const unsigned char> bytes, bool no_more_bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] == kBel) return Swallowed(i + 1);
    if (bytes[i] != kEsc) continue;
    if (i + 1 < n) return Swallowed(bytes[i + 1] == '\\' ? i + 2 : i);
    if (no_more_bytes) return Swallowed(i);  // the ESC is a key of its own
    if (i == 0) return NeedMore();
    DecodedKey open = Swallowed(i);  // the ESC is looked at again with what follows
    open.open = DecodedKey::Open::kString;
    return open;
  }
  if (n == 0 && !no_more_bytes) return NeedMore();
  DecodedKey rest = Swallowed(n);
  if (!no_more_bytes) rest.open = DecodedKey::Open::kString;
  return rest;
}

// What the bytes after a string introducer make of it.
enum class StringForm {
  kReply,      // the start of a reply: a string, however long, up to its end
  kShort,      // a string only if its end comes within kMaxShortStringBody bytes
  kUndecided,  // the bytes end before the form is known
  kNone,       // no reply begins so: the introducer is an Alt key
};

// The numbers of OSC replies have a few digits; five leave room.
constexpr std::size_t kMaxOscDigits = 5;

// OSC replies: a number and ';' (colours, selections, ...), or xterm's
// window title and icon label reports, "l" and "L" with no ';'.
StringForm OscForm(std::span<const unsigned char> after) {
  if (!after.empty() && (after[0] == 'l' || after[0] == 'L')) return StringForm::kShort;
  std::size_t i = 0;
  while (i < after.size() && i <= kMaxOscDigits && after[i] >= '0' && after[i] <= '9') ++i;
  if (i > kMaxOscDigits) return StringForm::kNone;
  if (i == after.size()) return StringForm::kUndecided;
  return i > 0 && after[i] == ';' ? StringForm::kReply : StringForm::kNone;
}

// DCS replies, by what follows ESC P: DECRPSS (a status string), XTGETTCAP
// (termcap values), DECRPTUI and XTVERSION (unit ID, version), DECTSR and
// DECCTR (terminal state, colour table), DECCIR and DECTABSR (cursor and
// tab stops).
StringForm DcsForm(std::span<const unsigned char> after) {
  static constexpr std::string_view kReplies[] = {"0$r", "1$r", "0+r", "1+r", "!|",
                                                  ">|",  "1$s", "2$s", "1$u", "2$u"};
  bool could_be = false;
  for (const std::string_view reply : kReplies) {
    const std::size_t n = std::min(reply.size(), after.size());
    if (std::memcmp(after.data(), reply.data(), n) != 0) continue;
    if (n == reply.size()) return StringForm::kReply;
    could_be = true;
  }
  return could_be ? StringForm::kUndecided : StringForm::kNone;
}

StringForm FormOf(unsigned char introducer, std::span<const unsigned char> after) {
  switch (introducer) {
    case ']':
      return OscForm(after);
    case 'P':
      return DcsForm(after);
    default:  // SOS, PM, APC: no introducer of their own
      return StringForm::kShort;
  }
}

// A string with no reply introducer: swallowed whole when its end (BEL or
// ST) begins within its first kMaxShortStringBody bytes. Otherwise, or when
// an ESC that is not ST comes first, it is no string: the introducer is the
// Alt key `alt`, and what follows it keys of their own.
DecodedKey DecodeShortString(std::span<const unsigned char> body, bool no_more_bytes,
                             const DecodedKey& alt) {
  const std::size_t n = std::min(body.size(), kMaxShortStringBody);
  for (std::size_t i = 0; i < n; ++i) {
    if (body[i] == kBel) return Swallowed(2 + i + 1);
    if (body[i] != kEsc) continue;
    if (i + 1 == body.size()) return no_more_bytes ? alt : NeedMore();
    return body[i + 1] == '\\' ? Swallowed(2 + i + 2) : alt;
  }
  if (body.size() >= kMaxShortStringBody || no_more_bytes) return alt;
  return NeedMore();
}

// bytes start with ESC and a string introducer.
DecodedKey DecodeString(std::span<const unsigned char> bytes, bool no_more_bytes) {
  const DecodedKey alt = TwoCode(2, AltCode(bytes[1]));
  const auto after = bytes.subspan(2);
  switch (FormOf(bytes[1], after)) {
    case StringForm::kNone:
      return alt;
    case StringForm::kUndecided:
      return no_more_bytes ? alt : NeedMore();
    case StringForm::kShort:
      return DecodeShortString(after, no_more_bytes, alt);
    case StringForm::kReply:
      break;
  }
  DecodedKey body = SkipStringBody(after, no_more_bytes);
  if (body.need_more) return body;  // "ESC ] 1 ; ESC": ST, or the end of the string?
  body.consumed += 2;
  return body;
}

}  // namespace

DecodedKey SkipOpenBody(DecodedKey::Open open, std::span<const unsigned char> bytes,
                        bool no_more_bytes) {
  switch (open) {
    case DecodedKey::Open::kString:
      return SkipStringBody(bytes, no_more_bytes);
    case DecodedKey::Open::kSequence:
      return SkipSequenceTail(bytes, no_more_bytes);
    case DecodedKey::Open::kNothing:
      break;
  }
  return Swallowed(0);
}

DecodedKey DecodeKey(std::span<const unsigned char> bytes, bool no_more_bytes) {
  if (bytes.empty()) return NeedMore();
  const unsigned char c = bytes[0];
  if (c == 0) return TwoCode(1, 0x03);  // Ctrl-@ as the PC's Ctrl-2
  if (c != kEsc) return Keys(1, 1, c);
  if (bytes.size() == 1) return no_more_bytes ? Keys(1, 1, kEsc) : NeedMore();
  const unsigned char next = bytes[1];
  if (next == '[') return DecodeCsi(bytes, no_more_bytes);
  if (next == 'O') return DecodeSs3(bytes, no_more_bytes);
  if (StartsString(next)) return DecodeString(bytes, no_more_bytes);
  const unsigned char alt = AltCode(next);
  if (alt != 0) return TwoCode(2, alt);
  return Keys(1, 1, kEsc);
}

}  // namespace console
