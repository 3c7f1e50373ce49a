#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The sigrok decoders judge by the same data sheet figures as the simulator
and lptcheck: every figure in sigrok/*/figures.py equals the one of the same
symbol in sim/datasheet_timing.h (the C++ side's single copy), and the
two decoders' copies of judge.py are the same text.

    figures_match_test.py SOURCE_DIR
"""

import os
import re
import runpy
import sys
import types

# The header gives femtoseconds; the decoders picoseconds.
UNIT = {'kFsPerNs': 1000, 'kFsPerUs': 1000000}


def load(path):
    """A decoder's figures.py, run on its own, its names as attributes."""
    return types.SimpleNamespace(**runpy.run_path(path))


def picoseconds(expression):
    m = re.fullmatch(r'\s*(\d+)\s*\*\s*(kFsPerNs|kFsPerUs)\s*', expression)
    if not m:
        raise ValueError('not a figure: %r' % expression)
    return int(m.group(1)) * UNIT[m.group(2)]


def main():
    src = sys.argv[1]
    header = open(os.path.join(src, 'sim', 'datasheet_timing.h')).read()
    hd = load(os.path.join(src, 'sigrok', 'hd44780', 'figures.py'))
    ds = load(os.path.join(src, 'sigrok', 'ds1620', 'figures.py'))
    failures = []

    def same(what, ours, theirs):
        if ours != theirs:
            failures.append('%s: the decoder has %s ps, sim/datasheet_timing.h %s ps' % (
                what, ours, theirs))

    # The write cycle, one supply column each, in the struct's field order.
    fields = ['tcycE', 'PWEH', 'tAS', 'tAH', 'tDSW', 'tH']
    for name in ('kHd44780Below45V', 'kHd44780At5V'):
        m = re.search(name + r'\s*=\s*\{\s*"([^"]+)",([^}]*)\}', header)
        if not m:
            failures.append('sim/datasheet_timing.h has no %s' % name)
            continue
        column, values = m.group(1), [picoseconds(v) for v in m.group(2).split(',')]
        if column not in hd.BUS_TIMING:
            failures.append('the decoder has no supply row %s' % column)
            continue
        for symbol, value in zip(fields, values):
            same('HD44780 %s at %s' % (symbol, column), hd.BUS_TIMING[column][symbol], value)
    for name, ours in (('kHd44780ShortExecution', hd.SHORT_EXECUTION),
                       ('kHd44780ClearHomeExecution', hd.CLEAR_HOME_EXECUTION)):
        m = re.search(name + r'\s*=\s*([^;]+);', header)
        if not m:
            failures.append('sim/datasheet_timing.h has no %s' % name)
        else:
            same(name, ours, picoseconds(m.group(1)))
    # The three-wire port: kTdc in C++ is TDC here.
    for name, value in re.findall(r'constexpr Femtoseconds (kT\w+)\s*=\s*([^;]+);', header):
        ours = getattr(ds, name[1:].upper(), None)
        if ours is None:
            failures.append('the ds1620 decoder has no %s' % name[1:].upper())
        else:
            same('DS1620 %s' % name[1:], ours, picoseconds(value))
    # Each decoder stands alone (libsigrokdecode loads one folder a decoder),
    # so both carry the same judge of sampled intervals: one text, twice.
    judges = [open(os.path.join(src, 'sigrok', d, 'judge.py'), 'rb').read()
              for d in ('hd44780', 'ds1620')]
    if judges[0] != judges[1]:
        failures.append('sigrok/hd44780/judge.py and sigrok/ds1620/judge.py differ')
    checked = len(re.findall(r'constexpr Femtoseconds (kT\w+)', header))
    if checked < 10:
        failures.append('only %d DS1620 figures found in sim/datasheet_timing.h' % checked)
    for f in failures:
        print('FAILED: ' + f)
    if not failures:
        print('ok: the decoders\' figures are sim/datasheet_timing.h\'s')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
