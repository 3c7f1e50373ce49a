// SPDX-License-Identifier: MIT
// For the fakes of kernel devices that stand in front of the C library's
// open/ioctl/close (tests/support/ppdev_fake, tests/support/gpio_fake): the
// C library's own calls underneath, and the interposed calls, answered by a
// fake for the paths and descriptors it owns.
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

// A fake's answers to the calls it stands in front of. Open: true when it
// owns `path` (then *result is the descriptor, or -1 with errno set), false to
// pass the call on. Ioctl: true when fd is one of its descriptors (then
// *result is the call's result, errno set when it failed), false to pass the
// call on. Close: forgets fd if it is one of its own; the C library's close
// follows in any case.
using FakeOpenFn = bool (*)(const char* path, int flags, int* result);
using FakeIoctlFn = bool (*)(int fd, unsigned long request, void* arg, int* result);
using FakeCloseFn = void (*)(int fd);

// open and openat (absolute paths only) through `fake`.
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
inline int Ioctl(FakeIoctlFn fake, int fd, unsigned long request, void* arg) {
  int result;
  if (fake(fd, request, arg, &result)) return result;
  return RealIoctl(fd, request, arg);
}

}  // namespace interpose

// Defines the program's (or the preloaded library's) open, openat, their
// fortified forms __open_2 and the 64-bit names of all three (the same calls
// on a 64-bit system, as in the C library itself), ioctl and close over a
// fake's answers; used once, at file scope, by each fake.
#define INTERPOSE_DEVICE(fake_open, fake_ioctl, fake_close)                                 \
  extern "C" {                                                                              \
  int open(const char* path, int flags, ...) {                                              \
    va_list args;                                                                           \
    va_start(args, flags);                                                                  \
    const mode_t mode = interpose::ModeArgument(flags, args);                               \
    va_end(args);                                                                           \
    return interpose::Open(fake_open, path, flags, mode);                                   \
  }                                                                                         \
  int __open_2(const char* path, int flags) {                                               \
    return interpose::Open(fake_open, path, flags, 0);                                      \
  }                                                                                         \
  int openat(int dir, const char* path, int flags, ...) {                                   \
    va_list args;                                                                           \
    va_start(args, flags);                                                                  \
    const mode_t mode = interpose::ModeArgument(flags, args);                               \
    va_end(args);                                                                           \
    return interpose::OpenAt(fake_open, dir, path, flags, mode);                            \
  }                                                                                         \
  int open64(const char* path, int flags, ...) __attribute__((alias("open")));              \
  int __open64_2(const char* path, int flags) __attribute__((alias("__open_2")));           \
  int openat64(int dir, const char* path, int flags, ...) __attribute__((alias("openat"))); \
  int ioctl(int fd, unsigned long request, ...) __THROW {                                   \
    va_list args;                                                                           \
    va_start(args, request);                                                                \
    void* arg = va_arg(args, void*);                                                        \
    va_end(args);                                                                           \
    return interpose::Ioctl(fake_ioctl, fd, request, arg);                                  \
  }                                                                                         \
  int close(int fd) {                                                                       \
    fake_close(fd);                                                                         \
    return interpose::RealClose(fd);                                                        \
  }                                                                                         \
  }
