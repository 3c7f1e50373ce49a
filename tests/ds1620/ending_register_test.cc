// SPDX-License-Identifier: MIT
// An ending signal never cuts a transaction: whatever wait of a transaction
// the signal comes in, the program ends only once /RST has fallen, with every
// bit of the transaction sent, and no later than a transaction's length
// after the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ds1620/ds1620.h"
#include "host/clock.h"
#include "host/ending_signals.h"
#include "host/exit_hooks.h"
#include "host/idle_wait.h"
#include "tests/ds1620/register_fixture.h"
#include "tests/support/child_run.h"
#include "tests/support/param_name.h"

namespace {

using ds1620test::Wire;
using testsupport::PortAccess;

// The longest transaction, command and write: 17 bit cycles of 2 ms and the
// 1 ms after /RST rises, then the 5 ms after it falls.
constexpr std::uint64_t kLongestTransactionUs = 40000;

struct EndingCase {
  const char* name;
  std::function<void()> run;
  std::vector<std::string> bits;  // per transaction, as the chip must see them
};
void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.name;
}

// What the child hands back at its end: the signal's time, the end's time,
// then the register accesses.
struct ChildRecord {
  std::uint64_t signal_us;
  std::uint64_t end_us;
};

int g_fd = -1;
int g_waits_left = 0;
std::uint64_t g_signal_us = 0;
const std::vector<PortAccess>* g_log = nullptr;

void RaiseAtTheChosenWait(void*, int) {
  if (--g_waits_left != 0) return;
  g_signal_us = host::NowMicros();
  raise(SIGTERM);
}

void HandBackTheRecord() {
  const ChildRecord record{g_signal_us, host::NowMicros()};
  (void)!write(g_fd, &record, sizeof record);
  (void)!write(g_fd, g_log->data(), g_log->size() * sizeof(PortAccess));
}

class EndingInTransaction : public ds1620test::Ds1620Registers,
                            public ::testing::WithParamInterface<EndingCase> {
 protected:
  // Runs the case with SIGTERM raised in its wait number `wait` (from 1), in a
  // child; the accesses it made and its status.
  std::vector<PortAccess> RunSignalledAt(int wait, ChildRecord* record, int* status) {
    Start(0x03);
    const std::string out = testsupport::RunInChild(
        [&](int fd) {
          g_fd = fd;
          g_waits_left = wait;
          g_log = &log();
          host::AtProgramEnd(HandBackTheRecord);
          host::OnIdleWait(RaiseAtTheChosenWait, nullptr);
          GetParam().run();
          host::EndIfSignalled();  // as the program's next wait would
        },
        status);
    std::vector<PortAccess> accesses;
    if (out.size() < sizeof *record) return accesses;
    std::memcpy(record, out.data(), sizeof *record);
    accesses.resize((out.size() - sizeof *record) / sizeof(PortAccess));
    std::memcpy(accesses.data(), out.data() + sizeof *record, accesses.size() * sizeof(PortAccess));
    return accesses;
  }
};

TEST_P(EndingInTransaction, WaitsForTheTransactionThenEnds) {
  const EndingCase& c = GetParam();
  host::AdvanceVirtualClock(20000);  // no EEPROM write of an earlier case pending
  int waits = 0;
  host::OnIdleWait([](void* count, int) { ++*static_cast<int*>(count); }, &waits);
  c.run();
  host::OnIdleWait(nullptr, nullptr);
  ASSERT_GT(waits, 0);
  for (int wait = 1; wait <= waits; ++wait) {
    SCOPED_TRACE("SIGTERM in wait " + std::to_string(wait) + " of " + std::to_string(waits));
    ChildRecord record{};
    int status = 0;
    const std::vector<PortAccess> accesses = RunSignalledAt(wait, &record, &status);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
        << "the program did not end by the signal: status " << status;
    const Wire w = ds1620test::DecodeWire(accesses, 0x03, t0_);
    EXPECT_TRUE(w.faults.empty()) << ::testing::PrintToString(w.faults);
    ASSERT_FALSE(w.transactions.empty());
    ASSERT_LE(w.transactions.size(), c.bits.size());
    for (std::size_t i = 0; i < w.transactions.size(); ++i) {
      EXPECT_TRUE(w.transactions[i].closed) << "transaction " << i << " cut";
      EXPECT_EQ(w.transactions[i].bits, c.bits[i]) << "transaction " << i;
    }
    EXPECT_EQ(w.control_after & 0x04, 0) << "/RST left high";
    EXPECT_EQ(w.control_after & 0x08, 0) << "CLK left low";
    EXPECT_LE(record.end_us - record.signal_us, kLongestTransactionUs)
        << "the ending waited longer than a transaction";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, EndingInTransaction,
    ::testing::Values(
        EndingCase{"command only", [] { DS1620CommandOnly(kDs1620StartConvert); }, {"01110111"}},
        EndingCase{"command and write",
                   [] { DS1620CommandWrite(kDs1620WriteTH, 50); },
                   {"10000000010011000"}},
        EndingCase{
            "command and read", [] { DS1620CommandRead(kDs1620ReadTL); }, {"01000101rrrrrrrrr"}},
        EndingCase{"config", [] { DS1620Config(0x00); }, {"00110000000000000"}},
        EndingCase{"monitoring pass",
                   [] {
                     DS1620CommandRead(kDs1620ReadTemperature);
                     DS1620CommandRead(kDs1620ReadTH);
                     DS1620CommandRead(kDs1620ReadTL);
                   },
                   {"01010101rrrrrrrrr", "10000101rrrrrrrrr", "01000101rrrrrrrrr"}}),
    [](const auto& info) { return testsupport::ParamName(info.param.name); });

}  // namespace
