// SPDX-License-Identifier: MIT
// Anything a backend holds for the run (a descriptor, a USB adapter's
// handle) is given back exactly once: by GiveBack, by its holder's end, or
// by the program's end, whether that is exit() or an ending signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/ending_signals.h"
#include "port/contract/held_device.h"

namespace {

// The handles given back, in order.
std::string g_released;

void Record(void* handle) {
  g_released += static_cast<const char*>(handle);
}

// For a child that ends: the record goes to standard error at once.
void Announce(void* handle) {
  const std::string line = std::string("released ") + static_cast<const char*>(handle) + "\n";
  (void)!write(2, line.data(), line.size());
}

char kA[] = "a", kB[] = "b";

TEST(HeldHandle, GivenBackOnceByGiveBackByTheNextHoldAndByItsEnd) {
  g_released.clear();
  {
    lpt::HeldHandle held;
    EXPECT_FALSE(held.held());
    held.Hold(kA, Record);
    EXPECT_TRUE(held.held());
    held.Hold(kB, Record);  // a gives way to b
    EXPECT_EQ(g_released, "a");
    held.GiveBack();
    held.GiveBack();
    EXPECT_EQ(g_released, "ab");
    EXPECT_FALSE(held.held());
    held.Hold(kA, Record);
  }
  EXPECT_EQ(g_released, "aba");
}

TEST(HeldHandle, TheProgramsEndGivesItBackOnce) {
  EXPECT_EXIT(
      {
        static lpt::HeldHandle held;  // outlives the exit hooks, as a backend's may
        held.Hold(kA, Announce);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "^released a\n$");
}

TEST(HeldHandle, AnEndingSignalGivesItBackOnce) {
  EXPECT_EXIT(
      {
        lpt::HeldHandle held;
        held.Hold(kB, Announce);
        raise(SIGTERM);          // recorded only, as at any moment of the run
        host::EndIfSignalled();  // where the next wait would notice it
        std::abort();
      },
      ::testing::KilledBySignal(SIGTERM), "^released b\n$");
}

}  // namespace
