// SPDX-License-Identifier: MIT
// What the end-to-end runs of a real binary on the simulated add-on share: a
// scratch folder for the simulator's snapshot, the environment that puts the
// program on the add-on with a volatile chip and that snapshot at exit, and
// the steps at the menus (tests/e2e/menu_steps.h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/menu_steps.h"
#include "tests/support/temp_dir.h"

namespace e2e {

class SimulatedRun : public ::testing::Test {
 protected:
  // The scratch folder's name starts with `prefix`.
  explicit SimulatedRun(const std::string& prefix) : dir_(prefix), dump_(dir_.File("dump.json")) {}
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()) << "no scratch directory"; }

  // LPT_BACKEND=sim, LPTSIM_EEPROM=none and LPTSIM_DUMP into the scratch
  // folder, then `more` ("NAME=value").
  std::vector<std::string> SimEnvironment(const std::vector<std::string>& more) const {
    std::vector<std::string> env = {"LPT_BACKEND=sim", "LPTSIM_EEPROM=none",
                                    "LPTSIM_DUMP=" + dump_};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }

  testsupport::TempDir dir_;
  std::string dump_;  // the snapshot the program writes at exit
};

}  // namespace e2e
