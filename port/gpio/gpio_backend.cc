// SPDX-License-Identifier: MIT
// The board on GPIO lines, through the kernel's GPIO character device.
//
// The kernel's uAPI v2 ioctls are used straight from <linux/gpio.h>, as the
// ppdev backend uses ppdev's: they have been stable since Linux 5.10, while
// libgpiod, the library over them, changed its C API incompatibly between
// 1.6 and 2.x. One line request holds every line of the board, so a register
// write is one GPIO_V2_LINE_SET_VALUES_IOCTL whose mask is the register's
// lines, and the lines of one register change together.
//
// Before the request every line is checked against the chip (its number of
// lines) and its line info (held by someone already?), so that a refusal can
// name the line and its holder; the kernel itself only answers EINVAL or
// EBUSY for the whole request.
#include "port/gpio/gpio_backend.h"

#include <fcntl.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/conventional_bases.h"
#include "board/register_lines.h"
#include "board/signals.h"
#include "host/privilege.h"
#include "host/program_name.h"
#include "port/contract/held_device.h"
#include "port/gpio/gpio_wiring.h"

namespace lpt {
namespace {

// Bit i of a request's values is its i-th line; the lines are requested in
// signal order (board/signals.h), so bit i is signal i (DQ_IN, the last, may
// be left out).
constexpr std::uint64_t Bit(int signal) {
  return std::uint64_t{1} << signal;
}

// The request's lines register `reg` drives (board/register_lines.h).
constexpr std::uint64_t LinesOf(int reg) {
  std::uint64_t lines = 0;
  for (int s = 0; s < board::kDrivenSignals; ++s) {
    if (board::Drives(reg, s)) lines |= Bit(s);
  }
  return lines;
}
constexpr std::uint64_t kDataLines = LinesOf(kDataRegister);
constexpr std::uint64_t kControlLines = LinesOf(kControlRegister);

// The request's values for the levels a value of register `reg` gives its
// signals.
constexpr std::uint64_t ValuesOf(int reg, std::uint8_t value) {
  std::uint64_t values = 0;
  for (int s = 0; s < board::kDrivenSignals; ++s) {
    if (board::Drives(reg, s) && board::LevelOf(s, value)) values |= Bit(s);
  }
  return values;
}

// Closing a line request's descriptor releases its lines.
void ReleaseLines(int fd) {
  close(fd);
}

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

const char* OpenHint(int err) {
  switch (err) {
    case EACCES:
      return "is the user in group gpio?";
    // EPERM is a device cgroup's refusal (a systemd unit's DevicePolicy=),
    // not the file's mode.
    case EPERM:
      return "refused by the device policy: a systemd unit's DeviceAllow= lacks char-gpiochip";
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return "no such GPIO chip: gpiodetect lists them, LPT_GPIO_CHIP names one; "
             "LPT_BACKEND=sim runs the simulated add-on";
    default:
      return nullptr;
  }
}

std::string LineName(int line, int signal) {
  return "line " + std::to_string(line) + " (" + board::SignalName(signal) + ")";
}

// ---------------------------------------------------------------------------
// Before the request: the chip's lines and who holds them
// ---------------------------------------------------------------------------

// True when every wired line exists on the chip and nobody holds it; else
// one line on standard error about the first that does not do.
bool LinesAvailable(int chip, const std::string& device, const board::Wiring& wiring) {
  gpiochip_info info{};
  if (ioctl(chip, GPIO_GET_CHIPINFO_IOCTL, &info) != 0) {
    ComplainFirstCall(device, errno, "a GPIO character device");
    return false;
  }
  for (int s = 0; s < board::kSignalCount; ++s) {
    const int line = wiring.pin[s];
    if (line < 0) continue;
    if (static_cast<unsigned>(line) >= info.lines) {
      Complain(device,
               LineName(line, s) + ": beyond the chip, whose lines are 0 to " +
                   std::to_string(static_cast<int>(info.lines) - 1),
               "LPT_GPIO_LINES sets the lines, LPT_GPIO_CHIP the chip");
      return false;
    }
    gpio_v2_line_info li{};
    li.offset = static_cast<std::uint32_t>(line);
    if (ioctl(chip, GPIO_V2_GET_LINEINFO_IOCTL, &li) != 0) {
      const int err = errno;
      Complain(device, LineName(line, s) + ": line info: " + std::strerror(err), nullptr);
      return false;
    }
    if (li.flags & GPIO_V2_LINE_FLAG_USED) {
      li.consumer[sizeof li.consumer - 1] = '\0';
      const std::string holder = li.consumer[0] != '\0' ? std::string("\"") + li.consumer + "\""
                                                        : std::string("another consumer");
      Complain(device, LineName(line, s) + ": " + std::strerror(EBUSY) + ": held by " + holder,
               "gpioinfo lists who holds which line");
      return false;
    }
  }
  return true;
}

// Every wired line in one request: outputs at the rest state of the port,
// RS_DQ open-drain with the pull-up, DQ_IN an input.
gpio_v2_line_request BoardRequest(const board::Wiring& wiring) {
  gpio_v2_line_request req{};
  std::snprintf(req.consumer, sizeof req.consumer, "%s", host::ProgramName());
  for (int s = 0; s < board::kSignalCount; ++s) {
    if (wiring.pin[s] < 0) continue;
    req.offsets[req.num_lines++] = static_cast<std::uint32_t>(wiring.pin[s]);
  }
  gpio_v2_line_config& config = req.config;
  config.flags = GPIO_V2_LINE_FLAG_OUTPUT;
  auto add = [&config](std::uint32_t id, std::uint64_t value, std::uint64_t mask) {
    gpio_v2_line_config_attribute& a = config.attrs[config.num_attrs++];
    a.attr.id = id;
    if (id == GPIO_V2_LINE_ATTR_ID_FLAGS) {
      a.attr.flags = value;
    } else {
      a.attr.values = value;
    }
    a.mask = mask;
  };
  add(GPIO_V2_LINE_ATTR_ID_FLAGS,
      GPIO_V2_LINE_FLAG_OUTPUT | GPIO_V2_LINE_FLAG_OPEN_DRAIN | GPIO_V2_LINE_FLAG_BIAS_PULL_UP,
      Bit(board::kRsDq));
  const bool dq_in = wiring.pin[board::kDqIn] >= 0;
  if (dq_in) add(GPIO_V2_LINE_ATTR_ID_FLAGS, GPIO_V2_LINE_FLAG_INPUT, Bit(board::kDqIn));
  add(GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES,
      ValuesOf(kDataRegister, board::kDataAtRest) |
          ValuesOf(kControlRegister, board::kControlAtRest),
      kDataLines | kControlLines);
  return req;
}

// ---------------------------------------------------------------------------
// The backend
// ---------------------------------------------------------------------------

class GpioBackend : public PortBackend {
 public:
  explicit GpioBackend(GpioSettings settings) : settings_(std::move(settings)) {}

