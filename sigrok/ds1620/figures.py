##
## SPDX-License-Identifier: MIT
##
## The DS1620's three-wire port timing (2.7-5.5 V) and its conversion and
## EEPROM write times, in picoseconds, each under its data sheet symbol: the
## figures the simulator and lptcheck judge by (sim/datasheet_timing.h holds
## the same numbers).

NS = 1000
US = 1000 * NS
MS = 1000 * US

TDC = 35 * NS      # DQ set-up before CLK rises
TCDH = 40 * NS     # DQ hold after CLK rises
TCDD = 150 * NS    # CLK falling to DQ valid, at most
TCL = 285 * NS     # CLK low
TCH = 285 * NS     # CLK high
TCC = 100 * NS     # /RST rising to the first CLK edge
TCCH = 40 * NS     # the last CLK edge to /RST falling
TCWH = 125 * NS    # /RST low between transactions
TTC = 750 * MS     # temperature conversion, at most
TWR = 10 * MS      # EEPROM write cycle, at most

# Command byte -> (name, data bits, the chip sends them, they are degrees).
COMMANDS = {
    0xAA: ('read temperature', 9, True, True),
    0xA1: ('read TH', 9, True, True),
    0xA2: ('read TL', 9, True, True),
    0xAC: ('read configuration', 8, True, False),
    0xA0: ('read counter', 9, True, False),
    0xA9: ('read slope', 9, True, False),
    0x01: ('write TH', 9, False, True),
    0x02: ('write TL', 9, False, True),
    0x0C: ('write configuration', 8, False, False),
    0xEE: ('start conversion', 0, False, False),
    0x22: ('stop conversion', 0, False, False),
}

START_CONVERT, STOP_CONVERT, READ_TEMPERATURE = 0xEE, 0x22, 0xAA
WRITES = (0x01, 0x02, 0x0C)
READ_CONFIG, WRITE_CONFIG = 0xAC, 0x0C

# Configuration/status register, bit 7 to 0 (bit 3 reads 1, bit 2 reads 0).
CONFIG_BITS = ((0x80, 'DONE'), (0x40, 'THF'), (0x20, 'TLF'), (0x10, 'NVB'), (0x02, 'CPU'),
               (0x01, '1SHOT'))
