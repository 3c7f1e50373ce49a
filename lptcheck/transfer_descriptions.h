// SPDX-License-Identifier: MIT
// Names and fields of what the wires carried, as lptcheck prints them.
#pragma once

#include <cstdint>
#include <string>

#include "lptcheck/capture_devices.h"
#include "lptcheck/event.h"

namespace lptcheck {

// An LCD instruction byte: its name ("entry mode") into event->name and its
// fields ("increment, no shift") into event->detail.
void NameInstruction(std::uint8_t byte, Event* event);

// A DS1620 transaction: the command's name, the data in hex and, for
// temperatures, in degrees C; a transaction cut short says so in detail
// and keeps the bits it got in event->bits.
void NameTransaction(const WireTransaction& transaction, Event* event);

}  // namespace lptcheck
