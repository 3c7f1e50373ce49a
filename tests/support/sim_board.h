// SPDX-License-Identifier: MIT
// The simulated add-on for the drivers' tests: the board behind LPT1 on the
// virtual clock, with the port's lines idle as PortSelect leaves them (its
// waits left out). The fixture builds the board (its EEPROM in memory, no
// panel) and hands it to the sim backend. The test links port, host, sim and
// simport.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "host/clock.h"
#include "port/backend_select.h"
#include "port/contract/port_backend.h"
#include "port/lpt.h"
#include "port/port_access.h"
#include "sim/board.h"
#include "simport/board_from_settings.h"
#include "simport/sim_backend.h"
#include "tests/support/violations.h"

namespace testsupport {

class SimBoardTest : public ::testing::Test {
 protected:
  // `temperature` as LPTSIM_TEMP takes it: "drift" or degrees C.
  explicit SimBoardTest(std::string temperature = "drift") : temperature_(std::move(temperature)) {}

  void SetUp() override {
    host::UseVirtualClock();
    simport::SimSettings config;
    config.view = "none";
    config.temperature = temperature_;
    board_ = std::make_unique<sim::Board>(simport::MakeBoard(config));
    lpt::SetPortBackend(simport::MakeSimBackend(*board_));
    LPTport = 1;
    port = PrinterPortBase(1);
    ASSERT_EQ(port, 0x378);
    PortInit();
  }
  void TearDown() override { lpt::SetPortBackend(nullptr); }

  std::unique_ptr<sim::Board> board_;  // outlives the backend: TearDown removes that first

 private:
  std::string temperature_;
};

}  // namespace testsupport
