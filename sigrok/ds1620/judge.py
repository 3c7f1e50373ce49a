##
## SPDX-License-Identifier: MIT
##
## Intervals between samples judged against data sheet figures.
##
## An analyser only says that an edge it shows at sample n happened after
## sample n - 1 and no later than sample n, so an interval measured as d
## samples lies strictly between d - 1 and d + 1 sample periods. A minimum
## is held when even the shortest of those meets it, broken when even the
## longest does not, and otherwise the capture cannot tell. A simulator's
## file (exact times) has no such slack.

from fractions import Fraction

HELD, BROKEN, UNDECIDED = 'held', 'broken', 'undecided'
PS_PER_S = 10 ** 12


class Judge:
    def __init__(self, samplerate, exact):
        self.rate = int(samplerate)
        self.slack = 0 if exact else 1

    def ps(self, samples):
        # An interval of `samples` sample periods in picoseconds, exactly.
        return Fraction(samples * PS_PER_S, self.rate)

    def period_ps(self):
        return Fraction(PS_PER_S, self.rate)

    def at_least(self, samples, minimum_ps):
        if (samples - self.slack) * PS_PER_S >= minimum_ps * self.rate:
            return HELD
        if (samples + self.slack) * PS_PER_S <= minimum_ps * self.rate:
            return BROKEN
        return UNDECIDED

    def at_most(self, samples, maximum_ps):
        if (samples + self.slack) * PS_PER_S <= maximum_ps * self.rate:
            return HELD
        # Sampled, the interval is longer than d - 1 periods: d - 1 at the
        # maximum is already beyond it. Exact, over the maximum.
        shortest = (samples - self.slack) * PS_PER_S
        if shortest > maximum_ps * self.rate or (self.slack and shortest == maximum_ps * self.rate):
            return BROKEN
        return UNDECIDED

    def measured(self, samples):
        return duration(self.ps(samples))


def duration(ps):
    # A time for a message in the unit that fits: "0 ns", "41.7 ns",
    # "37 us", "1.52 ms"; never rounded to a limit it broke by less.
    ps = Fraction(ps)
    for unit, scale in (('s', PS_PER_S), ('ms', 10 ** 9), ('us', 10 ** 6)):
        if ps >= scale:
            return _number(ps / scale) + ' ' + unit
    if ps >= 1000 or ps == 0:
        return _number(ps / 1000) + ' ns'
    return _number(ps) + ' ps'


def _number(x):
    # Up to three decimals, cut (not rounded), trailing zeros dropped.
    milli = int(x * 1000)
    whole, frac = divmod(milli, 1000)
    if frac == 0:
        return str(whole)
    return ('%d.%03d' % (whole, frac)).rstrip('0')
