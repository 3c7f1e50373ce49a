// SPDX-License-Identifier: MIT
// The backend table against the manual pages: each program's page lists
// every backend LPT_BACKEND may name and describes every setting a backend
// reads, so that a backend or a setting added to the table cannot be left
// out of the manual.
#include "port/backend_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "simport/sim_row.h"
#include "tests/support/temp_dir.h"

namespace {

// The programs of the build (LPTDEMO_PROGRAMS, "thermopanel marquee").
std::vector<std::string> Programs() {
  std::vector<std::string> names;
  std::istringstream words(LPTDEMO_PROGRAMS);
  for (std::string name; words >> name;) names.push_back(name);
  return names;
}

TEST(BackendTable, EveryBackendAndSettingIsInEveryProgramsManualPage) {
  // The table as a program's entry has it: with the simulated add-on.
  const lpt::BackendRegistration sim(simport::SimBackendRow());
  ASSERT_FALSE(Programs().empty());
  for (const std::string& program : Programs()) {
    const std::string page = program + ".1";
    const std::string text = testsupport::ReadFile(std::string(LPTDEMO_SOURCE_DIR "/man/") + page);
    ASSERT_FALSE(text.empty()) << page;
    const auto backends = text.find(".B LPT_BACKEND\n");
    ASSERT_NE(backends, std::string::npos) << page;
    const auto list_end = text.find(".RE\n", backends);
    for (const lpt::BackendEntry& b : lpt::Backends()) {
      const auto item = text.find(std::string(".TP\n.B ") + b.name + "\n", backends);
      EXPECT_LT(item, list_end) << page << " lacks LPT_BACKEND=" << b.name;
      for (const lpt::BackendSetting& s : b.settings) {
        // The tag line of an entry, alone or with others.
        bool tagged = false;
        for (auto tp = text.find(".TP\n"); tp != std::string::npos && !tagged;
             tp = text.find(".TP\n", tp + 1)) {
          const auto start = tp + 4;
          const std::string tag = text.substr(start, text.find('\n', start) - start);
          tagged = tag.rfind(".B", 0) == 0 &&
                   (tag + " ").find(std::string(" ") + s.name + " ") != std::string::npos;
        }
        EXPECT_TRUE(tagged) << page << " has no entry for " << s.name;
      }
    }
  }
}

TEST(BackendTable, NamesAreUniqueAndTheDefaultComesFirst) {
  const auto& table = lpt::Backends();
  ASSERT_FALSE(table.empty());
  EXPECT_STREQ(table.front().name, "ppdev");
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(lpt::FindBackend(table[i].name), &table[i]) << table[i].name;
  }
  EXPECT_EQ(lpt::FindBackend("parport"), nullptr);
}

}  // namespace
