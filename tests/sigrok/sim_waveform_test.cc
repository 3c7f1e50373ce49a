// SPDX-License-Identifier: MIT
// The protocol decoders of sigrok/ through Debian's sigrok-cli on the
// waveforms the real programs leave on the simulated board: the hd44780
// decoder gives the instructions and text lptcheck gives and that the
// drivers send (docs/drivers.md: 0x38 three times, 0x0C, 0x06, 0x01, then
// marquee's start text); the ds1620 decoder gives the transactions lptcheck
// gives, with the values thermopanel was told to write and the temperature
// the simulated chip was told to sense.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/lptcheck/lptcheck_run.h"
#include "tests/sigrok/decoded_items.h"
#include "tests/sigrok/sigrok_run.h"
#include "tests/support/temp_dir.h"

namespace {

using lptcheck_test::Json;
using lptcheck_test::Of;
using lptcheck_test::Text;
using sigrok_test::Item;

// The Warnings row holds breaches and rules not checked: none of the first.
void ExpectNoWarning(const std::string& vcd, const std::string& decoder, const std::string& row) {
  const auto d = sigrok_test::RunDecoder(vcd, decoder, row);
  ASSERT_TRUE(d.ran) << d.errors;
  for (const std::string& line : d.lines) {
    EXPECT_EQ(line.rfind("not checked: ", 0), 0u) << line;
  }
}

const char kLcdChannels[] = "hd44780:rs=RS_DQ:e=E:d0=D0:d1=D1:d2=D2:d3=D3:d4=D4:d5=D5:d6=D6:d7=D7";
const char kDs1620Channels[] = "ds1620:dq=RS_DQ:clk=CLK:rst=RST";

class DecodersOnSimWaveforms : public ::testing::Test {
 protected:
  void SetUp() override {
    if (sigrok_test::SigrokCli().empty()) {
      GTEST_SKIP() << "sigrok-cli is not installed (apt-get install sigrok-cli)";
    }
  }
  std::string Waveform(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
    const std::string trace = dir_.File(program + ".vcd");
    std::string errors;
    EXPECT_TRUE(sigrok_test::SimulatedWaveform(program, args, env, trace, &errors)) << errors;
    return trace;
  }
  testsupport::TempDir dir_{"sigrok_decoders"};
};

// lptcheck's instructions and texts, in order, adjacent texts joined.
std::vector<Item> LptcheckLcdItems(const lptcheck_test::Lptcheck& r) {
  std::vector<Item> items;
  for (const auto& e : r.events) {
    const std::string kind = Text(e["event"]);
    if (kind == "instruction") {
      sigrok_test::AddItem(&items, {'i', static_cast<int>(e["code"].number), ""});
    } else if (kind == "text" && !e["ignored"].boolean) {
      sigrok_test::AddItem(&items, {'t', 0, Text(e["text"])});
    }
  }
  return items;
}

TEST_F(DecodersOnSimWaveforms, Hd44780GivesWhatLptcheckAndTheDriversGive) {
  const std::string trace = Waveform("marquee", {}, {});
  const auto lptcheck = lptcheck_test::RunLptcheck({"--json", trace});
  ASSERT_EQ(lptcheck.status, 0) << lptcheck.errors;
  const std::vector<Item> expected = LptcheckLcdItems(lptcheck);
  // The drivers' start-up and marquee's start text, as the drivers send them.
  const std::vector<Item> start = {{'i', 0x38, ""},
                                   {'i', 0x38, ""},
                                   {'i', 0x38, ""},
                                   {'i', 0x0C, ""},
                                   {'i', 0x06, ""},
                                   {'i', 0x01, ""},
                                   {'t', 0, "PC controlled LCD demonstration"}};
  ASSERT_GE(expected.size(), start.size());
  EXPECT_EQ(std::vector<Item>(expected.begin(), expected.begin() + start.size()), start);

  for (const char* times : {"", ":times=exact"}) {
    SCOPED_TRACE(*times ? times : "sampled");
    const std::string decoder = std::string(kLcdChannels) + times;
    const auto d = sigrok_test::RunDecoder(trace, decoder, "hd44780=commands:texts");
    ASSERT_TRUE(d.ran) << d.errors;
    EXPECT_EQ(sigrok_test::LcdItems(d.lines), expected) << d.errors;
    // The programs keep every rule.
    ExpectNoWarning(trace, decoder, "hd44780=warnings");
  }
}

// What each geometry shows of marquee's start text, written from DDRAM
// address 0 on: 40 positions a line; lines 3 and 4 of a 4-line module start
// after the width (16x4: 0x10 and 0x50, 20x4: 0x14 and 0x54).
TEST_F(DecodersOnSimWaveforms, Hd44780ShowsTheLinesOfEachGeometry) {
  const std::string trace = Waveform("marquee", {}, {});
  struct Geometry {
    const char* options;
    std::string shown;
  };
  const Geometry geometries[] = {
      {"", "\"PC controlled LC\" | \"                \""},
      {":columns=8:lines=1", "\"PC contr\""},
      {":columns=16:lines=4",
       "\"PC controlled LC\" | \"                \" | \"D demonstration \" | \"                \""},
      {":columns=20:lines=4",
       "\"PC controlled LCD de\" | \"                    \" | "
       "\"monstration         \" | \"                    \""},
      {":columns=40:lines=2",
       "\"PC controlled LCD demonstration         \" | \"                                        "
       "\""},
  };
  for (const Geometry& g : geometries) {
    SCOPED_TRACE(g.options);
    const auto d =
        sigrok_test::RunDecoder(trace, std::string(kLcdChannels) + g.options, "hd44780=displays");
    ASSERT_TRUE(d.ran) << d.errors;
    bool found = false;
    for (const std::string& line : d.lines) found = found || line == g.shown;
    EXPECT_TRUE(found) << testing::PrintToString(d.lines);
  }
  // A 40x4 module has two controllers, each with its E: refused with the reason.
  const auto refused =
      sigrok_test::RunDecoder(trace, std::string(kLcdChannels) + ":columns=40:lines=4", "hd44780");
  EXPECT_TRUE(refused.lines.empty()) << testing::PrintToString(refused.lines);
  EXPECT_NE(refused.errors.find("40x4 modules have two controllers and two E lines"),
            std::string::npos)
      << refused.errors;
}

TEST_F(DecodersOnSimWaveforms, Ds1620GivesWhatLptcheckAndThermopanelGive) {
  const std::string trace =
      Waveform("thermopanel", {"--set-th=30", "--set-tl=-10.5", "--read"}, {"LPTSIM_TEMP=-12"});
  const auto lptcheck = lptcheck_test::RunLptcheck({"--json", trace});
  ASSERT_EQ(lptcheck.status, 0) << lptcheck.errors;
  std::vector<std::pair<std::string, int>> expected;
  for (const auto* e : Of(lptcheck, "transaction")) {
    const Json& t = *e;
    expected.emplace_back(Text(t["name"]), t["value"].kind == Json::Kind::kNumber
                                               ? static_cast<int>(t["value"].number)
                                               : -1);
  }
  const auto d = sigrok_test::RunDecoder(trace, kDs1620Channels, "ds1620=transactions");
  ASSERT_TRUE(d.ran) << d.errors;
  std::vector<std::pair<std::string, int>> decoded;
  std::vector<std::string> degrees;
  static const std::regex kTransaction(
      R"re(^([a-zA-Z ]+) \(0x[0-9A-F]{2}\)(: 0x([0-9A-F]+)( = (-?[0-9.]+) °C)?)?.*$)re");
  for (const std::string& line : d.lines) {
    std::smatch m;
    if (!std::regex_match(line, m, kTransaction)) continue;
    decoded.emplace_back(m[1], m[3].matched ? std::stoi(m[3], nullptr, 16) : -1);
    if (m[5].matched) degrees.push_back(m[1].str() + " " + m[5].str());
  }
  EXPECT_EQ(decoded, expected);
  // What thermopanel was asked to write and the chip to sense, in degrees
  // and as the chip's nine-bit two's complement half degrees.
  EXPECT_EQ(degrees,
            (std::vector<std::string>{"write TH 30.0", "write TL -10.5", "read temperature -12.0",
                                      "read TH 30.0", "read TL -10.5"}));
  const std::vector<std::pair<std::string, int>> values = {
      {"write TH", 60}, {"write TL", 0x200 - 21}, {"start conversion", -1}};
  ASSERT_GE(decoded.size(), values.size());
  EXPECT_EQ((std::vector<std::pair<std::string, int>>(decoded.begin(), decoded.begin() + 3)),
            values);
  for (const char* times : {"", ":times=exact"}) {
    SCOPED_TRACE(*times ? times : "sampled");
    ExpectNoWarning(trace, std::string(kDs1620Channels) + times, "ds1620=warnings");
  }
}

}  // namespace
