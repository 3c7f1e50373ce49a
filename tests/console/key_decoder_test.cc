// SPDX-License-Identifier: MIT
// The key decoder on the byte strings terminals send. Expected codes are the
// PC keyboard's (BIOS scan codes), and the sequences those of xterm, the
// linux console, VT220 and rxvt.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The span points into the string and copies nothing, so a temporary string serves only until the
// end of the call it is passed to. The offset must not exceed the size, or the unsigned
// subtraction wraps to a huge length.
std::span<const unsigned char> Bytes(const std::string& s, std::size_t from = 0) {
  return {reinterpret_cast<const unsigned char*>(s.data()) + from, s.size() - from};
}

// Decodes bytes as the console's key reader does, the first `split` of them
// before the rest has come (a read that ends there), all of them at the end
// of input; returns every code in order. A control string or sequence left
// open passes what follows to SkipOpenBody until it ends.
std::vector<int> DecodeInPieces(const std::string& bytes, std::size_t split) {
  std::vector<int> codes;
  std::size_t at = 0;
  console::DecodedKey::Open open = console::DecodedKey::Open::kNothing;
  // When split equals the full length, both rounds see all the bytes as the last read. The second
  // then starts with nothing left, gets need_more for empty input and stops at once.
  for (std::size_t have : {split, bytes.size()}) {
    const std::string seen = bytes.substr(0, have);
    const bool last = have == bytes.size();
    for (;;) {
      // Bytes a call did not consume are offered again from the same place, with whatever the
      // second read adds behind them. A sequence cut in two is thus decoded from its start.
      const auto rest = Bytes(seen, at);
      const bool in_open = open != console::DecodedKey::Open::kNothing;
      const console::DecodedKey k =
          in_open ? console::SkipOpenBody(open, rest, last) : console::DecodeKey(rest, last);
      if (k.need_more) {
        // Once the input has ended, waiting can bring nothing, so a decoder that still asks for
        // more while it holds bytes would hang its caller. Only empty input may get this answer at
        // the end.
        EXPECT_FALSE(last && !rest.empty()) << "asks for more at the end";
        break;
      }
      // No progress is allowed only where something open ends.
      if (k.consumed == 0 && (!in_open || k.open != console::DecodedKey::Open::kNothing)) {
        // With nothing consumed the next call would see the same bytes in the same state, so going
        // on would loop forever.
        ADD_FAILURE() << "no progress at " << at;
        break;
      }
      for (int i = 0; i < k.count; ++i) codes.push_back(k.codes[i]);
      at += k.consumed;
      open = k.open;
      // While a string or sequence is open the loop goes round again even with no bytes left:
      // SkipOpenBody must then either ask for more or, at the end of input, close what is open.
      if (at == seen.size() && open == console::DecodedKey::Open::kNothing) break;
    }
  }
  EXPECT_EQ(open, console::DecodedKey::Open::kNothing);
  return codes;
}

// Decodes all of bytes, as the console does at the end of input.
std::vector<int> DecodeAll(const std::string& bytes) {
  // A split at the full length makes every call see the end of input, so a lone ESC or an
  // unfinished sequence is settled at once.
  return DecodeInPieces(bytes, bytes.size());
}

// A key with no character of its own is two entries in codes, 0 and then its scan code. A string
// built from a literal stops at the first NUL, so a case with a NUL byte must build its bytes with
// an explicit length.
struct Case {
  const char* what;
  std::string bytes;
  std::vector<int> codes;
};

void CheckAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.codes) << c.what;
}

// The 8-bit cases also fix the sign: byte 0xE0 must come out as 224, not as the negative number a
// signed char would give.
TEST(KeyDecoder, PlainBytesAreThemselves) {
  CheckAll({
      {"letters and digits", "aZ09", {'a', 'Z', '0', '9'}},
      {"Enter as CR, Ctrl-J as LF", "\r\n", {13, 10}},
      {"Backspace as DEL and Ctrl-H", "\x7f\x08", {0x7F, 0x08}},
      {"8-bit bytes", "\xe0\xff", {0xE0, 0xFF}},
      {"NUL is the PC's Ctrl-2", std::string(1, '\0'), {0, 0x03}},
  });
}

