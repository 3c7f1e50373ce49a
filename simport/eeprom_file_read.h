// SPDX-License-Identifier: MIT
// Reading the file LPTSIM_EEPROM names and telling what it is: this
// simulator's (valid or damaged), another program's, or something that must
// not be touched. What may be replaced is decided here, for the store's
// power-up read and again, under the lock, before each replacement.
#pragma once

#include <sys/types.h>

#include <string>

#include "sim/eeprom_file.h"

namespace simport {

struct EepromLoad {
  bool found = false;    // the file existed and held valid contents
  bool writable = true;  // false: the file is never replaced this run
  sim::EepromContents contents;
  std::string problem;  // "" or one line saying what was wrong and what is done

  // Where a replacement goes: `path` itself, or the file a symbolic link at
  // `path` names (the link stays). Empty when nothing may be written.
  std::string target;
  bool exists = false;  // target exists; its mode and owner follow
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Reads `path`, following a symbolic link to the file it names:
//   missing               no problem, writable (the chip is as shipped);
//   this simulator's      found; writable unless it is read-only for this user;
//   damaged               reported, factory values, replaced at the next write;
//   another program's, unreadable, damaged so that it cannot be told apart,
//   not a regular file, a link to nothing
//                         reported, factory values, never written.
EepromLoad LoadEepromFile(const std::string& path);

// The directory part of a path ("." when there is none).
std::string DirectoryOf(const std::string& path);

}  // namespace simport
