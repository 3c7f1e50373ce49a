##
## SPDX-License-Identifier: MIT
##

'''
HD44780-compatible character LCD controllers on their parallel bus.

The controller takes RS, R/W and DB0-DB7 on the falling edge of E. Wire
D0-D7 for an 8-bit bus, or only D4-D7 for a 4-bit one: after power-up the
controller is in 8-bit mode (each E fall one transfer, DB0-DB3 read as 0
where they are not wired); a function set with DL=0 switches it to pairs of
transfers, high nibble first, and DL=1 back, so the usual resync sequences
(0x3, 0x3, 0x3, 0x2) end where the controller ends. With R/W wired, a
transfer with R/W high is a read: the busy flag and address counter (RS
low) or data (RS high).

Annotations: each transfer (and nibble), the instructions with their fields,
data writes and reads, the text written, what the display shows, and
breaches of the data sheet's bus timing (tcycE, PWEH, tAS, tAH, tDSW, tH,
tDDR, tDHR) and execution times, each with its symbol. A figure finer than
the sample period can decide is listed once as not checked.

Options: the supply row whose figures apply, the module's columns and
lines, the interface mode at the capture's start (for a capture begun after
the initialisation) and whether the times are exact (a simulator's file) or
sampled (an analyser's).
'''

from .pd import Decoder
