// SPDX-License-Identifier: MIT
// The LCD driver at register level: every register access each operation
// makes, with its time on the virtual clock, recorded over fake registers.
// What the module latches is decoded from the pin levels, as the controller
// sees them: it takes RS and D0-D7 on the falling edge of E.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/clock.h"
#include "lcd/lcd.h"
#include "port/contract/port_backend.h"
#include "port/lpt.h"
#include "port/port_access.h"
#include "tests/support/fixed_waits.h"
#include "tests/support/param_name.h"
#include "tests/support/recording_port.h"

namespace {

using testsupport::kLcdByteMs;
using testsupport::kLcdClearMs;
using testsupport::kLcdHomeMs;
using testsupport::kLcdInitMs;
using testsupport::kLcdLine2Ms;
using testsupport::Ms;
using testsupport::PortAccess;

// The writes as the lines see them, with their times in ms: "data 0x38 @0"
// for the bus, "E high RS low @2" for the two control lines the LCD owns
// (control bits 0 and 1, inverted by the port; the other bits are held to
// what was read by ExpectOnlyReadModifyWrites).
std::string WriteTrace(const std::vector<PortAccess>& log) {
  std::string s;
  for (const PortAccess& a : log) {
    if (!a.write) continue;
    if (!s.empty()) s += ", ";
    if (a.reg == lpt::kDataRegister) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", a.value);
      s += std::string("data ") + byte;
    } else {
      s += std::string("E ") + ((a.value & 0x01) ? "low" : "high") + " RS " +
           ((a.value & 0x02) ? "low" : "high");
    }
    s += " @" + Ms(a.t_us);
  }
  return s;
}

// What the module takes at each falling edge of E, as "I38@3" (RS low: an
// instruction) or "D41@3" (RS high: a character), with the time in ms. Any
// breach of the strobe timing the driver promises (data on the bus 2 ms and
// RS 1 ms before E rises, E high 1 ms, both held 1 ms after E falls) is added
// to *faults. Control bits 0 and 1 are inverted by the port.
std::string Latched(const std::vector<PortAccess>& log, std::uint8_t control_before,
                    std::vector<std::string>* faults) {
  std::string s;
  bool e_high = (control_before & 0x01) == 0;
  bool rs_high = (control_before & 0x02) == 0;
  std::uint8_t data = 0;
  std::uint64_t data_since = 0, rs_since = 0, e_rose = 0, e_fell = 0;
  bool fell_once = false;
  auto fault = [&](const std::string& what, std::uint64_t t) {
    faults->push_back(what + " at " + Ms(t) + " ms");
  };
  for (const PortAccess& a : log) {
    if (!a.write) continue;
    const std::uint64_t t = a.t_us;
    if (a.reg == lpt::kDataRegister) {
      if (e_high) fault("data changed while E is high", t);
      if (fell_once && t - e_fell < 1000) fault("data held less than 1 ms after E fell", t);
      data = a.value;
      data_since = t;
      continue;
    }
    const bool new_e = (a.value & 0x01) == 0;
    const bool new_rs = (a.value & 0x02) == 0;
    if (new_rs != rs_high) {
      if (e_high) fault("RS changed while E is high", t);
      if (fell_once && t - e_fell < 1000) fault("RS held less than 1 ms after E fell", t);
      rs_high = new_rs;
      rs_since = t;
    }
    if (new_e && !e_high) {
      if (t - data_since < 2000) fault("data on the bus less than 2 ms before E rose", t);
      if (t - rs_since < 1000) fault("RS set less than 1 ms before E rose", t);
      e_rose = t;
    }
    if (!new_e && e_high) {
      if (t - e_rose != 1000) fault("E high for other than 1 ms", t);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%c%02X@", rs_high ? 'D' : 'I', data);
      if (!s.empty()) s += ' ';
      s += buf + Ms(t);
      e_fell = t;
      fell_once = true;
    }
    e_high = new_e;
  }
  return s;
}

class LcdRegisters : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_ = testsupport::InstallRecordedRegisters();
    ASSERT_EQ(port, 0x378);
  }
  // Restarts the clock and the record with the control register at `control`.
  void Start(std::uint8_t control) {
    fake_.registers->control = control;
    fake_.recording->log.clear();
    host::UseVirtualClock();
  }
  const std::vector<PortAccess>& log() const { return fake_.recording->log; }
  std::uint8_t control() const { return fake_.registers->control; }
  // Every control write of the LCD driver is a read-modify-write: one read
  // of the control register just before it, at the same instant; the data
  // and status registers are never read, and /RST and CLK never move.
  void ExpectOnlyReadModifyWrites(std::uint8_t control_before) {
    const auto& log = this->log();
    std::uint8_t control = control_before;
    for (std::size_t i = 0; i < log.size(); ++i) {
      const PortAccess& a = log[i];
      if (!a.write) {
        EXPECT_EQ(a.reg, lpt::kControlRegister) << "read of register " << a.reg << " at " << i;
        ASSERT_LT(i + 1, log.size()) << "read without a write after it";
        EXPECT_TRUE(log[i + 1].write && log[i + 1].reg == lpt::kControlRegister &&
                    log[i + 1].t_us == a.t_us)
            << "control read at " << i << " not followed by its write";
        continue;
      }
      if (a.reg != lpt::kControlRegister) continue;
      EXPECT_TRUE(i > 0 && !log[i - 1].write) << "control written without being read, at " << i;
      EXPECT_EQ(a.value & 0xFC, control & 0xFC) << "a bit other than E or RS changed, at " << i;
      control = a.value;
    }
  }

  testsupport::RecordedRegisters fake_{};
};

