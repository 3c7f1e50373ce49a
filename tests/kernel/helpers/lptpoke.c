// SPDX-License-Identifier: MIT
// The guest's hands on the printer port and the BIOS data area, for the
// kernel tests. Static, so that it runs in the initramfs.
//
//   lptpoke mark N        writes 0xA5 0x5A N ~N to the data register at 0x378,
//                         a pattern no LCD write makes (no E pulse between),
//                         so the QEMU trace can be cut at each test
//   lptpoke bios          prints the four words of the BIOS printer-port
//                         table (physical 0x408) read through /dev/mem
//   lptpoke bios-zero N   writes 0 over table entry N (1 to 4)
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/io.h>
#include <unistd.h>

enum { kBase = 0x378, kBiosTable = 0x408 };

static int Mark(int n) {
  if (ioperm(kBase, 3, 1) != 0) {
    perror("lptpoke: ioperm");
    return 1;
  }
  const uint8_t bytes[] = {0xA5, 0x5A, (uint8_t)n, (uint8_t)~n};
  for (size_t i = 0; i < sizeof bytes; ++i) outb(bytes[i], kBase);
  return 0;
}

static int Bios(int zero_entry) {
  const int fd = open("/dev/mem", zero_entry ? O_RDWR : O_RDONLY);
  if (fd < 0) {
    perror("lptpoke: /dev/mem");
    return 1;
  }
  if (zero_entry) {
    const uint16_t zero = 0;
    if (pwrite(fd, &zero, 2, kBiosTable + 2 * (zero_entry - 1)) != 2) {
      perror("lptpoke: /dev/mem write");
      return 1;
    }
  }
  uint16_t words[4];
  if (pread(fd, words, sizeof words, kBiosTable) != (ssize_t)sizeof words) {
    perror("lptpoke: /dev/mem read");
    return 1;
  }
  printf("%#x %#x %#x %#x\n", words[0], words[1], words[2], words[3]);
  close(fd);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "mark") == 0) return Mark(atoi(argv[2]));
  if (argc == 2 && strcmp(argv[1], "bios") == 0) return Bios(0);
  if (argc == 3 && strcmp(argv[1], "bios-zero") == 0) {
    const int n = atoi(argv[2]);
    if (n >= 1 && n <= 4) return Bios(n);
  }
  fprintf(stderr, "usage: lptpoke mark N | bios | bios-zero N\n");
  return 2;
}
