// SPDX-License-Identifier: MIT
// Which declaration of a capture carries each wire: by the name a map gave
// it (scopes by `.` or `/`, only the last ones needed, a bit of a vector by
// its declared index), else by its usual names in any case (wire_names.h),
// else as the bus's bit of its index; one declaration (or several of one
// identifier) must carry it. What was found makes the capture's kind
// (capture_kinds.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lptcheck/capture_kinds.h"
#include "lptcheck/wire_names.h"

namespace lptcheck {

// A declaration as the header gives it.
struct Declaration {
  std::string id;
  std::vector<std::string> path;  // the scopes, then the name
  int width = 1;
  bool has_range = false;  // [left:right] or [bit]
  int left = 0;
  int right = 0;
};

struct WireMap {
  struct Carrier {
    const Declaration* declaration = nullptr;  // none: not in the capture
    int place = 0;  // the bit's place in a value as written (0: the last character)
  };
  std::array<Carrier, kWires> carrier{};
  std::uint16_t found = 0;  // bit per wire
  CaptureWires wires;
  bool rs_is_dq = false;  // RS and DQ are one signal (the add-on's pin 14)
};

// Maps `names` onto `declarations` (which outlive *map); "" or why the
// capture is refused, in one line (a wire ambiguous, a mapped name missing,
// no set of wires that makes a capture).
std::string MapWires(const std::vector<Declaration>& declarations, const SignalNames& names,
                     WireMap* map);

// A declared bit index's place in a written value; -1 when it has none.
int PlaceOf(const Declaration& d, int index);

}  // namespace lptcheck
