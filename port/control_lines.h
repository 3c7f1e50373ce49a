// SPDX-License-Identifier: MIT
// One line of the add-on moved by one bit of the control register: a read of
// the register, the bit set or cleared, the value written back, so that the
// other lines keep the levels they have. The register reads back the control
// bits last written (port_access.h), so no copy of it is kept here.
//
// Whether setting a bit drives its pin high or low is the line table's
// business (lpt.h); the drivers' line functions name the pin level.
#pragma once

#include <cstdint>

// Sets the control bits in `mask` on the port in use; the others stay.
void SetControlBits(std::uint8_t mask);

// Clears the control bits in `mask` on the port in use; the others stay.
void ClearControlBits(std::uint8_t mask);