  std::uint16_t Open(int n) override {
    lines_.GiveBack();
    board::Wiring wiring = DefaultGpioWiring();
    if (!settings_.lines.empty()) {
      std::string error;
      const std::optional<board::Wiring> parsed = ParseGpioWiring(settings_.lines, &error);
      if (!parsed) {
        Complain("LPT_GPIO_LINES", error, nullptr);
        return 0;
      }
      wiring = *parsed;
    }
    const std::string device = GpioChipPath(settings_.chip.c_str(), n);
    const int chip = OpenDevice(device, OpenHint);
    if (chip < 0) return 0;
    if (!LinesAvailable(chip, device, wiring)) {
      close(chip);
      return 0;
    }
    gpio_v2_line_request req = BoardRequest(wiring);
    if (ioctl(chip, GPIO_V2_GET_LINE_IOCTL, &req) != 0) {
      const int err = errno;
      // Taken between the check and the request: the check names the holder.
      if (err != EBUSY || LinesAvailable(chip, device, wiring)) {
        Complain(device, std::string("line request: ") + std::strerror(err), nullptr);
      }
      close(chip);
      return 0;
    }
    close(chip);  // the request's descriptor holds the lines on its own

    lines_.Hold(req.fd, device);
    dq_line_ = wiring.pin[board::kDqIn] >= 0 ? Bit(board::kDqIn) : Bit(board::kRsDq);
    control_ = board::kControlAtRest;
    return board::ConventionalBase(n);
  }

  std::uint8_t Read(int reg) override {
    switch (reg) {
      case kDataRegister:
        return static_cast<std::uint8_t>(GetLines(kDataLines));
      case kStatusRegister:
        return board::StatusOf(GetLines(dq_line_) != 0);
      default:
        return control_;
    }
  }

  void Write(int reg, std::uint8_t value) override {
    switch (reg) {
      case kDataRegister:
        SetLines(kDataLines, ValuesOf(kDataRegister, value));
        return;
      case kStatusRegister:
        return;  // read-only on the port; the line functions never write it
      default:
        control_ = board::ControlReadBack(value);
        SetLines(kControlLines, ValuesOf(kControlRegister, value));
        return;
    }
  }

 private:
  void SetLines(std::uint64_t mask, std::uint64_t bits) {
    gpio_v2_line_values v{};
    v.mask = mask;
    v.bits = bits & mask;
    lines_.Call(GPIO_V2_LINE_SET_VALUES_IOCTL, &v, "GPIO_V2_LINE_SET_VALUES_IOCTL");
  }

  std::uint64_t GetLines(std::uint64_t mask) {
    gpio_v2_line_values v{};
    v.mask = mask;
    lines_.Call(GPIO_V2_LINE_GET_VALUES_IOCTL, &v, "GPIO_V2_LINE_GET_VALUES_IOCTL");
    return v.bits & mask;
  }

  GpioSettings settings_;
  HeldDevice lines_{ReleaseLines};  // the line request
  std::uint64_t dq_line_ = 0;       // the request's bit DQ is read from
  std::uint8_t control_ = board::kControlAtRest;
};

}  // namespace

std::unique_ptr<PortBackend> MakeGpioBackend(const GpioSettings& settings) {
  return std::make_unique<GpioBackend>(settings);
}

std::unique_ptr<PortBackend> MakeGpioBackend() {
  const std::vector<BackendSetting>& read = GpioBackendRow().settings;
  GpioSettings settings;
  if (const char* chip = ReadSetting(read, "LPT_GPIO_CHIP")) settings.chip = chip;
  if (const char* lines = ReadSetting(read, "LPT_GPIO_LINES")) settings.lines = lines;
  return MakeGpioBackend(settings);
}

const BackendEntry& GpioBackendRow() {
  static const BackendEntry row{
      "gpio",
      "the board on GPIO lines, /dev/gpiochip0 for /1",
      MakeGpioBackend,
      nullptr,
      {{"LPT_GPIO_CHIP", "the GPIO chip: /dev/gpiochip4, gpiochip4 or 4"},
       {"LPT_GPIO_LINES", "wiring, SIGNAL=LINE,...: D0=23,...,E=22,RS_DQ=27,..."}}};
  return row;
}

}  // namespace lpt
