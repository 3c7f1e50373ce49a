// SPDX-License-Identifier: MIT
// Replacing the EEPROM file at an EEPROM write, safely for the user's files
// and for other programs on the same file.
//
// One write, under an exclusive flock(2) on the directory that holds the
// file (the file itself is replaced by rename, so a lock on it would not
// outlive the write):
//   1. remove temporary files a killed run left there
//      (".<name>.tmp.XXXXXX", regular files of this user only);
//   2. read the file again and decide as LoadEepromFile does: a file that is
//      not this simulator's, or is read-only, is never replaced;
//   3. take the file's registers and change only those written (another run
//      may have written the others since this one read them); nothing more
//      is done when the file already holds the result;
//   4. write a temporary file made by mkstemp beside it, give it the old
//      file's owner and mode (a new file has mode 0600 less the umask), sync
//      it and rename it over the file.
// A crash or kill at any moment leaves either the old or the new contents.
// A symbolic link at the path is followed: the file it names is replaced in
// its own directory and the link stays.
#pragma once

#include <optional>
#include <string>

#include "sim/eeprom_file.h"

namespace simport {

struct EepromWrite {
  enum class Outcome {
    kWritten,    // the file holds the new contents
    kUnchanged,  // it held them already (or, missing, would hold `absent`)
    kLeftAlone,  // the file must not be replaced: nothing more is saved
    kFailed,     // this write failed; a later one may succeed
  };
  Outcome outcome = Outcome::kFailed;
  std::string message;  // kLeftAlone and kFailed: one line, what and why
};

// The registers in `changed` (a set of sim::EepromRegisters) of `written` go into
// the file at `path`. A missing or damaged file is written whole from
// `written`; a missing one is not created while `written` equals `absent`
// (what the chip holds without a file, when given). Creates missing
// directories (0700).
EepromWrite WriteEepromRegisters(const std::string& path, const sim::EepromContents& written,
                                 unsigned changed,
                                 const std::optional<sim::EepromContents>& absent);

// The whole of `contents` into `path`, as above; false with *error set when
// it was not written.
bool SaveEepromFile(const std::string& path, const sim::EepromContents& contents,
                    std::string* error);

}  // namespace simport
