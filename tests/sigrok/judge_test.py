#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The sigrok decoders' judge against a minimum and a maximum, exact and
sampled. An edge shown at sample n happened after sample n - 1 and no
later than sample n, so an interval of d samples is longer than d - 1 and
shorter than d + 1 periods: a maximum is broken once d - 1 periods reach
it, a minimum once d + 1 periods do not pass it.

    judge_test.py SOURCE_DIR
"""

import os
import runpy
import sys

NS = 1000  # ps


def main():
    src = sys.argv[1]
    failures = []
    for decoder in ('hd44780', 'ds1620'):
        judge = runpy.run_path(os.path.join(src, 'sigrok', decoder, 'judge.py'))
        held, broken, undecided = judge['HELD'], judge['BROKEN'], judge['UNDECIDED']
        # 150 ns at 100 MHz is 15 sample periods of 10 ns; at 1 GHz, exact,
        # 150 samples.
        cases = [
            # (rate, exact, samples, method, figure, verdict)
            (100000000, False, 14, 'at_most', 150 * NS, held),  # under 15 periods
            (100000000, False, 15, 'at_most', 150 * NS, undecided),
            (100000000, False, 16, 'at_most', 150 * NS, broken),  # over 15 periods
            (100000000, False, 17, 'at_most', 150 * NS, broken),
            (100000000, False, 16, 'at_least', 150 * NS, held),  # over 15 periods
            (100000000, False, 15, 'at_least', 150 * NS, undecided),
            (100000000, False, 14, 'at_least', 150 * NS, broken),  # under 15 periods
            # 155 ns is 15.5 periods: 16.5 - 1 is not over it, 17 - 1 is.
            (100000000, False, 16, 'at_most', 155 * NS, undecided),
            (100000000, False, 17, 'at_most', 155 * NS, broken),
            (1000000000, True, 150, 'at_most', 150 * NS, held),
            (1000000000, True, 151, 'at_most', 150 * NS, broken),
            (1000000000, True, 150, 'at_least', 150 * NS, held),
            (1000000000, True, 149, 'at_least', 150 * NS, broken),
        ]
        for rate, exact, samples, method, figure, verdict in cases:
            got = getattr(judge['Judge'](rate, exact), method)(samples, figure)
            if got != verdict:
                failures.append('%s: %s(%d samples at %d Hz%s, %d ps) is %s, not %s' % (
                    decoder, method, samples, rate, ' exact' if exact else '', figure, got,
                    verdict))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
