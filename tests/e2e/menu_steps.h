// SPDX-License-Identifier: MIT
// What a person does at the programs' menus under a pseudo-terminal, and the
// waits for the programs' answers on a loaded machine.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/pty_session.h"

namespace e2e {

inline constexpr auto kWait = std::chrono::seconds(20);  // generous: CI machines may be loaded
inline const std::string kChoice = "Choice: ";           // the end of both programs' menus

// At thermopanel's menu: key, prompt, a line typed and Enter, back at the
// menu. Then a pause in which the monitoring passes redraw the LCD.
inline void Setpoint(testsupport::PtySession& s, const std::string& key, const std::string& prompt,
                     const std::string& typed) {
  s.Type(key);
  ASSERT_TRUE(s.WaitFor(prompt, kWait)) << s.Output();
  s.Type(typed + "\r");
  ASSERT_TRUE(s.WaitFor(kChoice, kWait)) << s.Output();
  s.Pump(std::chrono::milliseconds(1500));
}

}  // namespace e2e
