// SPDX-License-Identifier: MIT
// The add-on's signals, in one order and with one name each, for everyone
// who names them: the simulated board, the waveform, the backends that drive
// lines and their wirings. D0-D7 come first, so that a signal below kE is
// also the data bit it carries.
//
//   signal  connector pin  what it is
//   D0-D7   2-9            LCD D0-D7 (written only: the LCD's R/W is tied low)
//   E       1              LCD E
//   RS_DQ   14             LCD RS and DS1620 DQ, one wire, open-drain with a
//                          pull-up: low while anyone pulls it low
//   RST     16             DS1620 /RST
//   CLK     17             DS1620 CLK
//   DQ_IN   -              not on the connector: an optional separate input a
//                          line backend may wire to RS_DQ for reading DQ back
#pragma once

#include <array>

namespace board {

enum Signal : int {
  kD0 = 0,  // D0 to D7: 0 to 7
  kD1,
  kD2,
  kD3,
  kD4,
  kD5,
  kD6,
  kD7,
  kE,
  kRsDq,
  kRst,
  kClk,
  kDqIn,
  kSignalCount
};

// The signals the port's registers drive: every one but DQ_IN.
constexpr int kDrivenSignals = kDqIn;

inline constexpr std::array<const char*, kSignalCount> kSignalNames = {
    "D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "E", "RS_DQ", "RST", "CLK", "DQ_IN"};

// "D0".."D7", "E", "RS_DQ", "RST", "CLK", "DQ_IN"; "?" for no signal.
constexpr const char* SignalName(int signal) {
  return signal >= 0 && signal < kSignalCount ? kSignalNames[static_cast<unsigned>(signal)] : "?";
}

// The signal that carries data bit `bit` (0 to 7).
constexpr Signal DataSignal(int bit) {
  return static_cast<Signal>(kD0 + bit);
}

}  // namespace board
