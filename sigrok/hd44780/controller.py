##
## SPDX-License-Identifier: MIT
##
## What an HD44780 does with the bytes it takes: the instruction set, the
## display data RAM with its address counter, and the window of it that a
## module of a given geometry shows.

BLANK = 0x20


def name_instruction(b):
    # (name, fields) of an instruction byte, as lptcheck names them.
    if b & 0x80:
        return 'DDRAM address', '0x%02X' % (b & 0x7F)
    if b & 0x40:
        return 'CGRAM address', '0x%02X' % (b & 0x3F)
    if b & 0x20:
        return 'function set', '%s, %s, %s' % (
            '8-bit' if b & 0x10 else '4-bit', '2 lines' if b & 0x08 else '1 line',
            '5x10 dots' if b & 0x04 else '5x8 dots')
    if b & 0x10:
        return ('shift display' if b & 0x08 else 'move cursor') + \
            (' right' if b & 0x04 else ' left'), ''
    if b & 0x08:
        return 'display on/off', '%s, %s, %s' % (
            'display on' if b & 0x04 else 'display off', 'cursor on' if b & 0x02 else 'cursor off',
            'blink on' if b & 0x01 else 'blink off')
    if b & 0x04:
        return 'entry mode', '%s, %s' % ('increment' if b & 0x02 else 'decrement',
                                         'display shift' if b & 0x01 else 'no shift')
    if b & 0x02:
        return 'return home', ''
    if b & 0x01:
        return 'clear display', ''
    return 'no instruction', ''


def is_long(b):
    # Clear display and return home take 1.52 ms; the rest 37 us.
    return b in (0x01, 0x02, 0x03)


def quote_codes(codes):
    # Codes as lptcheck prints them: printable ASCII as it is, '"' and '\'
    # escaped, every other code as \xNN.
    out = ''
    for c in codes:
        if c in (0x22, 0x5C):
            out += '\\' + chr(c)
        elif 0x20 <= c < 0x7F:
            out += chr(c)
        else:
            out += '\\x%02X' % c
    return '"' + out + '"'


# Character ROM A00 at 0xE0-0xFF, one cell each ('?' where Unicode has no
# one-cell form).
_GREEK_AND_SYMBOLS = ('\u03b1\u00e4\u03b2\u03b5\u03bc\u03c3\u03c1g\u221a?j\u02e3\u00a2\u00a3'
                      '\u00f1\u00f6pq\u03b8\u221e\u03a9\u00fc\u03a3\u03c0?y???\u00f7 \u2588')


def glyph(c):
    # What character ROM A00 shows for a code.
    if c < 0x10:
        return '\u2592'  # a CGRAM character
    if c < 0x20 or 0x80 <= c <= 0xA0:
        return ' '
    if c == 0x5C:
        return '\u00a5'
    if c == 0x7E:
        return '\u2192'
    if c == 0x7F:
        return '\u2190'
    if c < 0x80:
        return chr(c)
    if c == 0xDF:
        return '\u00b0'
    if c < 0xE0:
        return chr(0xFF61 + c - 0xA1)  # half-width katakana, in JIS X 0201 order
    return _GREEK_AND_SYMBOLS[c - 0xE0]


class Controller:
    """The controller's state after power-on reset: 8-bit interface, one
    line, display off, increment, no shift, memory blank."""

    def __init__(self, columns, lines, eight_bit=True):
        self.columns = columns
        self.lines = lines
        self.ddram = [BLANK] * 0x80
        self.cgram = [0] * 64
        self.address = 0
        self.in_cgram = False
        self.shift = 0
        self.display = False
        self.increment = True
        self.entry_shift = False
        self.eight_bit = eight_bit
        self.two_lines = False

    def line_length(self):
        return 40 if self.two_lines else 80

    def execute(self, b):
        # Carries out an instruction; a problem with it as text, or None.
        problem = None
        if b & 0x80:
            a = b & 0x7F
            if self.two_lines and (0x27 < a < 0x40 or a > 0x67):
                problem = 'DDRAM address 0x%02X does not exist with two lines' % a
                a = 0x40 if a < 0x40 else 0x00
            elif not self.two_lines and a > 0x4F:
                problem = 'DDRAM address 0x%02X does not exist with one line' % a
                a = 0x00
            self.address, self.in_cgram = a, False
        elif b & 0x40:
            self.address, self.in_cgram = b & 0x3F, True
        elif b & 0x20:
            was_two = self.two_lines
            self.eight_bit = bool(b & 0x10)
            self.two_lines = bool(b & 0x08)
            if was_two != self.two_lines:
                self.shift %= self.line_length()
                if not self.in_cgram:
                    self.address = 0
        elif b & 0x10:
            right = bool(b & 0x04)
            if b & 0x08:
                self.shift_display(not right)
            else:
                self.step_address(right)
        elif b & 0x08:
            self.display = bool(b & 0x04)
        elif b & 0x04:
            self.increment = bool(b & 0x02)
            self.entry_shift = bool(b & 0x01)
        elif b & 0x02:
            self.address, self.in_cgram, self.shift = 0, False, 0
        elif b & 0x01:
            self.ddram = [BLANK] * 0x80
            self.address, self.in_cgram, self.shift = 0, False, 0
            self.increment = True
        else:
            problem = 'instruction 0x00 is no instruction'
        return problem

    def write_data(self, code):
        if self.in_cgram:
            self.cgram[self.address] = code
            self.step_address(self.increment)
            return
        self.ddram[self.address] = code
        self.step_address(self.increment)
        # With S set the window follows the cursor: left when incrementing.
        if self.entry_shift:
            self.shift_display(self.increment)

    def read_data(self):
        # A data read gives the code at the address counter and moves it.
        if self.in_cgram:
            code = self.cgram[self.address]
        else:
            code = self.ddram[self.address]
        self.step_address(self.increment)
        return code

    def step_address(self, up):
        if self.in_cgram:
            self.address = (self.address + (1 if up else -1)) & 0x3F
            return
        a = self.address
        if self.two_lines:
            # 0x27 -> 0x40 and 0x67 -> 0x00 upwards, the reverse downwards.
            nxt = {0x27: 0x40, 0x67: 0x00} if up else {0x40: 0x27, 0x00: 0x67}
            self.address = nxt.get(a, a + (1 if up else -1))
        else:
            self.address = (a + (1 if up else -1)) % 0x50

    def shift_display(self, left):
        n = self.line_length()
        self.shift = (self.shift + (1 if left else n - 1)) % n

    def start_addresses(self):
        # The DDRAM address at which each of the module's lines starts when
        # the display is not shifted: lines 3 and 4 of a 4-line module
        # continue lines 1 and 2 after the width (16x4: 0x10 and 0x50).
        if not self.two_lines:
            return [0x00]
        starts = [0x00, 0x40][:self.lines]
        if self.lines == 4:
            starts += [self.columns, 0x40 + self.columns]
        return starts

    def visible(self):
        # The codes each line of the module shows, the display shift applied.
        n = self.line_length()
        out = []
        for start in self.start_addresses():
            base = 0x40 if start >= 0x40 else 0x00
            first = start - base
            out.append([self.ddram[base + (first + c + self.shift) % n]
                        for c in range(self.columns)])
        return out
