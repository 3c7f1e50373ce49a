// SPDX-License-Identifier: MIT
// The DS1620's EEPROM kept in a file (LPTSIM_EEPROM; format in
// eeprom_file.h; reading in eeprom_file_read.h, replacing in
// eeprom_file_write.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sim/eeprom_file.h"
#include "sim/eeprom_store.h"
#include "simport/eeprom_file_read.h"
#include "simport/eeprom_file_write.h"

namespace simport {

// The store on the file `path`. Load reads it (a file that is not valid
// gives the factory values and is reported); Save changes the written
// register in the file, never replaces a file that is not this simulator's
// or is read-only (the chip is then volatile for the rest of the run, said
// once), and reports the first of a run of failures. A write that did not
// reach the file makes the program exit with status 1 at its end
// (host::FailAtEnd), once it has said why.
class FileEepromStore : public sim::EepromStore {
 public:
  // Every read and write of the file goes through `service`.
  explicit FileEepromStore(std::string path, files::FileService& service = files::System())
      : path_(std::move(path)), service_(service) {}

  sim::EepromContents Load(const sim::EepromContents& as_shipped) override;
  void Save(const sim::EepromContents& contents, unsigned written) override;
  std::vector<std::string> TakeMessages() override;

 private:
  void Say(const std::string& problem) {
    messages_.push_back("DS1620 EEPROM file " + path_ + ": " + problem);
  }

  std::string path_;
  files::FileService& service_;
  bool writable_ = true;            // false: left alone for the rest of the run
  sim::EepromContents as_shipped_;  // what the chip holds without a file
  bool save_failed_ = false;
  std::vector<std::string> messages_;
};

}  // namespace simport
