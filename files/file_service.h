// SPDX-License-Identifier: MIT
// The one service the programs' files go through: paths held as
// directories (held_path.h), the lock file beside a target (file_lock.h), whole
// writes (write_all.h), and the one atomic replacement of a file, with the
// rule of whose file the replacement is.
//
// A FileService is passed to whoever writes a file (files::System() is the
// real one). Its steps are virtual so that a test can wrap the real service
// and change one step (make it fail, or do something to the tree just
// before it), as it would happen in the world; nothing else changes.
//
// Replace, step by step, in the held directory `place.dir`:
//   1. a temporary file ".<name>.tmp.XXXXXX" beside the file (O_EXCL and
//      mode 0600, as mkstemp makes one): MakeTemporary;
//   2. its owner and mode: those of the file it replaces when `keep` is
//      given and the owner rule below allows it, else the caller's and
//      `new_mode`;
//   3. the bytes (WriteAll), synced, closed;
//   4. renamed over the file (RenameAt), and the directory synced.
// A crash or kill at any moment leaves either the old or the new contents;
// a failure removes the temporary file.
//
// The owner rule: a replacement keeps the old file's owner when that is the
// caller, or when the caller is root and the old file sat in a directory of
// that same owner's; otherwise root makes the file its own (without set-ID
// bits), and any other user who cannot keep the owner leaves the file alone.
// Root never writes a file that keeps another user's right to write it:
// replacing a file that was not root's, it drops the group's and others'
// write bits. (The safe-path rule of held_path.h keeps root out of other
// users' directories in the first place.)
// A file is never handed to another user on the strength of a file someone
// else put in a directory of theirs.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "files/held_path.h"

namespace files {

// What Replace keeps of the file it replaces.
struct OldFile {
  mode_t mode = 0;  // with its set-ID and sticky bits
  uid_t uid = 0;
  gid_t gid = 0;
};

struct Replacement {
  enum class Step {
    kDone,        // the file holds the new bytes
    kTemporary,   // no temporary file could be made
    kOwner,       // the old owner cannot be kept: the file must be left alone
    kAttributes,  // the temporary's mode could not be set
    kWrite,       // writing, syncing or closing the temporary failed
    kRename,      // the rename over the file failed
  };
  Step step = Step::kDone;
  int error = 0;          // errno of the failed step
  std::string temporary;  // the temporary's name in the directory
  bool ok() const { return step == Step::kDone; }
};

class FileService {
 public:
  virtual ~FileService() = default;

  // The file's place (held_path.h).
  virtual HeldPath Hold(const std::string& path, bool make_directories);

  // A new temporary file for `target_name` in directory dir_fd, its name in
  // *name; the descriptor, or -1 with errno set.
  virtual int MakeTemporary(int dir_fd, const std::string& target_name, std::string* name);

  // write_all.h's WriteAll.
  virtual std::string WriteAll(int fd, std::string_view bytes);

  // renameat within one directory; 0, or -1 with errno set.
  virtual int RenameAt(int dir_fd, const std::string& from, const std::string& to);

  // The file `place` names replaced by bytes, as above. The caller holds
  // the target's lock (file_lock.h).
  Replacement Replace(const HeldPath& place, std::string_view bytes,
                      const std::optional<OldFile>& keep, mode_t new_mode);
};

// The real one.
FileService& System();

// The temporary files' names for `target_name`: this prefix and six
// characters.
std::string TemporaryPrefix(const std::string& target_name);
inline constexpr std::size_t kTemporarySuffix = 6;

}  // namespace files
