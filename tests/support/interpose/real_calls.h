// For the fakes of kernel devices that stand in front of the C library's
// open/ioctl/close (tests/support/ppdev_fake, tests/support/gpio_fake): the
// C library's own calls underneath, and the open family answered by a fake
// for the paths it owns.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <cstdarg>

namespace interpose {

template <typename Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

inline int RealOpen(const char* path, int flags, mode_t mode) {
  static const auto real = Next<int (*)(const char*, int, ...)>("open");
  return real(path, flags, mode);
}
inline int RealOpenAt(int dir, const char* path, int flags, mode_t mode) {
  static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
  return real(dir, path, flags, mode);
}
inline int RealIoctl(int fd, unsigned long request, void* arg) {
  static const auto real = Next<int (*)(int, unsigned long, ...)>("ioctl");
  return real(fd, request, arg);
}
inline int RealClose(int fd) {
  static const auto real = Next<int (*)(int)>("close");
  return real(fd);
}

// The mode argument of an open that may create a file.
inline mode_t ModeArgument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

// A fake's answer to an open: true when it owns `path` (then *result is the
// descriptor, or -1 with errno set), false to pass the call on.
using FakeOpenFn = bool (*)(const char* path, int flags, int* result);

// open, open64, __open_2 and openat (absolute paths only) through `fake`.
inline int Open(FakeOpenFn fake, const char* path, int flags, mode_t mode) {
  int fd;
  if (fake(path, flags, &fd)) return fd;
  return RealOpen(path, flags, mode);
}
inline int OpenAt(FakeOpenFn fake, int dir, const char* path, int flags, mode_t mode) {
  int fd;
  if (path[0] == '/' && fake(path, flags, &fd)) return fd;
  return RealOpenAt(dir, path, flags, mode);
}

}  // namespace interpose

// Defines open, open64, __open_2, __open64_2, openat and openat64 of the
// program (or of the preloaded library) over the FakeOpenFn `fake`; used once,
// at file scope, by each fake.
#define INTERPOSE_OPEN_FAMILY(fake)                           \
  extern "C" {                                                \
  int open(const char* path, int flags, ...) {                \
    va_list args;                                             \
    va_start(args, flags);                                    \
    const mode_t mode = interpose::ModeArgument(flags, args); \
    va_end(args);                                             \
    return interpose::Open(fake, path, flags, mode);          \
  }                                                           \
  int open64(const char* path, int flags, ...) {              \
    va_list args;                                             \
    va_start(args, flags);                                    \
    const mode_t mode = interpose::ModeArgument(flags, args); \
    va_end(args);                                             \
    return interpose::Open(fake, path, flags, mode);          \
  }                                                           \
  int __open_2(const char* path, int flags) {                 \
    return interpose::Open(fake, path, flags, 0);             \
  }                                                           \
  int __open64_2(const char* path, int flags) {               \
    return interpose::Open(fake, path, flags, 0);             \
  }                                                           \
  int openat(int dir, const char* path, int flags, ...) {     \
    va_list args;                                             \
    va_start(args, flags);                                    \
    const mode_t mode = interpose::ModeArgument(flags, args); \
    va_end(args);                                             \
    return interpose::OpenAt(fake, dir, path, flags, mode);   \
  }                                                           \
  int openat64(int dir, const char* path, int flags, ...) {   \
    va_list args;                                             \
    va_start(args, flags);                                    \
    const mode_t mode = interpose::ModeArgument(flags, args); \
    va_end(args);                                             \
    return interpose::OpenAt(fake, dir, path, flags, mode);   \
  }                                                           \
  }
