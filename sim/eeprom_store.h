// SPDX-License-Identifier: MIT
// Where the DS1620 keeps its nonvolatile memory (TH, TL, the CPU and 1SHOT
// bits) from one power-up of the board to the next. The chip loads it once
// when it powers up and saves it at every EEPROM write; neither call can fail
// as the chip sees it, since the chip's own EEPROM always holds what was
// written. A store that cannot keep the contents says so in its messages.
//
// MemoryEepromStore (below) keeps it as long as the object lives: the
// board's default. The programs' store, on a file, is the glue's
// (simport/eeprom_file_store.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/eeprom_file.h"

namespace sim {

class EepromStore {
 public:
  virtual ~EepromStore() = default;

  // What the EEPROM holds at power-up: what was last saved, or `as_shipped`
  // when nothing has been (or it cannot be read).
  virtual EepromContents Load(const EepromContents& as_shipped) = 0;

  // One EEPROM write: the EEPROM now holds `contents`, of which the chip
  // wrote the registers in `written` (a set of EepromRegisters). A store
  // shared with other chips (a file two programs use) changes only those.
  virtual void Save(const EepromContents& contents, unsigned written) = 0;

  // Messages for the user's standard error (could not be read, damaged, not
  // saved), each taken once.
  virtual std::vector<std::string> TakeMessages() = 0;
};

// The EEPROM in memory only: a chip that loads from it after another chip
// saved to it finds what that one wrote.
class MemoryEepromStore : public EepromStore {
 public:
  MemoryEepromStore() = default;
  // A store that already holds `contents`, as if saved before.
  explicit MemoryEepromStore(const EepromContents& contents) : contents_(contents) {}

  EepromContents Load(const EepromContents& as_shipped) override {
    return contents_.value_or(as_shipped);
  }
  void Save(const EepromContents& contents, unsigned /*written*/) override {
    contents_ = contents;
    ++saves_;
  }
  std::vector<std::string> TakeMessages() override { return {}; }

  const std::optional<EepromContents>& contents() const { return contents_; }
  int saves() const { return saves_; }

 private:
  std::optional<EepromContents> contents_;  // nothing until the first save
  int saves_ = 0;
};

}  // namespace sim
