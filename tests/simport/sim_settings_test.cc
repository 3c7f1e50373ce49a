// SPDX-License-Identifier: MIT
// LPTSIM_* settings: valid values taken, malformed ones reported in the
// documented form and replaced by their defaults; and what the sensor senses.
#include "simport/sim_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "simport/temperature_setting.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks how the simulated board's settings are read from environment variables and how a
// temperature setting becomes a sensor. The environment tests share a fixture that clears the
// variables and fixes HOME, so that each test sets what it needs and calls FromEnvironment, whose
// last argument selects the rules for raised privileges. Complaints come back as lines in a
// vector, and the settings are compared with the defaults. The sensor tests build a function from
// a setting's text and call it with a time in microseconds.
constexpr const char* kVariables[] = {"LPTSIM_PORTS", "LPTSIM_TEMP",      "LPTSIM_EEPROM",
                                      "LPTSIM_TRACE", "LPTSIM_DUMP",      "LPTSIM_VIEW",
                                      "LPTSIM_LCD",   "LPTSIM_TRACE_BUS", "XDG_STATE_HOME"};

class Environment : public ::testing::Test {
 protected:
  void SetUp() override {
    // A variable that the settings read but this list lacks would let a value from the shell that
    // started the tests reach them.
    for (const char* v : kVariables) unsetenv(v);
    const char* home = std::getenv("HOME");
    // An unset HOME and an empty one are both kept as the empty string, and TearDown unsets the
    // variable for either.
    home_ = home ? home : "";
    // The default EEPROM path is built from HOME, so a fixed value lets the tests compare whole
    // paths.
    setenv("HOME", "/home/tester", 1);
  }
  void TearDown() override {
    for (const char* v : kVariables) unsetenv(v);
    if (home_.empty()) {
      unsetenv("HOME");
    } else {
      setenv("HOME", home_.c_str(), 1);
    }
  }
  std::string home_;
};

// The board every setting left out gives, with the EEPROM file eeprom_path.
void ExpectDefaultBoard(const simport::SimSettings& c, const std::string& eeprom_path) {
  EXPECT_EQ(c.ports, std::vector<int>{1});
  EXPECT_EQ(c.temperature, "drift");
  EXPECT_EQ(c.eeprom_path, eeprom_path);
  EXPECT_EQ(c.trace_path, "");
  EXPECT_FALSE(c.trace_data_bus);  // one-bit wires only, which every reader takes
  EXPECT_EQ(c.dump_path, "");
  EXPECT_EQ(c.view, "auto");
  EXPECT_EQ(c.lcd_columns, 16);
}

TEST_F(Environment, DefaultsWhenNothingIsSet) {
  std::vector<std::string> problems;
  const simport::SimSettings c = simport::SimSettings::FromEnvironment(&problems, false);
  EXPECT_TRUE(problems.empty());
  ExpectDefaultBoard(c, "/home/tester/.local/state/lptdemo/ds1620.eeprom");
}

TEST_F(Environment, ValidSettingsAreTaken) {
  setenv("LPTSIM_PORTS", "3,1", 1);
  setenv("LPTSIM_TEMP", "-12.5", 1);
  setenv("LPTSIM_EEPROM", "none", 1);
  setenv("LPTSIM_TRACE", "/tmp/t.vcd", 1);
  setenv("LPTSIM_DUMP", "/tmp/d.json", 1);
  setenv("LPTSIM_VIEW", "/dev/pts/7", 1);
  setenv("LPTSIM_LCD", "40", 1);
  setenv("LPTSIM_TRACE_BUS", "on", 1);
  std::vector<std::string> problems;
  const simport::SimSettings c = simport::SimSettings::FromEnvironment(&problems, false);
  EXPECT_TRUE(problems.empty());
  // Typed as 3,1 and expected as 1,3: the ports come out in ascending order, not in the order
  // given.
  EXPECT_EQ(c.ports, (std::vector<int>{1, 3}));
  EXPECT_EQ(c.temperature, "-12.5");
  // The word none becomes an empty path, the same value that marks a volatile DS1620 in the
  // raised-privileges test.
  EXPECT_EQ(c.eeprom_path, "");
  EXPECT_EQ(c.trace_path, "/tmp/t.vcd");
  EXPECT_TRUE(c.trace_data_bus);
  EXPECT_EQ(c.dump_path, "/tmp/d.json");
  EXPECT_EQ(c.view, "/dev/pts/7");
  EXPECT_EQ(c.lcd_columns, 40);
}

