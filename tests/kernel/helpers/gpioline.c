// SPDX-License-Identifier: MIT
// The guest's look at GPIO lines through the kernel's character device
// (uAPI v2), as gpioinfo would show them, and a second consumer for the
// refusal tests. Static, so that it runs in the initramfs.
//
//   gpioline info CHIP OFFSET...  one line per offset:
//                                 "OFFSET CONSUMER FLAG,FLAG..." ("-" unused)
//   gpioline hold CHIP OFFSET NAME requests the line as an input under NAME
//                                 and keeps it until killed
#include <errno.h>
#include <fcntl.h>
#include <linux/gpio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

static void Flag(unsigned long long flags, unsigned long long bit, const char* name, int* first) {
  if (!(flags & bit)) return;
  printf("%s%s", *first ? "" : ",", name);
  *first = 0;
}

static int Info(int fd, int offset) {
  struct gpio_v2_line_info info;
  memset(&info, 0, sizeof info);
  info.offset = (unsigned)offset;
  if (ioctl(fd, GPIO_V2_GET_LINEINFO_IOCTL, &info) != 0) {
    printf("%d error %s\n", offset, strerror(errno));
    return 1;
  }
  printf("%d %s ", offset, info.consumer[0] ? info.consumer : "-");
  int first = 1;
  const unsigned long long f = info.flags;
  Flag(f, GPIO_V2_LINE_FLAG_USED, "used", &first);
  Flag(f, GPIO_V2_LINE_FLAG_INPUT, "input", &first);
  Flag(f, GPIO_V2_LINE_FLAG_OUTPUT, "output", &first);
  Flag(f, GPIO_V2_LINE_FLAG_ACTIVE_LOW, "active-low", &first);
  Flag(f, GPIO_V2_LINE_FLAG_OPEN_DRAIN, "open-drain", &first);
  Flag(f, GPIO_V2_LINE_FLAG_OPEN_SOURCE, "open-source", &first);
  Flag(f, GPIO_V2_LINE_FLAG_BIAS_PULL_UP, "pull-up", &first);
  Flag(f, GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN, "pull-down", &first);
  Flag(f, GPIO_V2_LINE_FLAG_BIAS_DISABLED, "bias-disabled", &first);
  printf("%s\n", first ? "-" : "");
  return 0;
}

static int Hold(int fd, int offset, const char* name) {
  struct gpio_v2_line_request req;
  memset(&req, 0, sizeof req);
  req.offsets[0] = (unsigned)offset;
  req.num_lines = 1;
  req.config.flags = GPIO_V2_LINE_FLAG_INPUT;
  snprintf(req.consumer, sizeof req.consumer, "%s", name);
  if (ioctl(fd, GPIO_V2_GET_LINE_IOCTL, &req) != 0) {
    perror("gpioline: request");
    return 1;
  }
  printf("holding %d\n", offset);
  fflush(stdout);
  for (;;) pause();
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: gpioline info CHIP OFFSET... | hold CHIP OFFSET NAME\n");
    return 2;
  }
  const int fd = open(argv[2], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    perror(argv[2]);
    return 1;
  }
  if (strcmp(argv[1], "info") == 0) {
    int bad = 0;
    for (int i = 3; i < argc; ++i) bad |= Info(fd, atoi(argv[i]));
    return bad;
  }
  if (strcmp(argv[1], "hold") == 0 && argc == 5) return Hold(fd, atoi(argv[3]), argv[4]);
  fprintf(stderr, "gpioline: unknown command %s\n", argv[1]);
  return 2;
}
