##
## SPDX-License-Identifier: MIT
##

import sigrokdecode as srd

from . import figures as f
from .judge import BROKEN, UNDECIDED, Judge, duration

DQ, CLK, RST = range(3)

# Annotation classes.
A_BIT, A_COMMAND, A_DATA, A_TRANSACTION, A_WARNING, A_NOT_CHECKED = range(6)


def celsius(value):
    # Nine bits, two's complement, in half degrees.
    count = value - 0x200 if value & 0x100 else value
    return count / 2.0


def describe_value(command, value, bits):
    # "0x02F = 23.5 °C", or the configuration's flags; and a short form
    # ("23.5 °C", "0x08") for a narrow view.
    text = '0x%0*X' % (3 if bits > 8 else 2, value)
    name, _, _, degrees = f.COMMANDS[command]
    if degrees:
        return text + ' = %.1f \u00b0C' % celsius(value), '%.1f \u00b0C' % celsius(value)
    if bits == 8:
        flags = ', '.join('%s %d' % (flag, 1 if value & mask else 0)
                          for mask, flag in f.CONFIG_BITS)
        return text + ' (' + flags + ')', text
    return text, text


class Transaction:
    def __init__(self, rose):
        self.rose = rose
        self.bits = []          # (sample of the CLK rise, bit)
        self.command = None     # known after eight bits
        self.chip_sends = False


