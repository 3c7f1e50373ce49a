// SPDX-License-Identifier: MIT
// The EEPROM file's format (a pure function of the bytes: CRC-32, every
// field, damaged, doubtful and foreign contents) and the memory store under
// the chip's EEPROM writes.
#include <gtest/gtest.h>

#include <string>

#include "sim/ds1620.h"
#include "sim/eeprom_file.h"
#include "sim/eeprom_store.h"
#include "tests/sim/ds1620_pins.h"

namespace {

using sim::EepromContents;
using sim::EepromParseResult;

TEST(EepromFormat, Crc32IsTheStandardOne) {
  EXPECT_EQ(sim::Crc32("123456789"), 0xCBF43926u);  // the CRC-32 check value
  EXPECT_EQ(sim::Crc32(""), 0u);
}

TEST(EepromFormat, RoundTripsEveryField) {
  const EepromContents cases[] = {
      {50, 40, 0},
      {-256, 255, 3},
      {-110, 250, 1},
      {0, -1, 2},
  };
  for (const EepromContents& c : cases) {
    const EepromParseResult r = sim::ParseEepromFile(sim::FormatEepromFile(c));
    ASSERT_EQ(r.status, EepromParseResult::Status::kOk) << r.error;
    EXPECT_EQ(r.contents, c);
  }
}

TEST(EepromFormat, ReadsTheDocumentedLayout) {
  // Written by hand from the format description; the checksum is the CRC-32
  // of the four lines above it.
  const std::string body = "lptdemo-ds1620-eeprom 1\nth 61\ntl -7\nconfig 2\n";
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(sim::Crc32(body)));
  const EepromParseResult r = sim::ParseEepromFile(body + "crc32 " + crc + "\n");
  ASSERT_EQ(r.status, EepromParseResult::Status::kOk) << r.error;
  EXPECT_EQ(r.contents, (EepromContents{61, -7, 2}));
}

TEST(EepromFormat, EveryTruncationAndEveryFlippedBitIsRefused) {
  const std::string good = sim::FormatEepromFile({50, 40, 3});
  for (std::size_t n = 0; n < good.size(); ++n) {
    EXPECT_NE(sim::ParseEepromFile(good.substr(0, n)).status, EepromParseResult::Status::kOk) << n;
  }
  for (std::size_t i = 0; i < good.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string bad = good;
      bad[i] = static_cast<char>(bad[i] ^ (1 << bit));
      EXPECT_NE(sim::ParseEepromFile(bad).status, EepromParseResult::Status::kOk)
          << "byte " << i << " bit " << bit;
    }
  }
}

// Damage that hits the magic line leaves a file nobody can tell from a
// foreign one; it must never count as foreign silently (nor be overwritten).
TEST(EepromFormat, DamageToTheFirstLineIsDoubtfulNotForeign) {
  const std::string good = sim::FormatEepromFile({50, 40, 3});
  const std::size_t magic = std::string("lptdemo-ds1620-eeprom ").size();
  for (std::size_t n = 1; n < magic; ++n) {
    EXPECT_EQ(sim::ParseEepromFile(good.substr(0, n)).status, EepromParseResult::Status::kUnsure)
        << n;
  }
  for (std::size_t i = 0; i < magic; ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string bad = good;
      bad[i] = static_cast<char>(bad[i] ^ (1 << bit));
      const EepromParseResult r = sim::ParseEepromFile(bad);
      EXPECT_EQ(r.status, EepromParseResult::Status::kUnsure) << "byte " << i << " bit " << bit;
      EXPECT_FALSE(r.error.empty());
    }
  }
}

TEST(EepromFormat, TellsForeignFromBroken) {
  struct Case {
    std::string bytes;
    EepromParseResult::Status status;
  };
  const std::string good = sim::FormatEepromFile({50, 40, 0});
  const Case cases[] = {
      {"", EepromParseResult::Status::kForeign},
      {"#!/bin/sh\necho hello\n", EepromParseResult::Status::kForeign},
      {std::string("\0\1\2\3", 4), EepromParseResult::Status::kForeign},
      {"lptdemo-ds1620-eeprom 2\nth 1\ntl 1\nconfig 0\ncrc32 00000000\n",
       EepromParseResult::Status::kBroken},
      {good + "x", EepromParseResult::Status::kBroken},
      {good + good, EepromParseResult::Status::kBroken},
      {"lptdemo-ds1620-eeprom 1\nth 999\ntl 1\nconfig 0\ncrc32 00000000\n",
       EepromParseResult::Status::kBroken},
      {"lptdemo-ds", EepromParseResult::Status::kUnsure},
      {"lptdemo-DS1620-eeprom 1\nth 1\n", EepromParseResult::Status::kUnsure},
      {"l?tdemo-ds1620-eeprom 1\n", EepromParseResult::Status::kUnsure},
      {"\nth 50\ntl 40\nconfig 0\ncrc32 00000000\n", EepromParseResult::Status::kUnsure},
      {"lptdemo-dsXXXX-eeprom 1\n", EepromParseResult::Status::kForeign},
      {"lptdemo is a fine name\n", EepromParseResult::Status::kForeign},
  };
  for (const Case& c : cases) {
    const EepromParseResult r = sim::ParseEepromFile(c.bytes);
    EXPECT_EQ(r.status, c.status) << c.bytes;
    EXPECT_FALSE(r.error.empty());
  }
}

TEST(EepromMemory, EveryWriteTransactionIsSaved) {
  sim::MemoryEepromStore store(EepromContents{61, -7, 0});
  sim::ViolationLog log;
  sim::Ds1620 chip(store, &log);
  EXPECT_EQ(chip.state().th, 61);
  EXPECT_EQ(chip.state().tl, -7);
  EXPECT_EQ(store.saves(), 0);  // power-up reads only
  simtest::WirePins wire(&chip);
  wire.CommandWrite(0x01, 61);  // the same TH again is still an EEPROM write
  wire.Wait(10000);
  wire.CommandWrite(0x0C, 0x02);
  EXPECT_EQ(store.saves(), 2);
  ASSERT_TRUE(store.contents().has_value());
  EXPECT_EQ(*store.contents(), (EepromContents{61, -7, 2}));
  EXPECT_TRUE(log.empty());
}

}  // namespace
