// SPDX-License-Identifier: MIT
#include "port/lpt.h"

std::int16_t LPTport = 0;
std::uint16_t port = 0;
