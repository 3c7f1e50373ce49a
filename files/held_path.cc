// SPDX-License-Identifier: MIT
// A path resolved into a held directory.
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
  return openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::string Joined(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == "/") return dir + name;
  return dir + "/" + name;
}

// Follows a link in directory `dir_fd` only as protected_symlinks does.
bool MayFollow(int dir_fd, const struct stat& link) {
  struct stat dir {};
  if (fstat(dir_fd, &dir) != 0) return false;
  const bool shared_sticky = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
  return !shared_sticky || link.st_uid == geteuid() || link.st_uid == dir.st_uid;
}

// mkdir with exactly mode 0700: a umask such as 0277 or 0777 would leave a
// directory that neither this run nor a later one could put a file in.
bool MakeDirectory(int at, const std::string& name) {
  const mode_t saved = umask(0);
  const int made = mkdirat(at, name.c_str(), 0700);
  const int err = errno;
  umask(saved);
  errno = err;
  return made == 0 || errno == EEXIST;
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

HeldDirectory::~HeldDirectory() {
  if (fd_ >= 0) close(fd_);
}

HeldDirectory& HeldDirectory::operator=(HeldDirectory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

HeldPath HoldPath(const std::string& path, bool make_directories) {
  HeldPath out;
  if (path.empty()) {
    out.error = "an empty path";
    return out;
  }
  std::deque<std::string> todo = Components(path);
  HeldDirectory cur(open(path[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string shown = path[0] == '/' ? "/" : "";
  int links = 0;
  auto fail = [&](const std::string& what) {
    out.error = what;
    return std::move(out);
  };
  if (cur.fd() < 0) return fail(shown + ": " + std::strerror(errno));
  while (!todo.empty()) {
    const std::string name = todo.front();
    todo.pop_front();
    const bool last = todo.empty();
    const std::string here = Joined(shown, name);
    struct stat st {};
    if (name != ".." && fstatat(cur.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return fail(here + ": " + std::strerror(errno));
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
      st.st_mode = S_IFDIR;
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return fail(here + ": " + std::strerror(ELOOP));
      if (!MayFollow(cur.fd(), st)) {
        return fail(here + ": a symbolic link of user " + std::to_string(st.st_uid) +
                    " in a sticky directory others may write, not followed");
      }
      char target[PATH_MAX];
      const ssize_t n = readlinkat(cur.fd(), name.c_str(), target, sizeof target - 1);
      if (n <= 0) return fail(here + ": " + std::strerror(n < 0 ? errno : ENOENT));
      target[n] = '\0';
      std::deque<std::string> more = Components(target);
      todo.insert(todo.begin(), more.begin(), more.end());
      out.via_link = last || out.via_link;
      if (target[0] == '/') {
        cur = HeldDirectory(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        shown = "/";
      }
      if (cur.fd() < 0) return fail("/: " + std::string(std::strerror(errno)));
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
    shown = here;
    if (last) return fail(here + ": a directory");
  }
  return fail(path + ": a directory");
}

}  // namespace files
