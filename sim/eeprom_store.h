// Reading and atomically replacing the EEPROM file (format in eeprom_file.h).
#pragma once

#include <string>

#include "sim/eeprom_file.h"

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

}  // namespace sim
