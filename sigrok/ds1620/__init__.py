##
## SPDX-License-Identifier: MIT
##

'''
The DS1620 digital thermometer and thermostat on its three-wire port.

/RST high opens a transaction; the chip samples DQ on the rising edge of
CLK, least significant bit first: an eight-bit command, then nine data bits
(TH, TL, temperatures, the counter and slope) or eight (the
configuration). When it reads out, the chip drives DQ after each falling
edge of CLK.

Annotations: each bit, the command and data fields, each transaction with
its value (temperatures in degrees Celsius, the configuration's flags), and
breaches of the data sheet's timing (tDC, tCDH, tCDD, tCL, tCH, tCC, tCCH,
tCWH, tTC, tWR), each with its symbol. A figure finer than the sample
period can decide is listed once as not checked.

One wire does not show who drives DQ: while the chip sends, the level is
taken as its bit.
'''

from .pd import Decoder
