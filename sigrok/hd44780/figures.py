##
## SPDX-License-Identifier: MIT
##
## The HD44780's bus timing and execution times, in picoseconds, each under
## its data sheet symbol. The write-cycle figures are the ones the simulator
## and lptcheck judge by (sim/datasheet_timing.h holds the same numbers);
## the read-cycle figures are the data sheet's read timing table.

NS = 1000
US = 1000 * NS

# Supply row -> minimums (and tDDR, a maximum).
BUS_TIMING = {
    '2.7-4.5 V': {
        'tcycE': 1000 * NS,  # E cycle, rise to rise
        'PWEH': 450 * NS,    # E high
        'tAS': 60 * NS,      # RS and R/W set-up before E rises
        'tAH': 20 * NS,      # RS and R/W hold after E falls
        'tDSW': 195 * NS,    # data set-up before E falls (write)
        'tH': 10 * NS,       # data hold after E falls (write)
        'tDDR': 360 * NS,    # data valid after E rises (read), at most
        'tDHR': 5 * NS,      # data hold after E falls (read)
    },
    '4.5-5.5 V': {
        'tcycE': 500 * NS,
        'PWEH': 230 * NS,
        'tAS': 40 * NS,
        'tAH': 10 * NS,
        'tDSW': 80 * NS,
        'tH': 10 * NS,
        'tDDR': 160 * NS,
        'tDHR': 5 * NS,
    },
}

# Execution at a 270 kHz oscillator: clear display and return home, and
# every other instruction and data write.
CLEAR_HOME_EXECUTION = 1520 * US
SHORT_EXECUTION = 37 * US
