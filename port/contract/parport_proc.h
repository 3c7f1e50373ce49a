// SPDX-License-Identifier: MIT
// The kernel's list of printer ports: for each port parportN it knows,
// /proc/sys/dev/parport/parportN/base-addr holds the I/O base address and,
// after a tab, the ECP registers' ("888\t1912\n"). LPT n is parport(n-1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lpt {

// The kernel's folder of printer ports.
inline constexpr const char* kParportProcDir = "/proc/sys/dev/parport";

// proc_dir/parport(n-1)/base-addr: the file of LPT n.
std::string ParportBaseFile(const std::string& proc_dir, int n);

// The first number in `file`, when it is a usable 16-bit I/O base (nonzero,
// with room for the three registers below 0x10000). Otherwise nothing, and
// `why` (when given) gets "<file>: <reason>": the open's error, or "no usable
// address". Read with open/read (not stdio), like the device, so that a test
// double of the kernel can stand in for both.
std::optional<std::uint16_t> ReadParportBase(const std::string& file, std::string* why = nullptr);

}  // namespace lpt
