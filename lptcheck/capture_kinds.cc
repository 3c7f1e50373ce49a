// SPDX-License-Identifier: MIT
#include "lptcheck/capture_kinds.h"

namespace lptcheck {
namespace {

// Turns the mask of wires found into the devices a capture can be judged for, or into a one-line
// refusal. ClassifyCapture tries the rows of kCaptureKinds in order and returns once either device
// fits. Otherwise it picks the likelier device from the wires present, and Missing lists the
// needed wires that are absent, shortening a wholly absent D0-D7 or D4-D7 to a range.
std::string Missing(std::uint16_t needs, std::uint16_t found) {
  std::string out;
  const std::uint16_t missing = static_cast<std::uint16_t>(needs & ~found);
  const std::uint16_t data = missing & (kDataLowHalf | kDataHighHalf);
  for (int i = 0; i < kFirstDataWire; ++i) {
    if (missing & Bit(i)) out += (out.empty() ? "" : ", ") + std::string(kWireNames[i]);
  }
  if (data == (kDataLowHalf | kDataHighHalf)) {
    out += (out.empty() ? "" : ", ") + std::string("D0-D7");
  } else if (data == kDataHighHalf) {
    out += (out.empty() ? "" : ", ") + std::string("D4-D7");
  } else {
    for (int i = kFirstDataWire; i < kWires; ++i) {
      if (missing & Bit(i)) out += (out.empty() ? "" : ", ") + std::string(kWireNames[i]);
    }
  }
  return out;
}

}  // namespace

CaptureWires ClassifyCapture(std::uint16_t found) {
  CaptureWires c;
  for (const CaptureKind& k : kCaptureKinds) {
    if ((found & k.needs) != k.needs) continue;
    if (std::string(k.device) == "ds1620") {
      c.ds1620 = true;
    } else if (!c.lcd) {
      // The 8-bit row comes first: a 4-bit wiring has none of D0-D3.
      const bool four = std::string(k.wiring) == "4-bit";
      // A partial low half fits neither wiring: E, RS, D4-D7 and D0 fail the 8-bit row and are
      // skipped here, so without a DS1620 the refusal names D1, D2 and D3.
      if (four && (found & kDataLowHalf) != 0) continue;
      c.lcd = true;
      c.four_bit_wiring = four;
      c.has_rw = (found & Bit(kRw)) != 0;
    }
  }
  if (c.lcd || c.ds1620) return c;
  // Named after the device the capture has most of.
  const std::uint16_t lcd_only = Bit(kE) | Bit(kRw) | kDataLowHalf | kDataHighHalf;
  // RS and DQ are in neither mask, since one RS_DQ signal gives both and so cannot tell the
  // devices apart.
  const std::uint16_t ds_only = Bit(kClk) | Bit(kRst);
  std::string missing;
  if ((found & ds_only) != 0 && (found & lcd_only) == 0) {
    // Index 2 is the ds1620 row, so reordering kCaptureKinds would break this.
    missing = Missing(kCaptureKinds[2].needs, found);
  } else if ((found & kDataHighHalf) == kDataHighHalf && (found & kLcdControl) == kLcdControl) {
    missing = Missing(kDataLowHalf, found);
    c.refusal = "D0-D3 are only partly in the capture (no signal for " + missing +
                "); name them with --map, or D0=-,D1=-,D2=-,D3=- for a 4-bit wiring";
    return c;
  } else {
    // With none of D4-D7 found all eight data wires are asked for, else just D4-D7.
    const std::uint16_t data_missing =
        (found & kDataHighHalf) == 0 ? kDataLowHalf | kDataHighHalf : kDataHighHalf;
    missing = Missing(kLcdControl | data_missing, found);
  }
  c.refusal = "no signal for " + missing +
              " (an LCD capture needs E, RS and D0-D7 or D4-D7, a DS1620 capture DQ, CLK and "
              "RST); name it with --map";
  return c;
}

}  // namespace lptcheck
