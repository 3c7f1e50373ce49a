// SPDX-License-Identifier: MIT
// A path resolved into a held directory, on a safe path only.
#include "files/held_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>

namespace files {
namespace {

// The kernel's limit on the links one resolution may follow.
constexpr int kMaxLinks = 40;

// The components of a path, in order ("" and "." dropped).
std::deque<std::string> Components(const std::string& path) {
  std::deque<std::string> out;
  std::size_t at = 0;
  // A path ending in '/' leaves an empty last part, which is dropped: "/a//./b/" gives "a", "b".
  // ".." is kept, since only the walk can tell where it leads.
  while (at <= path.size()) {
    const std::size_t slash = path.find('/', at);
    const std::string part = path.substr(at, slash == std::string::npos ? slash : slash - at);
    if (!part.empty() && part != ".") out.push_back(part);
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return out;
}

int OpenDirectory(int at, const char* name) {
  // O_PATH needs no read permission on the directory. With O_NOFOLLOW, a name that became a link
  // after it was examined fails here instead of leading elsewhere.
  return openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::string Joined(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == "/") return dir + name;
  return dir + "/" + name;
}

bool Trusted(uid_t uid) {
  return uid == 0 || uid == geteuid();
}

std::string User(uid_t uid) {
  return "user " + std::to_string(uid);
}

// "" when the walk may take `name` (lstat'ed into *next, or missing when
// !exists) from directory dir_fd, shown as `dir`; else the refusal.
std::string Refusal(int dir_fd, const std::string& dir, const std::string& name, bool exists,
                    const struct stat& next) {
  struct stat st {};
  if (fstat(dir_fd, &st) != 0) return dir + ": " + std::strerror(errno);
  const std::string shown = dir.empty() ? "." : dir;
  if (!Trusted(st.st_uid)) {
    return shown + ": a directory of " + User(st.st_uid) +
           ", neither root's nor this user's: refused";
  }
  // With a trusted owner, mode 0755 passes here whoever owns the next name, 0775 is refused below,
  // and 1777 is decided by the owner of that name.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return "";
  if ((st.st_mode & S_ISVTX) == 0) {
    return shown + ": a directory of " + User(st.st_uid) +
           " that others may write (not sticky): refused";
  }
  // In a sticky directory others cannot rename or remove an entry of root's or this user's, so
  // such an entry can be relied on; a missing one has no owner to judge.
  if (!exists || Trusted(next.st_uid)) return "";
  if (S_ISLNK(next.st_mode)) {
    return Joined(dir, name) + ": a symbolic link of " + User(next.st_uid) +
           " in a sticky directory others may write, not followed";
  }
  return shown + ": a sticky directory of " + User(st.st_uid) + " that others may write, where " +
         name + " is " + User(next.st_uid) + "'s: refused";
}

// mkdir with exactly mode 0700: a umask such as 0277 or 0777 would leave a
// directory that neither this run nor a later one could put a file in.
bool MakeDirectory(int at, const std::string& name) {
  // The umask belongs to the whole process, so it is put back at once, with mkdirat's errno kept
  // for the caller's message.
  const mode_t saved = umask(0);
  const int made = mkdirat(at, name.c_str(), 0700);
  const int err = errno;
  umask(saved);
  errno = err;
  // A directory made by someone else in the meantime will do: HoldPath still opens it without
  // following a link, and judges its owner and mode before taking a name from it.
  return made == 0 || errno == EEXIST;
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "f" gives ".", "/f" gives "/", and "a/b" gives "a".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool SameFile(const std::string& a, const std::string& b) {
  const HeldPath pa = HoldPath(a, false);
  const HeldPath pb = HoldPath(b, false);
  // A path that cannot be held, for instance one refused as unsafe, counts as different from any
  // other.
  if (pa.dir.fd() < 0 || pb.dir.fd() < 0) return false;
  struct stat fa {
  }, fb{};
  const bool ha = fstatat(pa.dir.fd(), pa.name.c_str(), &fa, 0) == 0;
  const bool hb = fstatat(pb.dir.fd(), pb.name.c_str(), &fb, 0) == 0;
  // If just one of the files exists they differ; if both do, device and inode decide, so two hard
  // links are the same file.
  if (ha || hb) return ha && hb && fa.st_dev == fb.st_dev && fa.st_ino == fb.st_ino;
  struct stat da {
  }, db{};
  // Neither file exists yet: they would be the same one if they have the same name in the same
  // directory.
  return pa.name == pb.name && fstat(pa.dir.fd(), &da) == 0 && fstat(pb.dir.fd(), &db) == 0 &&
         da.st_dev == db.st_dev && da.st_ino == db.st_ino;
}

int OpenForReading(const HeldDirectory& dir) {
  // An O_PATH descriptor can be neither listed nor synced, so "." is opened afresh through it; the
  // caller closes the result.
  return openat(dir.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

HeldDirectory::~HeldDirectory() {
  if (fd_ >= 0) close(fd_);
}

HeldDirectory& HeldDirectory::operator=(HeldDirectory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    // The source gives up its descriptor, so that its destructor does not close the one now held
    // here.
    other.fd_ = -1;
  }
  return *this;
}

// Walks the path one component at a time, each looked up from the descriptor of the directory
// before it, so renaming a parent cannot redirect the walk. Links are resolved here by putting
// their target's components into the queue, which submits them to the same checks. It succeeds at
// a last name that is missing or no link, and hands over the directory holding it.
HeldPath HoldPath(const std::string& path, bool make_directories) {
  HeldPath out;
  if (path.empty()) {
    out.error = "an empty path";
    return out;
  }
  std::deque<std::string> todo = Components(path);
  // A relative path is walked from the root through the working directory,
  // whose own directories are held to the rule too; they are not shown.
  std::size_t hidden = 0;
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
      out.error = std::string(".: ") + std::strerror(errno);
      return out;
    }
    const std::deque<std::string> up = Components(cwd);
    // Counts the components at the front of the queue that came from the working directory.
    hidden = up.size();
    todo.insert(todo.begin(), up.begin(), up.end());
  }
  HeldDirectory cur(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string shown = path[0] == '/' ? "/" : "";
  std::string walked = "/";  // the directories walked, for messages about hidden ones
  int links = 0;
  auto fail = [&](const std::string& what) {
    out.error = what;
    return std::move(out);
  };
  if (cur.fd() < 0) return fail("/: " + std::string(std::strerror(errno)));
  while (!todo.empty()) {
    const std::string name = todo.front();
    todo.pop_front();
    const bool in_cwd = hidden > 0;
    if (in_cwd) --hidden;
    const bool last = todo.empty();
    const std::string at = in_cwd || shown.empty() ? walked : shown;
    const std::string here = in_cwd ? Joined(walked, name) : Joined(shown, name);
    struct stat st {};
    const bool exists =
        name == ".." || fstatat(cur.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return fail(here + ": " + std::strerror(errno));
    // ".." is not looked up, so st stays zeroed and it is never taken for a link. The directory it
    // leads to is judged when the next name is looked up there.
    if (name != "..") {
      const std::string why =
          Refusal(cur.fd(), in_cwd || !shown.empty() ? at : "", name, exists, st);
      if (!why.empty()) {
        out.unsafe = true;
        return fail(why);
      }
    }
    if (!exists) {
      // A missing last name is no error: it is the place of a file still to be made.
      if (last) {
        out.dir = std::move(cur);
        out.name = name;
        out.shown = here;
        return out;
      }
      if (!make_directories) {
        out.missing_directory = true;
        return fail(here + ": " + std::strerror(ENOENT));
      }
      if (!MakeDirectory(cur.fd(), name)) return fail(here + ": " + std::strerror(errno));
      // Only the type is filled in, enough to pass the link test and go on to open the new
      // directory.
      st.st_mode = S_IFDIR;
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return fail(here + ": " + std::strerror(ELOOP));
      char target[PATH_MAX];
      const ssize_t n = readlinkat(cur.fd(), name.c_str(), target, sizeof target - 1);
      if (n <= 0) return fail(here + ": " + std::strerror(n < 0 ? errno : ENOENT));
      target[n] = '\0';
      std::deque<std::string> more = Components(target);
      // The target goes before what is left: with "d" still to come, a link to "b/c" makes the
      // queue "b", "c", "d". A relative target starts from cur, which is still the directory of
      // the link.
      todo.insert(todo.begin(), more.begin(), more.end());
      out.via_link = last || out.via_link;
      // An absolute target starts over from the root, and from there on the names shown are the
      // target's.
      if (target[0] == '/') {
        cur = HeldDirectory(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        shown = "/";
        walked = "/";
        hidden = 0;
      }
      if (cur.fd() < 0) return fail("/: " + std::string(std::strerror(errno)));
      // The target had no components, as with "/" or ".", so no file name is left to hold.
      if (todo.empty()) return fail(here + ": a symbolic link to a directory");
      continue;
    }
    if (last && name != "..") {
      out.dir = std::move(cur);
      out.name = name;
      out.shown = here;
      return out;
    }
    HeldDirectory next(OpenDirectory(cur.fd(), name.c_str()));
    if (next.fd() < 0) {
      out.missing_directory = errno == ENOTDIR;  // a file where a directory should be
      return fail(here + ": " + std::strerror(errno));
    }
    cur = std::move(next);
    // From /home/u, the path "a/b" moves only `walked` through /home/u; `shown` stays empty until
    // "a", so messages about the caller's part read "a/b".
    if (in_cwd) {
      walked = here;
    } else {
      shown = here;
      walked = here;
    }
    // Only a final ".." gets this far, and it names no file.
    if (last) return fail(here + ": a directory");
  }
  // Reached only when there was nothing to walk, as for "/".
  return fail(path + ": a directory");
}

}  // namespace files
