##
## SPDX-License-Identifier: MIT
##

import sigrokdecode as srd

from .controller import Controller, glyph, is_long, name_instruction, quote_codes
from .figures import BUS_TIMING, CLEAR_HOME_EXECUTION, SHORT_EXECUTION
from .judge import BROKEN, HELD, UNDECIDED, Judge, duration

# Channel indices: the required channels first, then the optional ones.
RS, E, D4, D5, D6, D7, RW, D0, D1, D2, D3 = range(11)

# Annotation classes.
(A_TRANSFER, A_NIBBLE, A_INSTRUCTION, A_DATA_WRITE, A_BUSY_READ, A_DATA_READ, A_TEXT,
 A_DISPLAY, A_WARNING, A_NOT_CHECKED) = range(10)

# Longest text run in one annotation, as lptcheck cuts them.
MAX_TEXT = 256


class Decoder(srd.Decoder):
    api_version = 3
    id = 'hd44780'
    name = 'HD44780'
    longname = 'Hitachi HD44780 LCD controller'
    desc = 'Character LCD controller on a 4- or 8-bit parallel bus.'
    license = 'mit'
    inputs = ['logic']
    outputs = []
    tags = ['Display']
    channels = (
        {'id': 'rs', 'name': 'RS', 'desc': 'Register select (0 instruction, 1 data)'},
        {'id': 'e', 'name': 'E', 'desc': 'Enable (data taken on its falling edge)'},
        {'id': 'd4', 'name': 'D4', 'desc': 'Data line 4'},
        {'id': 'd5', 'name': 'D5', 'desc': 'Data line 5'},
        {'id': 'd6', 'name': 'D6', 'desc': 'Data line 6'},
        {'id': 'd7', 'name': 'D7', 'desc': 'Data line 7 (busy flag when read)'},
    )
    optional_channels = (
        {'id': 'rw', 'name': 'R/W', 'desc': 'Read/write (low: write; unwired: write-only)'},
        {'id': 'd0', 'name': 'D0', 'desc': 'Data line 0 (8-bit bus only)'},
        {'id': 'd1', 'name': 'D1', 'desc': 'Data line 1 (8-bit bus only)'},
        {'id': 'd2', 'name': 'D2', 'desc': 'Data line 2 (8-bit bus only)'},
        {'id': 'd3', 'name': 'D3', 'desc': 'Data line 3 (8-bit bus only)'},
    )
    options = (
        {'id': 'supply', 'desc': 'Supply row of the timing table',
         'default': '2.7-4.5 V', 'values': ('2.7-4.5 V', '4.5-5.5 V')},
        {'id': 'columns', 'desc': 'Columns of the module', 'default': 16,
         'values': (8, 16, 20, 24, 40)},
        {'id': 'lines', 'desc': 'Lines of the module', 'default': 2, 'values': (1, 2, 4)},
        {'id': 'bus', 'desc': 'Interface mode at the start (8-bit after power-up)',
         'default': '8-bit', 'values': ('8-bit', '4-bit')},
        {'id': 'times', 'desc': 'Edge times: sampled (analyser) or exact (simulator)',
         'default': 'sampled', 'values': ('sampled', 'exact')},
    )
    annotations = (
        ('transfer', 'Transfer'),
        ('nibble', 'Nibble'),
        ('instruction', 'Instruction'),
        ('data-write', 'Data write'),
        ('busy-read', 'Busy flag and address read'),
        ('data-read', 'Data read'),
        ('text', 'Text'),
        ('display', 'Display'),
        ('warning', 'Warning'),
        ('not-checked', 'Not checked'),
    )
    annotation_rows = (
        ('transfers', 'Transfers', (A_TRANSFER, A_NIBBLE)),
        ('commands', 'Instructions and data',
         (A_INSTRUCTION, A_DATA_WRITE, A_BUSY_READ, A_DATA_READ)),
        ('texts', 'Text', (A_TEXT,)),
        ('displays', 'Display', (A_DISPLAY,)),
        ('warnings', 'Warnings', (A_WARNING, A_NOT_CHECKED)),
    )

    def __init__(self):
        self.reset()

    def reset(self):
        self.samplerate = None
        self.judge = None
        self.lcd = None
        self.noted = set()
        self.shown = None
        self.text = None
        # Edges and changes, in samples; None until seen.
        self.rise = None
        self.fall = None
        self.rs_changed = None
        self.data_changed = None
        self.pulse_data_changed = None
        self.rs_hold_open = False
        self.data_hold_open = False
        self.last_was_read = False
        # 4-bit mode: the first half of a byte.
        self.high = None
        # The controller's execution: when the last byte was taken and how
        # long it runs.
        self.busy_from = None
        self.busy_needs = 0
        self.busy_what = ''
        self.display_seen = False

    def metadata(self, key, value):
        if key == srd.SRD_CONF_SAMPLERATE:
            self.samplerate = value

    def start(self):
        self.out_ann = self.register(srd.OUTPUT_ANN)
        self.timing = BUS_TIMING[self.options['supply']]
        columns, lines = int(self.options['columns']), int(self.options['lines'])
        if columns not in (8, 16, 20, 24, 40) or lines not in (1, 2, 4):
            raise Exception('%d columns and %d lines: modules have 8, 16, 20, 24 or 40 '
                            'columns and 1, 2 or 4 lines' % (columns, lines))
        if columns == 40 and lines == 4:
            raise Exception('40x4 modules have two controllers and two E lines: '
                            'decode each half with its own E')
        self.lcd = Controller(columns, lines, self.options['bus'] == '8-bit')
        self.shown = self.display_state()

    # Annotations.

    def put_ann(self, ss, es, cls, texts):
        self.put(ss, max(ss, es), self.out_ann, [cls, texts])

    def warn(self, s, text, symbol=None):
        long = text + (' (%s)' % symbol if symbol else '')
        self.put_ann(s, s, A_WARNING, [long, symbol or text])

    def not_checked(self, s, key, text, why):
        if key in self.noted:
            return
        self.noted.add(key)
        self.put_ann(s, s, A_NOT_CHECKED, ['not checked: %s (%s)' % (text, why),
                                           'not checked: %s' % text, 'n/c'])

    # Timing.

    def at_least(self, s, samples, symbol, rule, message):
        # A minimum: `message` (with the measured time) when broken.
        if self.judge is None:
            return
        minimum = self.timing[symbol]
        v = self.judge.at_least(samples, minimum)
        if v == BROKEN:
            self.warn(s, message % (self.judge.measured(samples), duration(minimum)), symbol)
        elif v == UNDECIDED:
            self.not_checked(s, symbol, rule % duration(minimum),
                             'finer than the capture resolves')

    def on_changes(self, s, before, now):
        rs_moved = before[RS] != now[RS]
        rw_moved = self.has_rw and before[RW] != now[RW]
        e_was_high = before[E] == 1
        if rs_moved or rw_moved:
            name = 'RS' if rs_moved else 'R/W'
            if e_was_high and now[E] == 1:
                self.warn(s, '%s changed while E was high' % name)
            elif self.rs_hold_open and not e_was_high:
                self.rs_hold_open = False
                self.at_least(s, s - self.fall, 'tAH',
                              'RS and R/W held at least %s after E falls',
                              name + ' changed %s after E fell, hold time is %s')
            self.rs_changed = s
        if self.bus(before) != self.bus(now):
            if e_was_high and now[E] == 1:
                self.pulse_data_changed = s
            elif self.data_hold_open and not e_was_high:
                self.data_hold_open = False
                if self.last_was_read:
                    self.at_least(s, s - self.fall, 'tDHR',
                                  'read data held at least %s after E falls',
                                  'read data changed %s after E fell, hold time is %s')
                else:
                    self.at_least(s, s - self.fall, 'tH',
                                  'data held at least %s after E falls',
                                  'data changed %s after E fell, hold time is %s')
            self.data_changed = s

    def on_rise(self, s):
        if self.rs_changed is not None:
            self.at_least(s, s - self.rs_changed, 'tAS',
                          'RS and R/W set up at least %s before E rises',
                          'RS or R/W changed %s before E rose, set-up time is %s')
        if self.rise is not None:
            self.at_least(s, s - self.rise, 'tcycE', 'E cycle (rise to rise) at least %s',
                          'E cycle of %s (rise to rise), shorter than %s')
        self.rise = s
        # The bus changing in the rise's own sample has the read data valid
        # no later than that sample: judged, not taken as there before.
        self.pulse_data_changed = s if self.data_changed == s else None

    def on_fall(self, s, before, now):
        # E high since before the capture began has no rise to measure from.
        rose = self.rise if self.rise is not None and (
            self.fall is None or self.rise > self.fall) else None
        if rose is not None:
            self.at_least(s, s - rose, 'PWEH', 'E high at least %s',
                          'E pulse of %s, shorter than %s')
        read = self.has_rw and before[RW] == 1
        if before[RS] != now[RS] or (self.has_rw and before[RW] != now[RW]):
            self.at_least(s, 0, 'tAH', 'RS and R/W held at least %s after E falls',
                          'RS or R/W changed %s after E fell (at the falling edge), '
                          'hold time is %s')
        if read:
            if rose is not None and self.pulse_data_changed is not None and self.judge:
                maximum = self.timing['tDDR']
                v = self.judge.at_most(self.pulse_data_changed - rose, maximum)
                if v == BROKEN:
                    self.warn(s, 'read data valid %s after E rose, later than %s' % (
                        self.judge.measured(self.pulse_data_changed - rose),
                        duration(maximum)), 'tDDR')
                elif v == UNDECIDED:
                    self.not_checked(s, 'tDDR', 'read data valid at most %s after E rises'
                                     % duration(maximum), 'finer than the capture resolves')
            if self.data_changed == s:
                # The bus let go in the fall's own sample: no hold measured.
                self.at_least(s, 0, 'tDHR', 'read data held at least %s after E falls',
                              'read data changed %s after E fell, hold time is %s')
        elif self.data_changed is not None:
            self.at_least(s, s - self.data_changed, 'tDSW',
                          'data set up at least %s before E falls',
                          'data changed %s before E fell, set-up time is %s')
        self.fall = s
        self.rs_hold_open = True
        # A change at the falling edge itself was judged above (as a write's
        # set-up, or a read's hold).
        self.data_hold_open = self.data_changed != s
        self.last_was_read = read
        self.transfer(rose if rose is not None else s, s, before, read)

    # Transfers.

    def bus(self, pins):
        # D7-D4, and D3-D0 where they are wired (0 where not).
        b = (pins[D7] << 7) | (pins[D6] << 6) | (pins[D5] << 5) | (pins[D4] << 4)
        if self.eight_wires:
            b |= (pins[D3] << 3) | (pins[D2] << 2) | (pins[D1] << 1) | pins[D0]
        return b

    def transfer(self, ss, es, pins, read):
        rs = pins[RS]
        b = self.bus(pins)
        kind = ('read ' if read else 'write ') + ('data' if rs else 'instruction')
        what = 'data write' if rs else 'instruction'
        if self.lcd.eight_bit:
            self.put_ann(ss, es, A_TRANSFER, ['%s 0x%02X' % (kind, b), '0x%02X' % b])
            if read:
                self.end_text()
                self.read(ss, es, rs, b)
            elif not self.refused_while_busy(ss, es, rs, '%s 0x%02X' % (what, b)):
                self.byte(ss, es, rs, b)
            return
        nibble = b >> 4
        half = 'high' if self.high is None else 'low'
        self.put_ann(ss, es, A_NIBBLE, ['%s, %s nibble 0x%X' % (kind, half, nibble),
                                        '%s 0x%X' % (half, nibble), '%X' % nibble])
        # A busy controller does not take the transfer: the next one is
        # the same half again.
        if not read and self.refused_while_busy(
                ss, es, rs, '%s %s nibble 0x%X' % (what, half, nibble)):
            return
        if self.high is None:
            self.high = (ss, rs, nibble)
            return
        first, first_rs, high = self.high
        self.high = None
        if first_rs != rs:
            self.warn(es, 'RS differs between the two halves of a byte')
        if read:
            self.end_text()
            self.read(first, es, first_rs, (high << 4) | nibble)
        else:
            self.byte(first, es, first_rs, (high << 4) | nibble)

    def refused_while_busy(self, ss, es, rs, what):
        # True when the transfer came while the last byte still executed:
        # the controller ignores it.
        if self.busy_from is None or self.judge is None:
            return False
        v = self.judge.at_least(es - self.busy_from, self.busy_needs)
        if v == UNDECIDED:
            self.not_checked(es, 'busy', 'the controller done executing before the next '
                             'transfer', 'finer than the capture resolves')
        if v != BROKEN:
            return False
        self.end_text()
        self.warn(es, '%s while the last %s is still executing (%s after it, needs %s); '
                  'ignored' % (what, self.busy_what, self.judge.measured(es - self.busy_from),
                               duration(self.busy_needs)), 'busy')
        self.put_ann(ss, es, A_DATA_WRITE if rs else A_INSTRUCTION,
                     ['%s ignored (busy)' % what, 'ignored'])
        return True

    def byte(self, ss, es, rs, b):
        # A byte the controller took: it executes from the falling edge of
        # E that completed it.
        self.busy_from = es
        if rs:
            self.busy_needs = SHORT_EXECUTION
            self.busy_what = 'data write 0x%02X' % b
            self.data_write(ss, es, b)
        else:
            self.busy_needs = CLEAR_HOME_EXECUTION if is_long(b) else SHORT_EXECUTION
            self.busy_what = 'instruction 0x%02X' % b
            self.instruction(ss, es, b)

    def instruction(self, ss, es, b):
        self.end_text()
        name, fields = name_instruction(b)
        long = '%s: %s (0x%02X)' % (name, fields, b) if fields else '%s (0x%02X)' % (name, b)
        self.put_ann(ss, es, A_INSTRUCTION, [long, '%s (0x%02X)' % (name, b), '0x%02X' % b])
        was_eight = self.lcd.eight_bit
        if b & 0xF8 == 0x08:
            self.display_seen = True
        problem = self.lcd.execute(b)
        if problem:
            self.warn(es, problem)
        if was_eight != self.lcd.eight_bit:
            self.high = None
        self.show_display(ss, es)

    def data_write(self, ss, es, code):
        memory = 'CGRAM' if self.lcd.in_cgram else 'DDRAM'
        address = self.lcd.address
        self.put_ann(ss, es, A_DATA_WRITE,
                     ['data write %s to %s 0x%02X' % (quote_codes([code]), memory, address),
                      'data %s' % quote_codes([code]), glyph(code)])
        if self.text is not None and (self.text['memory'] != memory or
                                      len(self.text['codes']) >= MAX_TEXT):
            self.end_text()
        if self.text is None:
            self.text = {'ss': ss, 'memory': memory, 'address': address, 'codes': []}
        self.text['codes'].append(code)
        self.text['es'] = es
        self.lcd.write_data(code)

    def read(self, ss, es, rs, b):
        if rs:
            memory = 'CGRAM' if self.lcd.in_cgram else 'DDRAM'
            address = self.lcd.address
            self.lcd.read_data()
            self.put_ann(ss, es, A_DATA_READ,
                         ['data read 0x%02X from %s 0x%02X' % (b, memory, address),
                          'read 0x%02X' % b, '0x%02X' % b])
            return
        busy = bool(b & 0x80)
        self.put_ann(ss, es, A_BUSY_READ,
                     ['busy flag %d, address 0x%02X' % (busy, b & 0x7F),
                      'BF %d AC 0x%02X' % (busy, b & 0x7F), 'BF %d' % busy])
        if not busy:
            # The controller says it is done: the next write may follow.
            self.busy_from = None

    def end_text(self):
        if self.text is None:
            return
        t, self.text = self.text, None
        quoted = quote_codes(t['codes'])
        where = ' at 0x%02X' % t['address'] if t['memory'] == 'DDRAM' else \
            ' to CGRAM at 0x%02X' % t['address']
        self.put_ann(t['ss'], t['es'], A_TEXT, ['text %s%s' % (quoted, where), quoted])
        self.show_display(t['ss'], t['es'])

    def display_state(self):
        return tuple(''.join(glyph(c) for c in line) for line in self.lcd.visible()), \
            self.lcd.display

    def show_display(self, ss, es):
        # What the module shows, whenever it changed.
        shown = self.display_state()
        if shown == self.shown:
            return
        self.shown = shown
        lines = shown[0]
        joined = ' | '.join('"%s"' % line for line in lines)
        # Off only where a display control said so: a capture begun after
        # the initialisation has not seen it.
        off = ' (display off)' if self.display_seen and not self.lcd.display else ''
        self.put_ann(ss, es, A_DISPLAY, [joined + off, joined])

    # The loop.

    def decode(self):
        self.has_rw = self.has_channel(RW)
        low = [self.has_channel(i) for i in (D0, D1, D2, D3)]
        if any(low) and not all(low):
            raise Exception('wire D0-D3 all (8-bit bus) or none of them (4-bit bus)')
        self.eight_wires = all(low)
        if self.samplerate:
            self.judge = Judge(self.samplerate, self.options['times'] == 'exact')
            period = self.judge.period_ps()
            if self.options['times'] == 'sampled' and period > self.timing['PWEH']:
                self.not_checked(0, 'pulses', 'every E pulse seen', 'the sample period %s is '
                                 'longer than the shortest E pulse, %s; pulses may have been '
                                 'missed' % (duration(period), duration(self.timing['PWEH'])))
        else:
            self.not_checked(0, 'rate', 'bus timing', 'no sample rate')
        watched = [RS, E, D4, D5, D6, D7] + ([RW] if self.has_rw else []) + \
            ([D0, D1, D2, D3] if self.eight_wires else [])
        conditions = [{i: 'e'} for i in watched]
        before = self.wait({'skip': 0})
        while True:
            try:
                now = self.wait(conditions)
            except SystemError:
                # The end of the capture: what is still open is written out.
                self.end_text()
                raise
            s = self.samplenum
            self.on_changes(s, before, now)
            if now[E] and not before[E]:
                self.on_rise(s)
            elif before[E] and not now[E]:
                self.on_fall(s, before, now)
            before = now
