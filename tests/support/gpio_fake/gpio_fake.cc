// SPDX-License-Identifier: MIT
// The kernel's GPIO character device, faked over open/ioctl/close (see
// gpio_fake.h for the rules kept and the settings).
#include "tests/support/gpio_fake/gpio_fake.h"

#include <fcntl.h>
#include <linux/gpio.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "port/gpio/gpio_wiring.h"
#include "tests/support/interpose/fake_board.h"
#include "tests/support/interpose/real_calls.h"

namespace gpio_fake {
namespace {

using interpose::Fail;
using interpose::RealOpen;

// Plays the kernel's side of the GPIO character device on one global state, g_kernel, with the
// chips' lines, the open descriptors and the simulated board. FakeOpen hands out a descriptor for
// a chip; a line request on it yields a second descriptor, through which values are set and read.
// AnswerIoctl finds out from two maps which kind a descriptor is, and RouteToBoard carries output
// levels to the board after a request and after each set. Closing a request's descriptor frees its
// lines.
constexpr int kChips = 4;
constexpr const char* kLabel = "pinctrl-bcm2711";

static_assert(board::kDqIn == std::tuple_size_v<interpose::FakeBoard::SignalLevels>);
constexpr std::uint8_t kAckBit = 0x40;  // status: pin 14, RS/DQ

constexpr std::uint64_t kDirectionFlags = GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_OUTPUT;
constexpr std::uint64_t kDriveFlags = GPIO_V2_LINE_FLAG_OPEN_DRAIN | GPIO_V2_LINE_FLAG_OPEN_SOURCE;
constexpr std::uint64_t kBiasFlags = GPIO_V2_LINE_FLAG_BIAS_PULL_UP |
                                     GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN |
                                     GPIO_V2_LINE_FLAG_BIAS_DISABLED;
constexpr std::uint64_t kEdgeFlags = GPIO_V2_LINE_FLAG_EDGE_RISING | GPIO_V2_LINE_FLAG_EDGE_FALLING;
// The flags a request may carry. GPIO_V2_LINE_FLAG_USED is not among them: it is only reported by
// LineInfo, and a request that sets it is refused.
constexpr std::uint64_t kValidFlags =
    GPIO_V2_LINE_FLAG_ACTIVE_LOW | kDirectionFlags | kEdgeFlags | kDriveFlags | kBiasFlags |
    GPIO_V2_LINE_FLAG_EVENT_CLOCK_REALTIME | GPIO_V2_LINE_FLAG_EVENT_CLOCK_HTE;

// ---------------------------------------------------------------------------
// Kernel state
// ---------------------------------------------------------------------------

struct Line {
  std::string consumer;     // who holds it; "" = free
  std::uint64_t flags = 0;  // as requested, while held
  // Before the active-low inversion; DrivenHigh turns it into the level on the pin.
  bool value = false;       // logical value of an output
};

struct Chip {
  std::vector<Line> lines;
};

struct Request {
  int chip = 0;
  // The order is the caller's and counts: bit i of every mask and value word stands for
  // offsets[i], not for line i.
  std::vector<std::uint32_t> offsets;
  bool set_logged = false;
};

struct Kernel : interpose::FakeBoard {
  Settings settings;
  board::Wiring wiring;
  Chip chips[kChips];
  // A descriptor is in this map or in requests, and AnswerIoctl and AnswerClose go by which one.
  // One in neither is not the fake's.
  std::map<int, int> chip_files;    // descriptor -> chip number
  std::map<int, Request> requests;  // descriptor -> line request
  Counts counts;
};

Kernel* g_kernel = nullptr;  // reachable for the whole run: used until exit
interpose::DumpAtExit<Kernel> g_dump_at_exit{&g_kernel};

// Chip n stands for port n + 1 of the board, and exists if that port has a base address.
bool ChipPresent(const Kernel& k, int chip) {
  return chip >= 0 && chip < kChips && k.board->BaseAddress(chip + 1) != 0;
}

// Builds the new state in full, then swaps it in. Descriptors opened before are unknown to it, so
// later calls on them are no longer answered here. A wiring text that does not parse leaves the
// default wiring and a message.
void Install(const simport::SimSettings& config, const Settings& settings) {
  Kernel* k = new Kernel;
  k->settings = settings;
  k->wiring = lpt::DefaultGpioWiring();
  if (!settings.wiring.empty()) {
    std::string error;
    if (auto w = lpt::ParseGpioWiring(settings.wiring, &error)) {
      k->wiring = *w;
    } else {
      std::fprintf(stderr, "gpio_fake: LPT_GPIO_LINES: %s; the board is on the default wiring\n",
                   error.c_str());
    }
  }
  for (Chip& chip : k->chips) {
    // A negative count is taken as 0, since the cast would turn it into a huge size.
    chip.lines.assign(static_cast<std::size_t>(std::max(settings.lines, 0)), Line{});
    for (const auto& [offset, consumer] : settings.held) {
      // Held lines are held on every chip, with flags 0, so they never count as outputs. Offsets
      // outside the chip are ignored.
      if (offset >= 0 && offset < settings.lines) chip.lines[offset].consumer = consumer;
    }
  }
  k->Begin(config, settings.log_path, "gpio_fake");
  delete std::exchange(g_kernel, k);
}

// "17:spi0,4:w1-gpio" -> {17, "spi0"}, {4, "w1-gpio"}.
std::vector<std::pair<int, std::string>> HeldList(const char* text) {
  std::vector<std::pair<int, std::string>> out;
  if (text == nullptr) return out;
  std::string rest = text;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string item = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    const std::size_t colon = item.find(':');
    // An item without a colon, or with nothing before it, names no line and holder and is skipped.
    if (colon == std::string::npos || colon == 0) continue;
    out.emplace_back(std::atoi(item.substr(0, colon).c_str()), item.substr(colon + 1));
  }
  return out;
}

// Sets the fake up from the environment on first use; after a Reset the variables are not read.
Kernel& K() {
  if (g_kernel == nullptr) {
    Settings s;
    if (const char* w = std::getenv("LPT_GPIO_LINES")) s.wiring = w;
    if (const char* n = std::getenv("GPIO_FAKE_LINES")) s.lines = std::atoi(n);
    s.denied = interpose::NumberList(std::getenv("GPIO_FAKE_DENY"));
    s.held = HeldList(std::getenv("GPIO_FAKE_HELD"));
    if (const char* log = std::getenv("GPIO_FAKE_LOG")) s.log_path = log;
    const char* driven = std::getenv("GPIO_FAKE_OUTPUTS_READ_DRIVEN");
    s.outputs_read_driven = driven != nullptr && std::strcmp(driven, "1") == 0;
    Install(interpose::BoardFromEnvironment("gpio_fake"), s);
  }
  return *g_kernel;
}

// ---------------------------------------------------------------------------
// The wires: line levels to the board's pins and back
// ---------------------------------------------------------------------------

// The board signal on `offset`, or -1.
int SignalOn(const Kernel& k, std::uint32_t offset) {
  // Callers pass offsets already checked against the line count, so the cast keeps the value and
  // an unwired signal, below 0, cannot match.
  for (int s = 0; s < board::kSignalCount; ++s) {
    if (k.wiring.pin[s] == static_cast<int>(offset)) return s;
  }
  return -1;
}

// RS/DQ (connector pin 14) as it stands: low when anyone pulls it low.
bool WireHigh(Kernel& k) {
  return (k.board->ReadRegister(1, k.NowMicros()) & kAckBit) != 0;
}

// The level a held output drives: open-drain at 1 lets go, which the board
// counts as high (its pull-up) unless the DS1620 pulls.
bool DrivenHigh(const Line& line) {
  // An exclusive or: value 1 on an active-low line is a low pin, value 0 a high one.
  return line.value != ((line.flags & GPIO_V2_LINE_FLAG_ACTIVE_LOW) != 0);
}

// The flags count only while somebody holds the line.
bool IsOutput(const Line& line) {
  return !line.consumer.empty() && (line.flags & GPIO_V2_LINE_FLAG_OUTPUT) != 0;
}

// Brings the board's pins to the levels of the chip's wired output lines.
void RouteToBoard(Kernel& k, int chip) {
  interpose::FakeBoard::SignalLevels levels;
  // DQ_IN is left out, as it is only read. A line that is not an output leaves its entry unset, so
  // the board's pin keeps its level.
  for (int s = 0; s < board::kDqIn; ++s) {
    const int offset = k.wiring.pin[s];
    // Skips unwired signals and those wired past the end of this chip.
    if (offset < 0 || offset >= static_cast<int>(k.chips[chip].lines.size())) continue;
    const Line& line = k.chips[chip].lines[offset];
    if (IsOutput(line)) levels[s] = DrivenHigh(line);
  }
  k.DriveSignals(levels);
}

// The physical level of a held line as the chip reads it.
bool LevelOf(Kernel& k, const Line& line, std::uint32_t offset) {
  const int signal = SignalOn(k, offset);
  const bool on_wire = signal == board::kRsDq || signal == board::kDqIn;
  if (line.flags & GPIO_V2_LINE_FLAG_OUTPUT) {
    // An open-drain output at 0 reads low. Let go, it reads what the wire or its pull-up gives, so
    // a 1 written to RS/DQ reads 0 while the DS1620 pulls. With outputs_read_driven this case is
    // passed over, and the line reads back what was written.
    if ((line.flags & GPIO_V2_LINE_FLAG_OPEN_DRAIN) && !k.settings.outputs_read_driven) {
      if (!DrivenHigh(line)) return false;
      return on_wire ? WireHigh(k) : (line.flags & GPIO_V2_LINE_FLAG_BIAS_PULL_UP) != 0;
    }
    return DrivenHigh(line);
  }
  if (on_wire) return WireHigh(k);
  // Nothing else is connected to such a line, so its pull-up alone decides; without one it reads
  // low.
  return (line.flags & GPIO_V2_LINE_FLAG_BIAS_PULL_UP) != 0;
}

// ---------------------------------------------------------------------------
// The chip's ioctls
// ---------------------------------------------------------------------------

template <typename T>
bool Zero(const T& padding) {
  return std::all_of(std::begin(padding), std::end(padding), [](auto v) { return v == 0; });
}

// The field has a fixed size: a longer name is cut so that the closing zero still fits.
void Copy(char (&to)[GPIO_MAX_NAME_SIZE], const std::string& from) {
  std::snprintf(to, sizeof to, "%s", from.c_str());
}

int ChipInfo(const Kernel& k, int chip, gpiochip_info* info) {
  *info = gpiochip_info{};
  Copy(info->name, "gpiochip" + std::to_string(chip));
  Copy(info->label, kLabel);
  info->lines = static_cast<std::uint32_t>(k.chips[chip].lines.size());
  return 0;
}

int LineInfo(Kernel& k, int chip, gpio_v2_line_info* info) {
  if (!Zero(info->padding)) return Fail(EINVAL);
  // Saved because the whole struct, the offset with it, is cleared before it is filled in.
  const std::uint32_t offset = info->offset;
  if (offset >= k.chips[chip].lines.size()) return Fail(EINVAL);
  const Line& line = k.chips[chip].lines[offset];
  *info = gpio_v2_line_info{};
  info->offset = offset;
  Copy(info->name, "GPIO" + std::to_string(offset));
  if (!line.consumer.empty()) {
    Copy(info->consumer, line.consumer);
    // A line held through the settings has flags 0 and shows just USED. Edge flags of a request
    // are not reported.
    info->flags = GPIO_V2_LINE_FLAG_USED | (line.flags & ~kEdgeFlags);
  } else {
    info->flags = GPIO_V2_LINE_FLAG_INPUT;
  }
  return 0;
}

// gpio_v2_line_flags_validate.
bool FlagsValid(std::uint64_t flags) {
  if (flags & ~kValidFlags) return false;
  // Both directions at once are refused; neither is allowed, but then edge, drive and bias flags
  // are refused further down.
  if ((flags & kDirectionFlags) == kDirectionFlags) return false;
  if ((flags & kEdgeFlags) && !(flags & GPIO_V2_LINE_FLAG_INPUT)) return false;
  if ((flags & kDriveFlags) && !(flags & GPIO_V2_LINE_FLAG_OUTPUT)) return false;
  if ((flags & kDriveFlags) == kDriveFlags) return false;
  const std::uint64_t bias = flags & kBiasFlags;
  // bias - 1 flips the lowest set bit and those below it, so something remains only if a second
  // bit was set: 011 & 010 = 010 is refused, 010 & 001 = 0 passes.
  if (bias & (bias - 1)) return false;  // more than one
  if (bias && !(flags & kDirectionFlags)) return false;
  return true;
}

// The flags and starting value of the request's i-th line.
std::uint64_t FlagsOf(const gpio_v2_line_config& c, unsigned i) {
  // The first matching attribute wins and replaces the common flags rather than adding to them.
  // Reading attrs up to num_attrs is within bounds only after RequestLines has checked that count.
  for (unsigned a = 0; a < c.num_attrs; ++a) {
    if (c.attrs[a].attr.id == GPIO_V2_LINE_ATTR_ID_FLAGS && (c.attrs[a].mask >> i & 1)) {
      return c.attrs[a].attr.flags;
    }
  }
  return c.flags;
}
// A line no attribute covers starts at 0.
bool ValueOf(const gpio_v2_line_config& c, unsigned i) {
  for (unsigned a = 0; a < c.num_attrs; ++a) {
    if (c.attrs[a].attr.id == GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES && (c.attrs[a].mask >> i & 1)) {
      return (c.attrs[a].attr.values >> i & 1) != 0;
    }
  }
  return false;
}

int RequestLines(Kernel& k, int chip, gpio_v2_line_request* req) {
  // Lets another holder take lines after LineInfo has shown them free. It happens on the first
  // request, even one that then fails, and on that request's chip only; the list is emptied so
  // that it happens once.
  for (const auto& [offset, consumer] : k.settings.taken_at_request) {
    if (offset >= 0 && offset < static_cast<int>(k.chips[chip].lines.size())) {
      k.chips[chip].lines[offset].consumer = consumer;
    }
  }
  k.settings.taken_at_request.clear();
  const gpio_v2_line_config& c = req->config;
  if (req->num_lines == 0 || req->num_lines > GPIO_V2_LINES_MAX) return Fail(EINVAL);
  if (!Zero(req->padding) || !Zero(c.padding)) return Fail(EINVAL);
  if (c.num_attrs > GPIO_V2_LINE_NUM_ATTRS_MAX) return Fail(EINVAL);
  std::vector<Line>& lines = k.chips[chip].lines;
  // Every check, here and in the next loop, is done before a line is changed, so a refused request
  // takes none of its lines. Invalid arguments are reported ahead of busy lines.
  for (unsigned i = 0; i < req->num_lines; ++i) {
    if (req->offsets[i] >= lines.size() || !FlagsValid(FlagsOf(c, i))) return Fail(EINVAL);
  }
  for (unsigned i = 0; i < req->num_lines; ++i) {
    if (!lines[req->offsets[i]].consumer.empty()) return Fail(EBUSY);
    // The lines are not marked as held until later, so a line named twice has to be looked for
    // here.
    for (unsigned j = 0; j < i; ++j) {
      if (req->offsets[j] == req->offsets[i]) return Fail(EBUSY);
    }
  }
  // The caller may have filled the field without a closing zero; this bounds the read below.
  req->consumer[sizeof req->consumer - 1] = '\0';
  // A line with an empty consumer counts as free, so a nameless request needs some name to hold
  // its lines.
  const std::string consumer = req->consumer[0] != '\0' ? req->consumer : "?";
  // A real descriptor gives a number that no other open file of the process has and that can
  // really be closed. It is opened with RealOpen to keep it out of the fake's own open.
  const int fd = RealOpen("/dev/null", O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  Request r;
  r.chip = chip;
  for (unsigned i = 0; i < req->num_lines; ++i) {
    Line& line = lines[req->offsets[i]];
    line.consumer = consumer;
    line.flags = FlagsOf(c, i);
    line.value = (line.flags & GPIO_V2_LINE_FLAG_OUTPUT) && ValueOf(c, i);
    r.offsets.push_back(req->offsets[i]);
  }
  k.requests[fd] = r;
  req->fd = fd;
  // The starting values reach the board within the request itself, before any set call.
  k.board->Open(chip + 1);
  RouteToBoard(k, chip);
  char text[96];
  std::snprintf(text, sizeof text, "request %u lines for %s @%llu", req->num_lines,
                consumer.c_str(), static_cast<unsigned long long>(k.NowMicros()));
  k.Log(text);
  return 0;
}

int ChipIoctl(Kernel& k, int chip, unsigned long request, void* arg) {
  switch (request) {
    case GPIO_GET_CHIPINFO_IOCTL:
      return ChipInfo(k, chip, static_cast<gpiochip_info*>(arg));
    case GPIO_V2_GET_LINEINFO_IOCTL:
      return LineInfo(k, chip, static_cast<gpio_v2_line_info*>(arg));
    case GPIO_V2_GET_LINE_IOCTL:
      return RequestLines(k, chip, static_cast<gpio_v2_line_request*>(arg));
    default:
      return Fail(ENOTTY);  // the v1 calls and the line watches are not modelled
  }
}

// ---------------------------------------------------------------------------
// A line request's ioctls
// ---------------------------------------------------------------------------

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

int SetValues(Kernel& k, Request& r, gpio_v2_line_values* v) {
  if (v->mask == 0) return Fail(EINVAL);
  std::vector<Line>& lines = k.chips[r.chip].lines;
  // Checked for all lines first, so a mask that includes an input changes nothing and is not
  // counted. Mask bits beyond the requested lines are ignored.
  for (std::size_t i = 0; i < r.offsets.size(); ++i) {
    if ((v->mask >> i & 1) && !(lines[r.offsets[i]].flags & GPIO_V2_LINE_FLAG_OUTPUT)) {
      return Fail(EPERM);
    }
  }
  ++k.counts.set_values;
  for (std::size_t i = 0; i < r.offsets.size(); ++i) {
    // With mask 101 and bits 001 the first line becomes 1, the third 0, and the second keeps its
    // value.
    if (v->mask >> i & 1) lines[r.offsets[i]].value = (v->bits >> i & 1) != 0;
  }
  if (!r.set_logged) {
    r.set_logged = true;
    k.Log("first set mask " + Hex(v->mask) + " bits " + Hex(v->bits & v->mask) + " @" +
          std::to_string(k.NowMicros()));
  }
  // Done once, after all values are stored, so the board gets the lines of one call together.
  RouteToBoard(k, r.chip);
  return 0;
}

int GetValues(Kernel& k, const Request& r, gpio_v2_line_values* v) {
  if (v->mask == 0) return Fail(EINVAL);
  ++k.counts.get_values;
  const std::vector<Line>& lines = k.chips[r.chip].lines;
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < r.offsets.size(); ++i) {
    if (!(v->mask >> i & 1)) continue;
    const Line& line = lines[r.offsets[i]];
    const bool level = LevelOf(k, line, r.offsets[i]);
    // Turns the pin level into the logical value: a high pin on an active-low line gives 0. Lines
    // outside the mask give 0 as well.
    if (level != ((line.flags & GPIO_V2_LINE_FLAG_ACTIVE_LOW) != 0)) bits |= std::uint64_t{1} << i;
  }
  v->bits = bits;
  return 0;
}

int RequestIoctl(Kernel& k, Request& r, unsigned long request, void* arg) {
  switch (request) {
    case GPIO_V2_LINE_SET_VALUES_IOCTL:
      return SetValues(k, r, static_cast<gpio_v2_line_values*>(arg));
    case GPIO_V2_LINE_GET_VALUES_IOCTL:
      return GetValues(k, r, static_cast<gpio_v2_line_values*>(arg));
    default:
      return Fail(ENOTTY);
  }
}

const char* Name(unsigned long request) {
  switch (request) {
    case GPIO_GET_CHIPINFO_IOCTL:
      return "GPIO_GET_CHIPINFO_IOCTL";
    case GPIO_V2_GET_LINEINFO_IOCTL:
      return "GPIO_V2_GET_LINEINFO_IOCTL";
    case GPIO_V2_GET_LINE_IOCTL:
      return "GPIO_V2_GET_LINE_IOCTL";
    case GPIO_V2_LINE_SET_VALUES_IOCTL:
      return "GPIO_V2_LINE_SET_VALUES_IOCTL";
    case GPIO_V2_LINE_GET_VALUES_IOCTL:
      return "GPIO_V2_LINE_GET_VALUES_IOCTL";
    default:
      return "other";
  }
}

// Tells the frequent calls apart, which AnswerIoctl logs only when they fail.
bool IsValueCall(unsigned long request) {
  return request == GPIO_V2_LINE_SET_VALUES_IOCTL || request == GPIO_V2_LINE_GET_VALUES_IOCTL;
}

// ---------------------------------------------------------------------------
// Paths and descriptors
// ---------------------------------------------------------------------------

bool FakeOpen(const char* path, int flags, int* result) {
  const int chip = interpose::DeviceNumber(path, "/dev/gpiochip");
  // False hands the call on as not meant for the fake. K() comes after this test, so opening some
  // other file does not set the fake up.
  if (chip < 0) return false;
  Kernel& k = K();
  const bool denied = std::find(k.settings.denied.begin(), k.settings.denied.end(), chip) !=
                      k.settings.denied.end();
  *result = k.OpenDevice(path, flags, ChipPresent(k, chip), denied);
  // A refused open gives no descriptor to remember.
  if (*result >= 0) k.chip_files[*result] = chip;
  return true;
}

// The interposed calls' answers (see interpose/real_calls.h).

bool AnswerIoctl(int fd, unsigned long request, void* arg, int* result) {
  // Uses the pointer and not K(): before a GPIO chip has been opened no descriptor can be the
  // fake's, and an unrelated ioctl must not build the state.
  Kernel* k = g_kernel;
  if (k == nullptr) return false;
  if (auto chip = k->chip_files.find(fd); chip != k->chip_files.end()) {
    *result = ChipIoctl(*k, chip->second, request, arg);
  } else if (auto r = k->requests.find(fd); r != k->requests.end()) {
    *result = RequestIoctl(*k, r->second, request, arg);
  } else {
    return false;
  }
  if (!IsValueCall(request) || *result != 0) {
    k->LogResult(std::string("ioctl ") + Name(request), *result);
  }
  return true;
}

// Closing a request's descriptor gives its lines back.
void AnswerClose(int fd) {
  if (g_kernel == nullptr) return;
  Kernel& k = *g_kernel;
  // Closing the chip leaves its requests alone: they have their own descriptors and keep their
  // lines.
  if (k.chip_files.erase(fd) > 0) {
    k.Log("close chip");
    return;
  }
  auto r = k.requests.find(fd);
  if (r == k.requests.end()) return;
  // A fresh Line clears holder, flags and value together. The board is not touched, so its pins
  // stay at their last levels.
  for (std::uint32_t offset : r->second.offsets) k.chips[r->second.chip].lines[offset] = Line{};
  k.Log("release " + std::to_string(r->second.offsets.size()) + " lines @" +
        std::to_string(k.NowMicros()));
  // Comes after the last use of r, which the erase makes invalid.
  k.requests.erase(r);
  k.WriteDump();
}

}  // namespace

void Reset(const simport::SimSettings& board, const Settings& settings) {
  Install(board, settings);
}

// The reference is good until the next Reset. Without an earlier one the fake is set up from the
// environment here.
sim::Board& Board() {
  return *K().board;
}

// A copy of the counts so far; a later call does not change it.
Counts ValueCalls() {
  return K().counts;
}

}  // namespace gpio_fake

// ---------------------------------------------------------------------------
// The interposed calls
// ---------------------------------------------------------------------------

INTERPOSE_DEVICE(gpio_fake::FakeOpen, gpio_fake::AnswerIoctl, gpio_fake::AnswerClose)
