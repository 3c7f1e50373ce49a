// SPDX-License-Identifier: MIT
// Terminal bytes to PC keys: what getch() returns for the bytes a Linux
// terminal sends when a key is pressed. Pure; no I/O, no clock.
//
// A plain byte is its own key, except the NUL byte (Ctrl-@, Ctrl-Space),
// which arrives as 0 then 0x03, as Ctrl-2 does on the PC, so that a lone 0
// never makes a caller take the next key for a scan code.
//
// A function, cursor or Alt key arrives as two codes: 0, then the PC
// keyboard's scan code. Sequences decoded ("n" a number, "m" an xterm
// modifier parameter 1 + (1 Shift | 2 Alt | 4 Ctrl | 8 Meta)):
//
//   key        CSI (xterm, VT220)            SS3         other         PC code
//   Up         ESC [ A, ESC [ 1;m A          ESC O A     rxvt ESC [ a  0x48
//   Down       ESC [ B, ESC [ 1;m B          ESC O B     rxvt ESC [ b  0x50
//   Right      ESC [ C, ESC [ 1;m C          ESC O C     rxvt ESC [ c  0x4D
//   Left       ESC [ D, ESC [ 1;m D          ESC O D     rxvt ESC [ d  0x4B
//   Home       ESC [ H, ESC [ 1~, ESC [ 7~   ESC O H                   0x47
//   End        ESC [ F, ESC [ 4~, ESC [ 8~   ESC O F                   0x4F
//   Insert     ESC [ 2~                                                0x52
//   Delete     ESC [ 3~                                                0x53
//   Page Up    ESC [ 5~                                                0x49
//   Page Down  ESC [ 6~                                                0x51
//   F1-F4      ESC [ 11~..14~, ESC [ 1;m P..S ESC O P..S linux ESC [ [ A..D 0x3B-0x3E
//   F5         ESC [ 15~                                 linux ESC [ [ E    0x3F
//   F6-F10     ESC [ 17~..21~                                          0x40-0x44
//   F11, F12   ESC [ 23~, ESC [ 24~                                    0x85, 0x86
//   Shift-Tab  ESC [ Z                                                 0x0F
//
// The "n ~" keys also take a modifier as "n;m ~", or rxvt's finals "$"
// (Shift), "^" (Ctrl), "@" (Ctrl+Shift); SS3 keys may carry a modifier digit
// ("ESC O 5 A"), and rxvt's "ESC O a..d" are Ctrl+arrows. A modified key gives
// the PC's code for that combination where the PC has one (Alt before Ctrl
// before Shift, as the PC BIOS decides): Shift+F1-F10 0x54-0x5D, Ctrl+F1-F10
// 0x5E-0x67, Alt+F1-F10 0x68-0x71, F11/F12 with Shift 0x87/0x88, Ctrl
// 0x89/0x8A, Alt 0x8B/0x8C; Ctrl+ Left 0x73, Right 0x74, End 0x75, PgDn 0x76,
// Home 0x77, PgUp 0x84, Up 0x8D, Down 0x91, Ins 0x92, Del 0x93; Alt+ Home
// 0x97, Up 0x98, PgUp 0x99, Left 0x9B, Right 0x9D, End 0x9F, Down 0xA0, PgDn
// 0xA1, Ins 0xA2, Del 0xA3. Shift+cursor keys give the plain code.
//
// Keypad keys in application mode (ESC O p..y, j..o, X, M) are the characters
// printed on them ("0".."9", "*+,-./", "=", Enter as CR).
//
// Alt+key, which terminals send as ESC and the key, gives 0 and the PC Alt
// code of that key on a US layout, shifted or not: letters Q..P 0x10-0x19,
// A..L 0x1E-0x26, Z..M 0x2C-0x32; digits 1..9, 0 0x78-0x81; "-" 0x82, "="
// 0x83, "[" 0x1A, "]" 0x1B, ";" 0x27, "'" 0x28, "`" 0x29, "\" 0x2B, "," 0x33,
// "." 0x34, "/" 0x35, Backspace 0x0E, Enter 0x1C, Tab 0xA5. ESC followed by
// anything else (a control character, a blank, ESC itself, a byte >= 0x80) is
// the Escape key 0x1B; the byte after it is decoded on its own.
//
// A lone ESC is the Escape key once no byte follows it (the caller decides
// that after a short wait, or at the end of input). A well-formed CSI or SS3
// sequence that is not in the table above is swallowed whole: it yields no
// key, so its bytes never reach a menu as keys. So is a malformed one (a byte
// outside the sequence grammar ends it, and is not part of it) and one cut
// short by the end of input or the wait.
//
// Control strings, which terminals send as replies (a window title report
// "ESC ] l title ESC \", an OSC 11 colour reply "ESC ] 11;rgb:... BEL", a
// DECRQSS reply "ESC P 1 $ r ... ESC \"), are swallowed whole too, body and
// all, but only in the forms terminals reply with; the same introducers are
// Alt keys too ("ESC ]" Alt+], "ESC P" Alt+Shift+P, "ESC X" Alt+Shift+X,
// "ESC ^" Alt+^, "ESC _" Alt+_), and a person who types one of them and then
// more keys must get those keys:
//
//   string  a reply when it begins         ends at
//   OSC     ESC ] digits ;                 BEL, or ST (ESC \)
//   DCS     ESC P 0$r 1$r 0+r 1+r !| >|    BEL, or ST
//           1$s 2$s 1$u 2$u
//   OSC     ESC ] l, ESC ] L (title and    BEL or ST, within kMaxShortStringBody
//           icon label reports)
//   SOS     ESC X                          BEL or ST, within kMaxShortStringBody
//   PM      ESC ^                          BEL or ST, within kMaxShortStringBody
//   APC     ESC _                          BEL or ST, within kMaxShortStringBody
//
// A reply, once its beginning is there, is swallowed up to its end however
// long it is. An ESC in its body that does not begin ST ends it and begins a
// sequence of its own; so do the end of input and the wait (a reply comes in
// one write). The strings of the last four rows are strings only when their
// end is there, within the bound; until then the decoder asks for more.
// Anything else after the introducer (or an ESC that is not ST before the
// end of a short string, or the bound passed, or the input ending first) makes the
// introducer the Alt key it also is, and the bytes after it are keys. A reply may be
// longer than the bytes at hand: the decoder swallows what it has and says
// the string is still open; the caller then passes what follows to
// SkipOpenBody until the string ends, so no byte of it is ever a key and
// none needs to be kept.
//
// A CSI or SS3 sequence whose parameters and intermediates run past
// kMaxSequenceBody bytes is no key and no reply anyone sends: it is
// swallowed up to and with its final byte the same way, however long, as an
// open sequence when the bytes at hand end before its final byte.
#pragma once

