// The simulated add-on for the drivers' tests: the board behind LPT1 on the
// virtual clock, with the port's lines idle as PortSelect leaves them (its
// waits left out). A volatile chip and no panel. The test links lpt, host and
// sim.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "host/clock.h"
#include "port/lpt.h"
#include "port/port_access.h"
#include "port/port_backend.h"
#include "sim/board.h"
#include "simport/sim_backend.h"
#include "tests/support/violations.h"

namespace testsupport {

class SimBoardTest : public ::testing::Test {
 protected:
  // `temperature` as LPTSIM_TEMP takes it: "drift" or degrees C.
  explicit SimBoardTest(std::string temperature = "drift") : temperature_(std::move(temperature)) {}

  void SetUp() override {
    host::UseVirtualClock();
    sim::BoardConfig config;
    config.eeprom_path = "";
    config.view = "none";
    config.temperature = temperature_;
    lpt::SetPortBackend(simport::MakeSimBackend(config));
    board_ = simport::ActiveSimBoard();
    ASSERT_NE(board_, nullptr);
    LPTport = 1;
    port = PrinterPortBase(1);
    ASSERT_EQ(port, 0x378);
    PortInit();
  }
  void TearDown() override { lpt::SetPortBackend(nullptr); }

  sim::Board* board_ = nullptr;

 private:
  std::string temperature_;
};

}  // namespace testsupport
