// SPDX-License-Identifier: MIT
#include "simport/eeprom_file_store.h"

namespace simport {

sim::EepromContents FileEepromStore::Load(const sim::EepromContents& as_shipped) {
  const EepromLoad load = LoadEepromFile(path_, service_);
  writable_ = load.writable;
  as_shipped_ = as_shipped;
  if (!load.problem.empty()) Say(load.problem);
  return load.found ? load.contents : as_shipped;
}

void FileEepromStore::Save(const sim::EepromContents& contents, unsigned written) {
  if (!writable_) return;
  const EepromWrite w = WriteEepromRegisters(path_, contents, written, as_shipped_, service_);
  switch (w.outcome) {
    case EepromWrite::Outcome::kWritten:
    case EepromWrite::Outcome::kUnchanged:
      save_failed_ = false;
      break;
    case EepromWrite::Outcome::kLeftAlone:
      writable_ = false;
      Say(w.message + "; nothing more is saved this run");
      break;
    case EepromWrite::Outcome::kFailed:
      if (!save_failed_) messages_.push_back("DS1620 EEPROM file not saved: " + w.message);
      save_failed_ = true;
      break;
  }
}

std::vector<std::string> FileEepromStore::TakeMessages() {
  std::vector<std::string> out;
  out.swap(messages_);
  return out;
}

}  // namespace simport
