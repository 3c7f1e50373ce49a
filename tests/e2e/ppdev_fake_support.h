// SPDX-License-Identifier: MIT
// The kernel's ppdev driver faked by libppdev_fake.so (tests/support/ppdev_fake)
// over the simulated add-on, under the ppdev backend (the default), and the
// check of a run's ppdev calls.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/e2e/preloaded_fake.h"
#include "tests/support/fixed_waits.h"
#include "tests/support/snapshot.h"
#include "tests/support/temp_dir.h"

namespace ppdev_e2e {

inline const e2e_fake::PreloadedFake kFake{"ppdev", PPDEV_FAKE_LIBRARY, "PPDEV_FAKE_LOG"};

// The ppdev calls of the run logged at `log`, in order, and the kernel's
// claim state as the only disturbance of the devices in the snapshot at
// `dump`.
inline void ExpectPpdevLifecycle(const std::string& log_path, const std::string& dump) {
  const std::string log = testsupport::ReadFile(log_path);
  const char* in_order[] = {"open /dev/parport0 = ok",
                            "ioctl PPEXCL = ok",
                            "claim restores control 0x0C",
                            "ioctl PPCLAIM = ok",
                            "first PPWCONTROL 0x03",
                            "ioctl PPRELEASE = ok",
                            "close"};
  std::size_t at = 0;
  for (const char* line : in_order) {
    const auto found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nlog:\n" << log;
    at = found;
  }
  EXPECT_EQ(log.find("= E"), std::string::npos) << "a ppdev call failed:\n" << log;
  // PortSelect waits between choosing the port and PortInit.
  const long claim = e2e_fake::LoggedTime(log, "claim restores");
  const long init = e2e_fake::LoggedTime(log, "first PPWCONTROL");
  EXPECT_GE(init - claim, static_cast<long>(testsupport::kPortSelectWaitMs * 1000));
  // The kernel sets control to 0x0C when the port is claimed (a new
  // device's saved state), so E, RS, /RST and CLK move before PortInit;
  // the only violations allowed are at those two moments.
  std::string why;
  const std::optional<testsupport::Json> snapshot = testsupport::ReadSnapshot(dump, &why);
  ASSERT_TRUE(snapshot) << why;
  for (const testsupport::Json& v : (*snapshot)["violations"].items) {
    const long long t = v["time_us"].number;
    EXPECT_TRUE(t == claim || t == init) << "violation at " << t << " us";
  }
}

}  // namespace ppdev_e2e
