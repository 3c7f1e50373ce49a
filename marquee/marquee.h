// SPDX-License-Identifier: MIT
// The body of marquee's main, callable from tests.
#pragma once

int MarqueeMain(int argc, char** argv);