TEST_F(Environment, StateHomeDecidesTheDefaultEepromFile) {
  setenv("XDG_STATE_HOME", "/var/state", 1);
  // A null problem list is allowed: a caller that does not want the messages still gets the
  // settings.
  EXPECT_EQ(simport::SimSettings::FromEnvironment(nullptr, false).eeprom_path,
            "/var/state/lptdemo/ds1620.eeprom");
  setenv("XDG_STATE_HOME", "relative/dir", 1);  // not absolute: ignored
  EXPECT_EQ(simport::SimSettings::FromEnvironment(nullptr, false).eeprom_path,
            "/home/tester/.local/state/lptdemo/ds1620.eeprom");
}

TEST_F(Environment, EmptyPortListMeansNoPorts) {
  // Set but empty is not the same as unset: unset gives port 1, an empty value gives no port at
  // all.
  setenv("LPTSIM_PORTS", "", 1);
  EXPECT_TRUE(simport::SimSettings::FromEnvironment(nullptr, false).ports.empty());
  setenv("LPTSIM_PORTS", "none", 1);
  EXPECT_TRUE(simport::SimSettings::FromEnvironment(nullptr, false).ports.empty());
}

// A program started set-user-ID (or setgid, or with file capabilities) reads
// none of the settings: a default board, the DS1620 volatile; each setting
// that names a file is refused in one line, the others have no effect.
TEST_F(Environment, RaisedPrivilegesReadNothingAndRefuseFiles) {
  struct Case {
    const char* name;
    const char* value;
    const char* refusal;  // after "NAME=VALUE: refused with ... capabilities); ", or nullptr
  };
  const Case cases[] = {
      {"LPTSIM_EEPROM", "/etc/shadow", "the DS1620 keeps nothing this run"},
      {"LPTSIM_TRACE", "/etc/passwd", "no waveform"},
      {"LPTSIM_DUMP", "/root/.profile", "no snapshot"},
      {"LPTSIM_VIEW", "/dev/tty1", "using auto"},
      {"LPTSIM_TEMP", "file:/root/secret", "using drift"},
      {"LPTSIM_EEPROM", "none", nullptr},
      {"LPTSIM_VIEW", "none", nullptr},
      {"LPTSIM_TEMP", "30", nullptr},
      {"LPTSIM_LCD", "40", nullptr},
      {"LPTSIM_PORTS", "2", nullptr},
      {"XDG_STATE_HOME", "/root/state", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    setenv(c.name, c.value, 1);
    std::vector<std::string> problems;
    const simport::SimSettings config = simport::SimSettings::FromEnvironment(&problems, true);
    if (c.refusal == nullptr) {
      // The streamed text is evaluated only when the expectation fails, so problems[0] is not
      // touched while the vector is empty.
      EXPECT_TRUE(problems.empty()) << problems[0];
    } else {
      // An ASSERT, since the next check indexes the vector. If it ends the test early, TearDown
      // still clears the variable.
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems[0], std::string(c.name) + "=" + c.value +
                                 ": refused with raised privileges (set-user-ID, set-group-ID or "
                                 "file capabilities); " +
                                 c.refusal);
    }
    // Checked for refused and silent cases alike: LPTSIM_LCD=40 gives no message, yet the display
    // must keep its 16 columns. The EEPROM path is empty here, not the file under HOME.
    ExpectDefaultBoard(config, "");  // the DS1620 volatile
    // Left set, this variable would act on the next case too and could add a second message to the
    // one expected there.
    unsetenv(c.name);
  }
}

