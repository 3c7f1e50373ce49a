// The DS1620's EEPROM kept in a file (LPTSIM_EEPROM; format in
// eeprom_file.h): the store, and the reading and atomic replacing of the file
// beneath it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sim/eeprom_file.h"
#include "sim/eeprom_store.h"

namespace sim {

struct EepromLoad {
  bool found = false;    // the file existed and held valid contents
  bool writable = true;  // false: a foreign file, which is never overwritten
  EepromContents contents;
  std::string problem;  // "" or one line saying what was wrong and what is done
};

// Reads `path`. A missing file is no problem (the chip is as shipped); a
// damaged one is reported and will be replaced at the next write; a foreign
// one is reported and left alone for the whole run.
EepromLoad LoadEepromFile(const std::string& path);

// Replaces `path` so that a crash or kill at any moment leaves either the old
// or the new contents: the new bytes go to a temporary file in the same
// directory, are synced, and the temporary file is renamed over the old one.
// Creates missing directories. On failure returns false with *error set.
bool SaveEepromFile(const std::string& path, const EepromContents& contents, std::string* error);

// The store on the file `path`. Load reads it (a damaged or foreign file is
// reported and gives the factory values); Save replaces it only when the
// contents differ from what it holds, never replaces a foreign file, and
// reports the first of a run of failures.
class FileEepromStore : public EepromStore {
 public:
  explicit FileEepromStore(std::string path) : path_(std::move(path)) {}

  EepromContents Load(const EepromContents& as_shipped) override;
  void Save(const EepromContents& contents) override;
  std::vector<std::string> TakeMessages() override;

 private:
  std::string path_;
  bool writable_ = true;  // false: a foreign file, left alone
  EepromContents saved_;  // what the file holds (or would hold)
  bool save_failed_ = false;
  std::vector<std::string> messages_;
};

}  // namespace sim
