// SPDX-License-Identifier: MIT
// The direct I/O backend where it can be shown without a printer port: with
// neither a BIOS table to read nor a kernel list of ports, every port is
// absent, with one line saying where it looked. (The ioperm and inb/outb
// path needs a port: not testable here.)
#include "port/io/io_backend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace {

TEST(DirectIoBackend, NoTableAndNoKernelListMeansNoPort) {
  struct stat st;
  if (stat("/dev/mem", &st) == 0 || stat("/proc/sys/dev/parport", &st) == 0) {
    GTEST_SKIP() << "this machine has /dev/mem or printer ports";
  }
  auto backend = lpt::MakeDirectIoBackend();
  for (int n = 1; n <= 4; ++n) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(backend->Open(n), 0);
    const std::string error = testing::internal::GetCapturedStderr();
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(error, std::string(program_invocation_short_name) + ": LPT" + std::to_string(n) +
                         ": no base address (/dev/mem: No such file or directory; "
                         "/proc/sys/dev/parport/parport" +
                         std::to_string(n - 1) + "/base-addr: No such file or directory)\n");
#else
    EXPECT_EQ(error, std::string(program_invocation_short_name) +
                         ": LPT_BACKEND=io: direct port I/O is not supported on this machine "
                         "(use LPT_BACKEND=ppdev)\n");
#endif
  }
}

}  // namespace