// One byte write: the exact register writes and their times.
struct ByteWriteCase {
  const char* what;
  void (*op)(std::uint8_t);
  std::uint8_t byte;
  std::uint8_t control_before;
  const char* writes;
};

void PrintTo(const ByteWriteCase& c, std::ostream* os) {
  *os << c.what;
}

class LcdByteWrite : public LcdRegisters, public ::testing::WithParamInterface<ByteWriteCase> {};

TEST_P(LcdByteWrite, WritesDataThenRsThenPulsesE) {
  const ByteWriteCase& c = GetParam();
  Start(c.control_before);
  c.op(c.byte);
  EXPECT_EQ(WriteTrace(log()), c.writes);
  EXPECT_EQ(host::NowMicros(), kLcdByteMs * 1000);
  ExpectOnlyReadModifyWrites(c.control_before);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, LcdByteWrite,
    ::testing::Values(
        // Idle lines after PortInit: E low, RS low.
        ByteWriteCase{"cmd 0x38 from idle", LCDCmd, 0x38, 0x03,
                      "data 0x38 @0, E low RS low @1, E high RS low @2, E low RS low @3"},
        ByteWriteCase{"data 'A' from idle", LCDData, 0x41, 0x03,
                      "data 0x41 @0, E low RS high @1, E high RS high @2, E low RS high @3"},
        // RS high, as a DS1620 read leaves the shared line.
        ByteWriteCase{"cmd 0x1C after RS high", LCDCmd, 0x1C, 0x01,
                      "data 0x1C @0, E low RS low @1, E high RS low @2, E low RS low @3"},
        // Codes above 0x7F and code 0 go out unchanged.
        ByteWriteCase{"data 0xDF after RS high", LCDData, 0xDF, 0x01,
                      "data 0xDF @0, E low RS high @1, E high RS high @2, E low RS high @3"},
        ByteWriteCase{"data 0x00", LCDData, 0x00, 0x03,
                      "data 0x00 @0, E low RS high @1, E high RS high @2, E low RS high @3"},
        // Bits the LCD does not own are written back as read.
        ByteWriteCase{"cmd 0xC0, upper bits set", LCDCmd, 0xC0, 0xF1,
                      "data 0xC0 @0, E low RS low @1, E high RS low @2, E low RS low @3"},
        ByteWriteCase{"data 0xFF, upper bits set", LCDData, 0xFF, 0xF3,
                      "data 0xFF @0, E low RS high @1, E high RS high @2, E low RS high @3"},
        ByteWriteCase{"cmd 0x01, /RST and CLK bits set", LCDCmd, 0x01, 0x0D,
                      "data 0x01 @0, E low RS low @1, E high RS low @2, E low RS low @3"}),
    [](const auto& info) { return testsupport::ParamName(info.param.what); });

// The four control-line functions: one read, one write, no wait.
using LineCase = testsupport::ControlLineCase;