#include <cstddef>
#include <span>

namespace console {

struct DecodedKey {
  // true: the bytes given end inside a sequence that may still be completed;
  // feed more bytes, or call again with no_more_bytes once none will come.
  bool need_more = false;
  // Bytes that make up this key (> 0 unless need_more).
  std::size_t consumed = 0;
  // 0 (a sequence swallowed), 1 (a plain key) or 2 (0 and a scan code).
  int count = 0;
  unsigned char codes[2] = {0, 0};
  // What the bytes consumed leave open, to be swallowed by SkipOpenBody
  // with what follows: a control string whose end has not come, or the tail
  // of an overlong CSI or SS3 sequence. count is 0 when it is not kNothing.
  enum class Open : unsigned char { kNothing, kString, kSequence };
  Open open = Open::kNothing;
};

// Parameters and intermediates of a CSI or SS3 sequence beyond this many
// bytes make it overlong (the longest key has 7, terminal replies a few dozen).
inline constexpr std::size_t kMaxSequenceBody = 256;

// A string with no reply introducer (SOS, PM, APC, an OSC title report) whose
// end does not begin within this many bytes is no string.
inline constexpr std::size_t kMaxShortStringBody = 1024;

// Decodes the key at the front of bytes. no_more_bytes: nothing will follow
// the bytes given (the wait after them has passed, or the input ended), so a
// sequence still open is decided now. With empty bytes, need_more is set.
DecodedKey DecodeKey(std::span<const unsigned char> bytes, bool no_more_bytes);

// The rest of what DecodeKey (or an earlier call of this) left `open`, from
// the front of bytes: consumed counts the bytes that belong to it, its end
// included (a string's BEL or ST, a sequence's final byte 0x40-0x7E; any
// other byte outside 0x20-0x3F ends a sequence before it). open stays set
// while the end has not come; need_more is set when bytes is empty, or for a
// string a lone ESC, which may be the start of ST. With no_more_bytes it
// ends where the bytes do. count is always 0.
DecodedKey SkipOpenBody(DecodedKey::Open open, std::span<const unsigned char> bytes,
                        bool no_more_bytes);

// How long a caller waits for the rest of a sequence before it decides with
// no_more_bytes. Terminals send a sequence in one write, so its bytes
// normally arrive together; the wait only covers a split on a slow link.
inline constexpr int kEscapeWaitMs = 100;

}  // namespace console
