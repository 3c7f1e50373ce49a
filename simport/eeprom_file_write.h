// SPDX-License-Identifier: MIT
// Replacing the EEPROM file at an EEPROM write, safely for the user's files
// and for other programs on the same file.
//
// One write, under an exclusive flock(2) on the directory that holds the
// file (the file itself is replaced by rename, so a lock on it would not
// outlive the write), through the file service (files/file_service.h).
// From the moment the path is resolved, the directory is a held descriptor
// and every step below goes through it (openat, renameat, fstat:
// files/held_path.h), so a directory on the way swapped for a link
// meanwhile cannot send the file elsewhere:
//   1. remove temporary files a killed run left there
//      (".<name>.tmp.XXXXXX", regular files of this user only);
//   2. read the file again and decide as LoadEepromFile does: a file that is
//      not this simulator's, or is read-only, is never replaced;
//   3. take the file's registers and change only those written (another run
//      may have written the others since this one read them); nothing more
//      is done when the file already holds the result;
//   4. replace it (the service's Replace: a temporary file beside it with
//      the old file's mode and owner as the service's owner rule allows, a
//      new file with mode 0600 whatever the umask, so that later runs can
//      save in it too; synced and renamed over the file); any other user
//      who cannot keep the owner leaves the file alone.
// A crash or kill at any moment leaves either the old or the new contents.
// A symbolic link at the path is followed (as files/held_path.h follows links: not
// another user's in a sticky directory others may write): the file it names
// is replaced in its own directory and the link stays.
#pragma once

#include <optional>
#include <string>

#include "files/file_service.h"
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
// directories (mode 0700 whatever the umask). Every step goes through
// `service`.
EepromWrite WriteEepromRegisters(const std::string& path, const sim::EepromContents& written,
                                 unsigned changed, const std::optional<sim::EepromContents>& absent,
                                 files::FileService& service = files::System());

// The whole of `contents` into `path`, as above; false with *error set when
// it was not written.
bool SaveEepromFile(const std::string& path, const sim::EepromContents& contents,
                    std::string* error);

}  // namespace simport
