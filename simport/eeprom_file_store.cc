// SPDX-License-Identifier: MIT
#include "simport/eeprom_file_store.h"

#include "host/exit_hooks.h"

namespace simport {

sim::EepromContents FileEepromStore::Load(const sim::EepromContents& as_shipped) {
  const EepromLoad load = LoadEepromFile(path_, service_);
  writable_ = load.writable;
  as_shipped_ = as_shipped;
  if (!load.problem.empty()) Say(load.problem);
  return load.found ? load.contents : as_shipped;
}

void FileEepromStore::Save(const sim::EepromContents& contents, unsigned written) {
  // A value the chip took that did not reach the file the user named is a
  // failure of the run, whatever the program goes on to do.
  if (!writable_) {
    host::FailAtEnd(1);
    return;
  }
  const EepromWrite w = WriteEepromRegisters(path_, contents, written, as_shipped_, service_);
  switch (w.outcome) {
    case EepromWrite::Outcome::kWritten:
    case EepromWrite::Outcome::kUnchanged:
      save_failed_ = false;
      break;
    case EepromWrite::Outcome::kLeftAlone:
      writable_ = false;
      Say(w.message + "; nothing more is saved this run");
      host::FailAtEnd(1);
      break;
    case EepromWrite::Outcome::kFailed:
      if (!save_failed_) messages_.push_back("DS1620 EEPROM file not saved: " + w.message);
      save_failed_ = true;
      host::FailAtEnd(1);
      break;
  }
}

std::vector<std::string> FileEepromStore::TakeMessages() {
  std::vector<std::string> out;
  // The swap leaves messages_ empty, so each message is handed out once.
  out.swap(messages_);
  return out;
}

}  // namespace simport
