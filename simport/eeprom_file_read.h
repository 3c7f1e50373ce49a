// SPDX-License-Identifier: MIT
// Reading the file LPTSIM_EEPROM names and telling what it is: this
// simulator's (valid or damaged), another program's, or something that must
// not be touched. What may be replaced is decided here, for the store's
// power-up read and again, under the lock, before each replacement.
#pragma once

#include <sys/types.h>

#include <string>

#include "files/file_service.h"
#include "files/held_path.h"
#include "sim/eeprom_file.h"

namespace simport {

struct EepromLoad {
  bool found = false;    // the file existed and held valid contents
  bool writable = true;  // false: the file is never replaced this run
  sim::EepromContents contents;
  std::string problem;  // "" or one line saying what was wrong and what is done

  // Where a replacement goes: the directory that holds `path`'s file, or
  // the file a symbolic link at `path` names (the link stays), and its
  // name there (files/held_path.h). Not resolved (place.dir.fd() < 0) when
  // nothing may be written, or when a directory on the way is missing
  // (missing_directory: the first write makes it).
  files::HeldPath place;
  std::string target;   // that file's path, for messages
  bool exists = false;  // target exists; its mode and owner follow
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Reads `path`, following a symbolic link to the file it names (only as
// files/held_path.h follows links):
//   missing               no problem, writable (the chip is as shipped);
//   this simulator's      found; writable unless it is read-only for this user;
//   damaged               reported, factory values, replaced at the next write;
//   another program's, unreadable, damaged so that it cannot be told apart,
//   not a regular file, a link to nothing, a link not followed
//                         reported, factory values, never written.
EepromLoad LoadEepromFile(const std::string& path, files::FileService& service = files::System());

// The same, for the file `place` holds: it is read there, in the held
// directory, and `place` comes back in the result.
EepromLoad LoadEepromFileAt(files::HeldPath place);

}  // namespace simport