TEST_F(Environment, MalformedValuesAreReportedAndDefaulted) {
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"LPTSIM_PORTS", "5"},
      {"LPTSIM_PORTS", "1;2"},
      {"LPTSIM_TEMP", "warm"},
      {"LPTSIM_TEMP", "0x20"},
      {"LPTSIM_TEMP", "file:"},
      {"LPTSIM_TEMP", "nan"},
      {"LPTSIM_TEMP", "file:/dev/tty"},
      {"LPTSIM_TEMP", "file:/dev/zero"},
      {"LPTSIM_TEMP", "file:/tmp"},
      {"LPTSIM_VIEW", "tty"},
      {"LPTSIM_LCD", "17"},
      {"LPTSIM_LCD", "16x2"},
      {"LPTSIM_TRACE_BUS", "no"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    setenv(c.name, c.value, 1);
    std::vector<std::string> problems;
    const simport::SimSettings config = simport::SimSettings::FromEnvironment(&problems, false);
    ASSERT_EQ(problems.size(), 1u);
    // rfind with position 0 is a prefix test: it yields 0 only if the message begins with
    // NAME=VALUE and a colon. The reason that follows is left open.
    EXPECT_EQ(problems[0].rfind(std::string(c.name) + "=" + c.value + ": ", 0), 0u) << problems[0];
    EXPECT_EQ(config.ports, std::vector<int>{1});
    EXPECT_EQ(config.temperature, "drift");
    EXPECT_EQ(config.view, "auto");
    EXPECT_EQ(config.lcd_columns, 16);
    EXPECT_FALSE(config.trace_data_bus);
    unsetenv(c.name);
  }
}

TEST(Sensor, FixedNumber) {
  const auto sensor = simport::MakeTemperatureSensor("-12.5");
  // -12.5 has an exact binary form, so plain equality needs no tolerance.
  EXPECT_EQ(sensor(0), -12.5);
  EXPECT_EQ(sensor(1000000000), -12.5);
}

TEST(Sensor, DriftSwingsSeveralDegreesEveryTwoMinutes) {
  const auto sensor = simport::MakeTemperatureSensor("drift");
  double lo = 1e9, hi = -1e9;
  // Steps of 0.5 s over one period of 120 s. The peak at 30 s is sample 60, so the scan meets it
  // and does not pass between two samples.
  for (std::uint64_t t = 0; t <= 120000000; t += 500000) {
    lo = std::min(lo, sensor(t));
    hi = std::max(hi, sensor(t));
  }
  // The swing is 4 degrees either side of 22: 22 - 4 = 18 and 22 + 4 = 26.
  EXPECT_NEAR(lo, 18.0, 0.01);
  EXPECT_NEAR(hi, 26.0, 0.01);
  EXPECT_NEAR(sensor(0), 22.0, 1e-9);
  EXPECT_NEAR(sensor(30000000), 26.0, 1e-9);                  // a quarter period
  // Compared exactly, so a sensor whose rounding differs from one period to the next fails here.
  EXPECT_EQ(sensor(45000000), sensor(45000000 + 120000000));  // deterministic, periodic
}

TEST(Sensor, FileIsReadAgainAtEachConversionAndKeepsTheLastGoodValue) {
  testsupport::TempDir dir;
  const std::string path = dir.File("celsius");
  const auto sensor = simport::MakeTemperatureSensor("file:" + path);
  EXPECT_EQ(sensor(0), 22.0);  // no file yet
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the sensor reads it. Opening it again later truncates the file, which leaves no rest of the
  // older value.
  std::ofstream(path) << "31\n";
  EXPECT_EQ(sensor(1), 31.0);
  std::ofstream(path) << "  -4.5  ";
  EXPECT_EQ(sensor(2), -4.5);
  std::ofstream(path) << "hot\n";
  // Text that is no number keeps the last good -4.5 and does not go back to the 22.0 used before
  // the first good reading.
  EXPECT_EQ(sensor(3), -4.5);
  std::remove(path.c_str());
  EXPECT_EQ(sensor(4), -4.5);
}

TEST(Sensor, ParseCelsiusTakesPlainDecimalsOnly) {
  EXPECT_EQ(simport::ParseCelsius("25"), 25.0);
  EXPECT_EQ(simport::ParseCelsius("-0.5\n"), -0.5);
  // An exponent counts as a plain decimal, unlike the hexadecimal form below.
  EXPECT_EQ(simport::ParseCelsius("1e1"), 10.0);
  EXPECT_FALSE(simport::ParseCelsius(""));
  EXPECT_FALSE(simport::ParseCelsius("inf"));
  EXPECT_FALSE(simport::ParseCelsius("0x10"));
  // The whole text has to be one number; the 12 is not taken from the front.
  EXPECT_FALSE(simport::ParseCelsius("12 13"));
}

}  // namespace