class LcdLine : public LcdRegisters, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LcdLine, ChangesOneBitAndDoesNotWait) {
  const LineCase& c = GetParam();
  Start(c.before);
  c.op();
  EXPECT_EQ(testsupport::CheckOneControlReadModifyWrite(log(), c.written), "") << c.name;
  EXPECT_EQ(host::NowMicros(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lines, LcdLine,
                         ::testing::Values(LineCase{"LCDEnableHigh", LCDEnableHigh, 0x03, 0x02},
                                           LineCase{"LCDRSHigh", LCDRSHigh, 0x03, 0x01},
                                           LineCase{"LCDEnableLow", LCDEnableLow, 0x03, 0x03},
                                           LineCase{"LCDRSLow", LCDRSLow, 0x03, 0x03},
                                           LineCase{"LCDEnableHigh", LCDEnableHigh, 0xFF, 0xFE},
                                           LineCase{"LCDRSHigh", LCDRSHigh, 0xFF, 0xFD},
                                           LineCase{"LCDEnableLow", LCDEnableLow, 0x00, 0x01},
                                           LineCase{"LCDRSLow", LCDRSLow, 0x00, 0x02},
                                           LineCase{"LCDEnableLow", LCDEnableLow, 0xFC, 0xFD},
                                           LineCase{"LCDRSLow", LCDRSLow, 0xFC, 0xFE}),
                         [](const auto& info) {
                           return testsupport::ParamName(std::string(info.param.name) + " from " +
                                                         testsupport::Hex(info.param.before));
                         });

// Whole operations: what the module latches, when, and the fixed waits in all.
struct OperationCase {
  const char* name;
  std::function<void()> op;
  const char* latched;
  std::uint64_t total_ms;
};

void PrintTo(const OperationCase& c, std::ostream* os) {
  *os << c.name;
}

class LcdOperation : public LcdRegisters, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(LcdOperation, LatchesTheseBytesAndWaitsThisLong) {
  const OperationCase& c = GetParam();
  for (std::uint8_t before : {std::uint8_t{0x03}, std::uint8_t{0x01}}) {
    Start(before);
    c.op();
    std::vector<std::string> faults;
    const std::string latched = Latched(log(), before, &faults);
    if (c.latched != nullptr) {
      EXPECT_EQ(latched, c.latched) << c.name;
    } else {
      EXPECT_EQ(std::count(latched.begin(), latched.end(), '@'), 40) << latched;
      EXPECT_EQ(latched.substr(0, 11), "D30@3 D31@7") << latched;
      EXPECT_EQ(latched.substr(latched.size() - 7), "D44@159") << latched;
    }
    EXPECT_TRUE(faults.empty()) << c.name << ": " << ::testing::PrintToString(faults);
    EXPECT_EQ(host::NowMicros(), c.total_ms * 1000) << c.name;
    ExpectOnlyReadModifyWrites(before);
  }
}

const std::string k40 = "0123456789abcdefghijklmnopqrstuvwxyzABCD";

INSTANTIATE_TEST_SUITE_P(
    Operations, LcdOperation,
    ::testing::Values(
        // Three function sets 4 ms apart, display on, entry mode, then clear.
        OperationCase{"LCDInit", LCDInit, "I38@3 I38@7 I38@11 I0C@15 I06@19 I01@23", kLcdInitMs},
        OperationCase{"LCDCmd", [] { LCDCmd(0x18); }, "I18@3", kLcdByteMs},
        OperationCase{"LCDData", [] { LCDData(0x7E); }, "D7E@3", kLcdByteMs},
        // The extra waits come after the instruction, not before it.
        OperationCase{"LCDClear", LCDClear, "I01@3", kLcdClearMs},
        OperationCase{"LCDHome", LCDHome, "I02@3", kLcdHomeMs},
        OperationCase{"LCDLine2", LCDLine2, "IC0@3", kLcdLine2Ms},
        OperationCase{"LCDString", [] { LCDString("Hi\x7E\xDF\xFF"); },
                      "D48@3 D69@7 D7E@11 DDF@15 DFF@19", 5 * kLcdByteMs},
        OperationCase{"LCDString empty", [] { LCDString(""); }, "", 0},
        OperationCase{"clear then line 2",
                      [] {
                        LCDClear();
                        LCDLine2();
                        LCDString("x");
                      },
                      "I01@3 IC0@9 D78@14", kLcdClearMs + kLcdLine2Ms + kLcdByteMs},
        OperationCase{"40 characters", [] { LCDString(k40.c_str()); }, nullptr, 40 * kLcdByteMs}),
    [](const auto& info) { return testsupport::ParamName(info.param.name); });

TEST_F(LcdRegisters, EmptyStringTouchesNothing) {
  Start(0x03);
  LCDString("");
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(host::NowMicros(), 0u);
}

TEST_F(LcdRegisters, ClearThenThirtyOneCharactersTakes130Ms) {
  Start(0x03);
  LCDClear();
  LCDString("PC controlled LCD demonstration");
  std::vector<std::string> faults;
  const std::string latched = Latched(log(), 0x03, &faults);
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  EXPECT_EQ(latched.substr(0, 12), "I01@3 D50@9 ");
  EXPECT_EQ(host::NowMicros(), (kLcdClearMs + 31 * kLcdByteMs) * 1000);
}

TEST_F(LcdRegisters, CommandLeavesRsLowAndDataLeavesRsHigh) {
  for (std::uint8_t before : {std::uint8_t{0x01}, std::uint8_t{0x03}}) {
    Start(before);
    LCDCmd(0x0C);
    EXPECT_EQ(control() & 0x03, 0x03) << "RS low and E low after LCDCmd";
    Start(before);
    LCDData('z');
    EXPECT_EQ(control() & 0x03, 0x01) << "RS high and E low after LCDData";
  }
}

}  // namespace