// Different spellings must meet in one code: ESC [ H, ESC O H, ESC [ 1 ~ and ESC [ 7 ~ all give 0,
// 0x47.
TEST(KeyDecoder, CursorAndEditingKeys) {
  CheckAll({
      {"arrows, CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
      {"arrows, SS3 (application cursor mode)",
       "\x1bOA\x1bOB\x1bOC\x1bOD",
       {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
      {"Home/End, xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {0, 0x47, 0, 0x4F, 0, 0x47, 0, 0x4F}},
      {"Home/End, VT220 and linux", "\x1b[1~\x1b[4~", {0, 0x47, 0, 0x4F}},
      {"Home/End, rxvt", "\x1b[7~\x1b[8~", {0, 0x47, 0, 0x4F}},
      {"Insert, Delete", "\x1b[2~\x1b[3~", {0, 0x52, 0, 0x53}},
      {"Page Up, Page Down", "\x1b[5~\x1b[6~", {0, 0x49, 0, 0x51}},
      {"Shift-Tab", "\x1b[Z", {0, 0x0F}},
  });
}

// Neither side is one run of numbers. The tilde numbers skip 16 and 22, and the scan codes jump
// from 0x44 for F10 to 0x85 for F11. The second bracket of the linux console form matters too: ESC
// [ [ A is F1, while ESC [ A is the up arrow.
TEST(KeyDecoder, FunctionKeys) {
  CheckAll({
      {"F1-F4, SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E}},
      {"F1-F5, VT220",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E, 0, 0x3F}},
      {"F1-F5, linux console",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E, 0, 0x3F}},
      {"F6-F10",
       "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {0, 0x40, 0, 0x41, 0, 0x42, 0, 0x43, 0, 0x44}},
      {"F11, F12", "\x1b[23~\x1b[24~", {0, 0x85, 0, 0x86}},
  });
}

// The xterm modifier parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So 5 is Ctrl,
// 9 is Meta, and 7 is Alt with Ctrl, which gives F5 its Alt code 0x6C. In the rxvt forms the final
// byte carries the modifier instead: $ for Shift, ^ for Ctrl, @ for both.
TEST(KeyDecoder, ModifiedKeysGiveThePcCombinationCodes) {
  CheckAll({
      {"Shift+F1, xterm", "\x1b[1;2P", {0, 0x54}},
      {"Ctrl+F1, xterm", "\x1b[1;5P", {0, 0x5E}},
      {"Alt+F1, xterm", "\x1b[1;3P", {0, 0x68}},
      {"Shift+F10", "\x1b[21;2~", {0, 0x5D}},
      {"Ctrl+F12", "\x1b[24;5~", {0, 0x8A}},
      {"Alt+F11", "\x1b[23;3~", {0, 0x8B}},
      {"Ctrl+Alt+F5: Alt wins, as on the PC", "\x1b[15;7~", {0, 0x6C}},
      {"Ctrl+Left, Ctrl+Right", "\x1b[1;5D\x1b[1;5C", {0, 0x73, 0, 0x74}},
      {"Ctrl+Up, Ctrl+Down", "\x1b[1;5A\x1b[1;5B", {0, 0x8D, 0, 0x91}},
      {"Ctrl+Home, Ctrl+End", "\x1b[1;5H\x1b[1;5F", {0, 0x77, 0, 0x75}},
      {"Ctrl+PgUp, Ctrl+PgDn", "\x1b[5;5~\x1b[6;5~", {0, 0x84, 0, 0x76}},
      {"Alt+Up, Alt+Left", "\x1b[1;3A\x1b[1;3D", {0, 0x98, 0, 0x9B}},
      {"Meta counts as Alt", "\x1b[1;9B", {0, 0xA0}},
      {"Shift+Left is Left", "\x1b[1;2D", {0, 0x4B}},
      {"SS3 with a modifier digit", "\x1bO5A\x1bO2P", {0, 0x8D, 0, 0x54}},
      {"rxvt Shift+Insert, Ctrl+Delete, Ctrl+Shift+Home",
       "\x1b[2$\x1b[3^\x1b[1@",
       {0, 0x52, 0, 0x93, 0, 0x77}},
      {"rxvt Shift+Up, Ctrl+Left", "\x1b[a\x1bOd", {0, 0x48, 0, 0x73}},
  });
}

// The codes follow the key's place on the keyboard, not the character, so Alt+q and Alt+Q both
// give 0x10, and 0 comes after 9 with 0x81. Some literals are split after \x1b because a following
// b, a or digit would be read as part of the hex escape.
TEST(KeyDecoder, AltKeysGiveThePcAltCodes) {
  CheckAll({
      {"Alt+B, Alt+N, Alt+M",
       "\x1b"
       "b\x1bn\x1bm",
       {0, 0x30, 0, 0x31, 0, 0x32}},
      {"top row", "\x1bq\x1bp", {0, 0x10, 0, 0x19}},
      {"home row",
       "\x1b"
       "a\x1bl",
       {0, 0x1E, 0, 0x26}},
      {"bottom row", "\x1bz\x1bm", {0, 0x2C, 0, 0x32}},
      {"Alt+Shift+letter", "\x1bQ\x1bZ", {0, 0x10, 0, 0x2C}},
      {"digits",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       {0, 0x78, 0, 0x80, 0, 0x81}},
      {"punctuation", "\x1b,\x1b.\x1b/\x1b-\x1b=", {0, 0x33, 0, 0x34, 0, 0x35, 0, 0x82, 0, 0x83}},
      {"Alt+Backspace, Alt+Enter", "\x1b\x7f\x1b\r", {0, 0x0E, 0, 0x1C}},
  });
}

// An ESC that cannot begin an Alt key or a sequence is the Escape key, and the byte after it is
// decoded afresh: ESC ESC [ A is Escape and then Up. At the end of input a bare introducer falls
// back to its Alt key, but once parameters have followed, as in ESC [ 1 ; 5, the whole is dropped.
TEST(KeyDecoder, EscapeKeyAndCutShortSequences) {
  CheckAll({
      {"lone ESC at the end", "\x1b", {0x1B}},
      {"ESC ESC: two Escape keys", "\x1b\x1b", {0x1B, 0x1B}},
      {"ESC before a control byte", "\x1b\x01", {0x1B, 0x01}},
      {"ESC before a blank", "\x1b ", {0x1B, ' '}},
      {"ESC then an arrow", "\x1b\x1b[A", {0x1B, 0, 0x48}},
      {"ESC [ alone is Alt+[", "\x1b[", {0, 0x1A}},
      {"ESC O alone is Alt+O", "\x1bO", {0, 0x18}},
      {"ESC O before a control byte", "\x1bO\r", {0, 0x18, 13}},
      {"CSI cut short by the end", "\x1b[1;5", {}},
  });
}

// The plain character after many of the sequences shows where swallowing stops: one byte too few
// would leak part of the sequence as keys, one too many would lose the character.
TEST(KeyDecoder, UnknownSequencesYieldNoKeys) {
  CheckAll({
      {"unknown tilde number", "\x1b[99~5", {'5'}},
      {"device attributes reply", "\x1b[?1;2c1", {'1'}},
      {"bracketed paste marks", "\x1b[200~x\x1b[201~", {'x'}},
      {"cursor position report", "\x1b[12;40R", {}},
      {"focus in and out", "\x1b[I\x1b[O", {}},
      {"keypad 5 (begin)", "\x1b[E\x1bOE", {}},
      {"CSI with an intermediate", "\x1b[1 q2", {'2'}},
      {"SS3 unknown final", "\x1bOz3", {'3'}},
      {"linux console unknown", "\x1b[[Z4", {'4'}},
  });
}

// The offending byte is not part of the broken sequence, so an Enter or a new arrow sequence right
// after it still counts. Forty digits are far more than an int can hold, and they must neither
// turn into some key's number nor spill out as typed digits.
TEST(KeyDecoder, MalformedSequenceEndsBeforeTheOffendingByte) {
  CheckAll({
      {"control byte inside CSI", "\x1b[1\r", {13}},
      {"ESC inside CSI", "\x1b[2\x1b[A", {0, 0x48}},
      {"long parameters", "\x1b[" + std::string(40, '1') + "~x", {'x'}},
  });
}

// Terminal replies in control strings, and the keys around them: what ends
// a string, and the introducers alone as the Alt keys they also are.
TEST(KeyDecoder, ControlStringsYieldNoKeys) {
  const std::vector<Case> cases = {
      {"OSC title report ended by ST", "a\x1b]lthermopanel\x1b\\b", {'a', 'b'}},
      {"OSC icon label report ended by BEL", "\x1b]Licon\x07" "b", {'b'}},
      {"OSC 0 title ended by BEL", "\x1b]0;my title\x07q", {'q'}},
      {"OSC 11 colour reply", "\x1b]11;rgb:0000/0000/0000\x1b\\1", {'1'}},
      {"OSC 52 selection reply", "\x1b]52;c;cXVpdA==\x07", {}},
      {"DCS DECRQSS reply", "\x1bP1$r0m\x1b\\x", {'x'}},
      {"DCS DECRQSS refusal", "\x1bP0$r\x1b\\x", {'x'}},
      {"DCS XTGETTCAP reply", "\x1bP1+r544e=787465726d\x1b\\", {}},
      {"DCS XTVERSION reply", "\x1bP>|XTerm(379)\x1b\\", {}},
      {"DCS tertiary attributes reply", "\x1bP!|00000000\x1b\\", {}},
      {"DCS cursor and tab stop reports",
       "\x1bP1$u1;1;1;@;@;@;0;2;@;BBBB\x1b\\\x1bP2$u9/17\x1b\\",
       {}},
      {"DCS state and colour table reports", "\x1bP1$s0\x1b\\\x1bP2$s0;2;0;0;0\x1b\\", {}},
      {"SOS, PM, APC", "\x1bXsos\x07\x1b^pm\x1b\\\x1b_apc\x07z", {'z'}},
      {"menu keys and Enter inside a reply", "\x1b]0;q\r5\n2\x07", {}},
      {"empty replies", "\x1b]0;\x07\x1bP1$r\x1b\\\x1b_\x1b\\", {}},
      {"an ESC that is not ST ends the reply", "\x1b]0;junk\x1b[A", {0, 0x48}},
      {"an ESC ending the reply at the end is the Escape key", "\x1b]0;junk\x1b", {0x1B}},
      {"cut short by the end of input", "\x1b]0;never ended q", {}},
      {"a long reply", "\x1b]0;" + std::string(100000, 'q') + "\x07x", {'x'}},
      {"a long DCS reply", "\x1bP1+r" + std::string(10000, '6') + "\x1b\\x", {'x'}},
      {"an APC at the bound",
       "\x1b_" + std::string(console::kMaxShortStringBody - 1, 'a') + "\x1b\\z",
       {'z'}},
      {"Alt+] alone", "\x1b]", {0, 0x1B}},
      {"Alt+Shift+P, Alt+Shift+X alone", "\x1bP", {0, 0x19}},
      {"Alt+_ alone", "\x1b_", {0, 0x82}},
  };
  CheckAll(cases);
  // The same bytes split at every point, as reads may split them (up to a
  // length that covers every case's structure).
  for (const Case& c : cases) {
    // Split 0 makes the first read empty, and split 1 parts the ESC from its introducer. The limit
    // of 40 keeps the case of 100000 bytes from being decoded once for each of its bytes.
    for (std::size_t split = 0; split < c.bytes.size() && split < 40; ++split) {
      EXPECT_EQ(DecodeInPieces(c.bytes, split), c.codes) << c.what << ", split at " << split;
    }
  }
}

// The introducers are Alt keys too: typed, and followed by more keys in the
// same read, they are the two codes and then those keys, unless the bytes
// have the form of a reply; however the reads split them.
TEST(KeyDecoder, IntroducersNotInAReplysFormAreAltKeysAndTheKeysAfterThem) {
  // With kMaxShortStringBody letters before the BEL the end comes too late for a reply, so Alt+_,
  // each letter and the BEL come back as keys. One letter fewer, ended by ST, is still swallowed
  // in the test above.
  std::vector<int> past_bound = {0, 0x82};
  past_bound.insert(past_bound.end(), console::kMaxShortStringBody, 'a');
  past_bound.push_back(7);
  const std::vector<Case> cases = {
      {"Alt+] and a number typed on a pipe", "\x1b]550\n", {0, 0x1B, '5', '5', '0', '\n'}},
      {"Alt+] and digits at the end of input", "\x1b]550", {0, 0x1B, '5', '5', '0'}},
      {"Alt+] and BEL", "\x1b]\x07", {0, 0x1B, 7}},
      {"Alt+] and ';' with no number before it", "\x1b];1\x07", {0, 0x1B, ';', '1', 7}},
      {"Alt+] and six digits", "\x1b]123456;", {0, 0x1B, '1', '2', '3', '4', '5', '6', ';'}},
      {"Alt+] and digits then ST", "\x1b]0\x1b\\", {0, 0x1B, '0', 0, 0x2B}},
      {"Alt+] and l with no end", "\x1b]l1", {0, 0x1B, 'l', '1'}},
      {"Alt+Shift+P and a key", "\x1bPq", {0, 0x19, 'q'}},
      {"Alt+Shift+P and no reply's introducer", "\x1bP1$q", {0, 0x19, '1', '$', 'q'}},
      {"Alt+Shift+P and ST", "\x1bP\x1b\\", {0, 0x19, 0, 0x2B}},
      {"Alt+Shift+X and digits", "\x1bX12", {0, 0x2D, '1', '2'}},
      {"Alt+^ and a digit", "\x1b^3", {0, 0x7D, '3'}},
      {"Alt+_ and a key and Enter", "\x1b_x\r", {0, 0x82, 'x', 13}},
      {"Alt+_, keys, then an arrow", "\x1b_junk\x1b[A", {0, 0x82, 'j', 'u', 'n', 'k', 0, 0x48}},
      {"Alt+_ and an end past the bound",
       "\x1b_" + std::string(console::kMaxShortStringBody, 'a') + "\x07", past_bound},
  };
  CheckAll(cases);
  for (const Case& c : cases) {
    // Here each split is tried without a cap, since the last case is decided only near the bound,
    // far past the fortieth byte.
    for (std::size_t split = 0; split < c.bytes.size(); ++split) {
      EXPECT_EQ(DecodeInPieces(c.bytes, split), c.codes) << c.what << ", split at " << split;
    }
  }
}

constexpr auto kString = console::DecodedKey::Open::kString;
constexpr auto kNothing = console::DecodedKey::Open::kNothing;

TEST(KeyDecoder, AnOpenStringIsSwallowedAsItComesWithoutKeepingIt) {
  // Each piece is taken as it comes: nothing of it waits in the buffer.
  const std::string start = "\x1b]0;" + std::string(1000, 'x');
  console::DecodedKey k = console::DecodeKey(Bytes(start), false);
  EXPECT_FALSE(k.need_more);
  EXPECT_EQ(k.open, kString);
  // All 1004 bytes are taken, the 4 of the start and the 1000 of the title. The string is still
  // open, yet need_more stays false because the call made progress.
  EXPECT_EQ(k.consumed, start.size());
  EXPECT_EQ(k.count, 0);
  const std::string body = std::string(1000, 'q') + "\x1b";  // ESC: ST or not?
  k = console::SkipOpenBody(kString, Bytes(body), false);
  EXPECT_EQ(k.open, kString);
  // The 1000 letters go but the ESC stays unread, since only the next byte tells whether it begins
  // ST. The caller must offer it again together with that byte.
  EXPECT_EQ(k.consumed, 1000u);
  EXPECT_TRUE(console::SkipOpenBody(kString, Bytes("\x1b"), false).need_more);
  EXPECT_TRUE(console::SkipOpenBody(kString, {}, false).need_more);
  k = console::SkipOpenBody(kString, Bytes("\x1b\\rest"), false);
  EXPECT_EQ(k.open, kNothing);
  // ST is ESC and a backslash, two bytes; "rest" is left to be decoded as keys.
  EXPECT_EQ(k.consumed, 2u);
  k = console::SkipOpenBody(kString, {}, true);  // the wait passed, or the input ended
  EXPECT_FALSE(k.need_more);
  EXPECT_EQ(k.open, kNothing);
  EXPECT_EQ(k.consumed, 0u);
}

// A CSI or SS3 sequence too long to be a key is swallowed to its final
// byte, however long, and however the reads split it; up to the bound it is
// decided as always.
TEST(KeyDecoder, OverlongSequencesAreSwallowedToTheirFinalByte) {
  // One byte past the bound. In the first case the zeros and the 1 would still have the value 1,
  // which is Home, so only the length keeps it from being a key.
  const std::size_t over = console::kMaxSequenceBody + 1;
  const std::vector<Case> cases = {
      {"CSI of zeros that would be Home", "\x1b[" + std::string(over, '0') + "1~q", {'q'}},
      {"CSI with parameters and intermediates", "\x1b[" + std::string(over, ';') + "  !A7", {'7'}},
      {"CSI ended by a control byte", "\x1b[" + std::string(over, '5') + "\r", {13}},
      {"SS3 with many modifier digits", "\x1bO" + std::string(over, '5') + "Pz", {'z'}},
      {"cut short by the end of input", "\x1b[" + std::string(100000, '1'), {}},
      {"at the bound: still a key",
       "\x1b[" + std::string(console::kMaxSequenceBody - 1, '0') + "1~",
       {0, 0x47}},
  };
  CheckAll(cases);
  for (const Case& c : cases) {
    // The introducer takes two bytes, so a split at over + 1 puts exactly kMaxSequenceBody bytes
    // of body in the first read, and over + 2 puts one more, which crosses the bound. The last
    // split holds back only the final byte.
    for (std::size_t split : {std::size_t{1}, std::size_t{2}, std::size_t{100}, over, over + 1,
                              over + 2, c.bytes.size() - 1}) {
      // The case at the bound is exactly over + 2 bytes long, so that split would leave nothing
      // for the second read.
      if (split >= c.bytes.size()) continue;
      EXPECT_EQ(DecodeInPieces(c.bytes, split), c.codes) << c.what << ", split at " << split;
    }
  }
}

// Keypad keys give the plain characters with no leading 0. Each expected code is the final byte
// less 0x40: p (0x70) gives 0 (0x30), and M (0x4D) gives 13.
TEST(KeyDecoder, KeypadInApplicationMode) {
  CheckAll({
      {"digits", "\x1bOp\x1bOy", {'0', '9'}},
      {"operators", "\x1bOj\x1bOk\x1bOm\x1bOo\x1bOn", {'*', '+', '-', '/', '.'}},
      {"Enter", "\x1bOM", {13}},
  });
}

struct Prefix {
  const char* bytes;
  bool need_more;
};

// The decoder waits only while the next byte could change the answer. ESC ] 12345 may still become
// a reply, a sixth digit rules that out, and ESC ] 11 ; is already known as a reply, so its string
// is opened without waiting. ESC _ abc must wait, since only its end or the bound decides.
TEST(KeyDecoder, AsksForMoreOnlyInsideASequence) {
  const Prefix cases[] = {
      {"\x1b", true},
      {"\x1b[", true},
      {"\x1b[1", true},
      {"\x1b[1;", true},
      {"\x1b[1;5", true},
      {"\x1bO", true},
      {"\x1bO5", true},
      {"\x1b[[", true},
      {"\x1b[2", true},
      {"\x1b]", true},
      {"\x1bP", true},
      {"\x1b]x\x1b", false},
      {"\x1b]\x1b", false},
      {"\x1b]1", true},
      {"\x1b]12345", true},
      {"\x1b]123456", false},
      {"\x1b]11;", false},
      {"\x1b]11;\x1b", false},
      {"\x1b]l", true},
      {"\x1bP1", true},
      {"\x1bP1$", true},
      {"\x1bP1$r", false},
      {"\x1bP1q", false},
      {"\x1bPq", false},
      {"\x1b_abc", true},
      {"\x1b_abc\x1b", true},
      {"a", false},
      {"\x1b[A", false},
      {"\x1b"
       "b",
       false},
      {"\x1b\x1b", false},
      {"\x1b[1~", false},
  };
  for (const Prefix& c : cases) {
    const std::string s(c.bytes);
    const console::DecodedKey k = console::DecodeKey(
        std::span(reinterpret_cast<const unsigned char*>(s.data()), s.size()), false);
    EXPECT_EQ(k.need_more, c.need_more) << "bytes: " << testing::PrintToString(s);
  }
  EXPECT_TRUE(console::DecodeKey({}, false).need_more);
  // Empty input asks for more even at the end. DecodeInPieces relies on this to stop when its
  // second round has nothing left.
  EXPECT_TRUE(console::DecodeKey({}, true).need_more);
}

// The three bytes taken are ESC [ D and the two codes are 0 and 0x4B; xyz stays for later calls.
TEST(KeyDecoder, TakesOnlyTheFirstKey) {
  const std::string s = "\x1b[Dxyz";
  const console::DecodedKey k = console::DecodeKey(
      std::span(reinterpret_cast<const unsigned char*>(s.data()), s.size()), false);
  EXPECT_EQ(k.consumed, 3u);
  EXPECT_EQ(k.count, 2);
}

}  // namespace