class Decoder(srd.Decoder):
    api_version = 3
    id = 'ds1620'
    name = 'DS1620'
    longname = 'Dallas/Maxim DS1620 thermometer'
    desc = 'Digital thermometer and thermostat, three-wire port.'
    license = 'mit'
    inputs = ['logic']
    outputs = []
    tags = ['IC', 'Sensor']
    channels = (
        {'id': 'dq', 'name': 'DQ', 'desc': 'Data in and out'},
        {'id': 'clk', 'name': 'CLK', 'desc': 'Clock (CLK/CONV)'},
        {'id': 'rst', 'name': 'RST', 'desc': '/RST (high during a transaction)'},
    )
    options = (
        {'id': 'times', 'desc': 'Edge times: sampled (analyser) or exact (simulator)',
         'default': 'sampled', 'values': ('sampled', 'exact')},
    )
    annotations = (
        ('bit', 'Bit'),
        ('command', 'Command'),
        ('data', 'Data'),
        ('transaction', 'Transaction'),
        ('warning', 'Warning'),
        ('not-checked', 'Not checked'),
    )
    annotation_rows = (
        ('bits', 'Bits', (A_BIT,)),
        ('fields', 'Fields', (A_COMMAND, A_DATA)),
        ('transactions', 'Transactions', (A_TRANSACTION,)),
        ('warnings', 'Warnings', (A_WARNING, A_NOT_CHECKED)),
    )

    def __init__(self):
        self.reset()

    def reset(self):
        self.samplerate = None
        self.judge = None
        self.noted = set()
        self.tx = None
        self.rst_fell = None
        self.clk_rose = None
        self.clk_fell = None
        self.clk_edge = None
        self.dq_changed = None
        self.rise_took_pc_bit = False
        self.hold_open = False
        self.awaiting_chip_bit = False
        # The chip's conversions and EEPROM writes, as far as the capture
        # shows them.
        self.conversion_started = None
        self.converting = False
        self.one_shot = False
        self.eeprom_started = None

    def metadata(self, key, value):
        if key == srd.SRD_CONF_SAMPLERATE:
            self.samplerate = value

    def start(self):
        self.out_ann = self.register(srd.OUTPUT_ANN)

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

    def at_least(self, s, since, minimum, symbol, rule, message):
        # A minimum from sample `since` to `s`; `message` (with the measured
        # time and the figure) when broken.
        if self.judge is None or since is None:
            return
        v = self.judge.at_least(s - since, minimum)
        if v == BROKEN:
            self.warn(s, message % (self.judge.measured(s - since), duration(minimum)), symbol)
        elif v == UNDECIDED:
            self.not_checked(s, symbol, rule % duration(minimum) + ' (%s)' % symbol,
                             'finer than the capture resolves')

    # Edges within a transaction.

    def on_dq_change(self, s, clk_rises):
        if self.tx.chip_sends:
            if self.awaiting_chip_bit and self.judge:
                self.awaiting_chip_bit = False
                v = self.judge.at_most(s - self.clk_fell, f.TCDD)
                if v == BROKEN:
                    self.warn(s, 'DQ valid %s after CLK fell, later than %s' % (
                        self.judge.measured(s - self.clk_fell), duration(f.TCDD)), 'tCDD')
                elif v == UNDECIDED:
                    self.not_checked(s, 'tCDD', 'DQ valid at most 150 ns after CLK falls while '
                                     'the DS1620 sends (tCDD)', 'finer than the capture resolves')
        elif self.hold_open and not clk_rises:
            self.hold_open = False
            self.at_least(s, self.clk_rose, f.TCDH, 'tCDH', 'DQ held at least %s after CLK rises',
                          'DQ changed %s after CLK rose, hold time is %s')
        self.dq_changed = s

    def on_clk_edge(self, s, rises, dq):
        tx = self.tx
        if self.clk_edge is None or self.clk_edge < tx.rose:
            self.at_least(s, tx.rose, f.TCC, 'tCC',
                          'first CLK edge at least %s after /RST rises',
                          'first CLK edge %s after /RST rose, set-up time is %s')
        self.clk_edge = s
        if not rises:
            if self.clk_rose is not None and self.clk_rose >= tx.rose:
                self.at_least(s, self.clk_rose, f.TCH, 'tCH', 'CLK high at least %s',
                              'CLK high for %s, shorter than %s')
            self.clk_fell = s
            self.awaiting_chip_bit = tx.chip_sends
            return
        if self.clk_fell is not None and self.clk_fell >= tx.rose:
            self.at_least(s, self.clk_fell, f.TCL, 'tCL', 'CLK low at least %s',
                          'CLK low for %s, shorter than %s')
        pc_sends = not tx.chip_sends
        if pc_sends and self.dq_changed is not None and self.dq_changed >= tx.rose:
            self.at_least(s, self.dq_changed, f.TDC, 'tDC', 'DQ set up at least %s before CLK rises',
                          'DQ changed %s before CLK rose, set-up time is %s')
        self.clk_rose = s
        self.rise_took_pc_bit = pc_sends
        self.hold_open = pc_sends
        self.awaiting_chip_bit = False
        # The DS1620 samples DQ on the rising edge of CLK; when it sends,
        # its bit is on the line by then too.
        if tx.bits:
            prev_s, prev_bit = tx.bits[-1]
            self.put_ann(prev_s, s, A_BIT, ['%d' % prev_bit])
        tx.bits.append((s, dq))
        if len(tx.bits) == 8:
            self.command_complete(s)

    def command_complete(self, s):
        tx = self.tx
        tx.command = sum(bit << i for i, (_, bit) in enumerate(tx.bits))
        known = f.COMMANDS.get(tx.command)
        if known is None:
            return
        tx.chip_sends = known[2]
        if tx.chip_sends:
            self.not_checked(s, 'contention', 'DQ left to the DS1620 while it sends',
                             'one wire does not show who drives it')
        if tx.command == f.START_CONVERT:
            if not (self.converting and not self.one_shot):
                self.conversion_started = s
            self.converting = True
        elif tx.command == f.STOP_CONVERT:
            self.converting = False
        elif tx.command == f.READ_TEMPERATURE:
            self.check_conversion_done(s)
        elif tx.command in f.WRITES and self.eeprom_started is not None and self.judge:
            v = self.judge.at_least(tx.rose - self.eeprom_started, f.TWR)
            if v == BROKEN:
                self.warn(s, 'EEPROM write started while one is in progress (/RST rose %s after '
                          'the last write began; it takes %s)' % (
                              self.judge.measured(tx.rose - self.eeprom_started),
                              duration(f.TWR)), 'tWR')

    def check_conversion_done(self, s):
        # The temperature register holds the last finished conversion.
        if self.conversion_started is None:
            self.not_checked(s, 'tTC', 'temperature read after a finished conversion (tTC)',
                             'no conversion started in the capture before the read; one may '
                             'have been started before it began')
            return
        if self.judge is None:
            return
        since = s - self.conversion_started
        v = self.judge.at_least(since, f.TTC)
        if v == BROKEN:
            self.warn(s, 'temperature read %s after the conversion started, before it can '
                      'have ended (up to %s)' % (self.judge.measured(since), duration(f.TTC)),
                      'tTC')

    # Transactions.

    def on_rst_rise(self, s):
        self.at_least(s, self.rst_fell, f.TCWH, 'tCWH',
                      '/RST low for at least %s between transactions',
                      '/RST low for %s between transactions, shorter than %s')
        self.tx = Transaction(s)
        self.hold_open = False
        self.awaiting_chip_bit = False

    def on_rst_fall(self, s):
        tx, self.tx = self.tx, None
        self.rst_fell = s
        if tx is None:
            return  # open since before the capture began
        if self.clk_edge is not None and self.clk_edge >= tx.rose:
            self.at_least(s, self.clk_edge, f.TCCH, 'tCCH',
                          '/RST falling at least %s after the last CLK edge',
                          '/RST fell %s after the last CLK edge, hold time is %s')
        if tx.bits:
            last_s, last_bit = tx.bits[-1]
            self.put_ann(last_s, s, A_BIT, ['%d' % last_bit])
        self.annotate(tx, s)

    def annotate(self, tx, s):
        bits = tx.bits
        if len(bits) < 8:
            order = ''.join(str(b) for _, b in bits)
            self.warn(s, 'transaction ended after %d of 8 command bits' % len(bits))
            self.put_ann(tx.rose, s, A_TRANSACTION,
                         ['incomplete command: %d of 8 command bits (%s, first sent first)' % (
                             len(bits), order or 'none'), 'incomplete command'])
            return
        command = tx.command
        known = f.COMMANDS.get(command)
        end_command = bits[8][0] if len(bits) > 8 else s
        if known is None:
            self.put_ann(bits[0][0], end_command, A_COMMAND,
                         ['unknown command 0x%02X' % command, '0x%02X' % command])
            self.warn(s, 'unknown command 0x%02X' % command)
            self.put_ann(tx.rose, s, A_TRANSACTION, ['unknown command (0x%02X)' % command,
                                                     '0x%02X?' % command])
            return
        name, data_bits, chip_sends, degrees = known
        self.put_ann(bits[0][0], end_command, A_COMMAND,
                     ['%s (0x%02X)' % (name, command), '0x%02X' % command])
        head = '%s (0x%02X)' % (name, command)
        data = bits[8:]
        if data_bits == 0:
            self.put_ann(tx.rose, s, A_TRANSACTION, [head, name])
            return
        if len(data) < data_bits:
            detail = 'cut short after %d of %d data bits' % (len(data), data_bits)
            if not chip_sends:
                self.warn(s, '%s (0x%02X) %s; nothing written' % (name, command, detail))
            self.put_ann(tx.rose, s, A_TRANSACTION, ['%s: %s' % (head, detail), name])
            return
        value = sum(bit << i for i, (_, bit) in enumerate(data[:data_bits]))
        end_data = data[data_bits][0] if len(data) > data_bits else s
        long, short = describe_value(command, value, data_bits)
        self.put_ann(data[0][0], end_data, A_DATA, [long, short])
        extra = ''
        if len(data) > data_bits:
            extra = ', %d data bits clocked, %d taken' % (len(data), data_bits)
        self.put_ann(tx.rose, s, A_TRANSACTION,
                     ['%s: %s%s' % (head, long, extra), '%s: %s' % (name, short), short])
        if command in f.WRITES:
            self.eeprom_started = s
            if command == f.WRITE_CONFIG:
                self.one_shot = bool(value & 0x01)
        elif command == f.READ_CONFIG:
            self.one_shot = bool(value & 0x01)

    # The loop.

    def decode(self):
        if self.samplerate:
            self.judge = Judge(self.samplerate, self.options['times'] == 'exact')
        else:
            self.not_checked(0, 'rate', 'three-wire timing', 'no sample rate')
        conditions = [{DQ: 'e'}, {CLK: 'e'}, {RST: 'e'}]
        before = self.wait({'skip': 0})
        while True:
            now = self.wait(conditions)
            s = self.samplenum
            rst_rises = now[RST] and not before[RST]
            rst_falls = before[RST] and not now[RST]
            clk_moved = now[CLK] != before[CLK]
            if rst_rises:
                self.on_rst_rise(s)
            in_tx = self.tx is not None and before[RST] and now[RST]
            if in_tx and now[DQ] != before[DQ]:
                # DQ first: a change with the CLK rise itself is no set-up.
                self.on_dq_change(s, clk_moved and now[CLK])
            if clk_moved:
                if in_tx:
                    self.on_clk_edge(s, now[CLK] == 1, now[DQ])
                elif not before[RST] and not now[RST]:
                    self.warn(s, 'CLK %s while /RST is low (outside a transaction)' % (
                        'rose' if now[CLK] else 'fell'))
            if rst_falls:
                self.on_rst_fall(s)
            before = now
