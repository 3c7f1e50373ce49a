// SPDX-License-Identifier: MIT
#include "port/ftdi/ftdi_row.h"

namespace lpt {

// Builds the row once, on the first call, and returns a reference to that same static object, so
// MakeFtdiBackend in ftdi_backend.cc can keep a reference to its settings list while reading the
// environment.
const BackendEntry& FtdiBackendRow() {
  static const BackendEntry row {
    "ftdi", "the board on an FT232H, FT2232H or FT2232C/D USB adapter",
#if LPTDEMO_HAVE_FTDI
        MakeFtdiBackend,
#else
        nullptr,
#endif
        "this build has no ftdi backend (it was built without libftdi1-dev)", {
      {"LPT_FTDI_DEVICE", "the adapter: i:VID:PID[:INDEX], s:VID:PID:SERIAL, d:BUS/DEV"},
          {"LPT_FTDI_CHANNEL", "A (default) or B, the channel of an FT2232H"}, {
        "LPT_FTDI_LINES", "wiring, SIGNAL=PIN,...: D0=AD0,...,E=AC0,RS_DQ=AC1,..."
      }
    }
  };
  return row;
}

}  // namespace lpt
