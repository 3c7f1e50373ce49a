// SPDX-License-Identifier: MIT
#include "sim/three_wire_timing.h"

#include "sim/ds1620_port_rules.h"

namespace sim {

// The rule table is fixed here; only sample period and tick length change later.
ThreeWireTiming::ThreeWireTiming(ViolationLog* log)
    : checker_("ds1620", log, kDs1620PortTiming, kDs1620PortRules) {}

}  // namespace sim
