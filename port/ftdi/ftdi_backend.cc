// SPDX-License-Identifier: MIT
// The board on an FT232H, FT2232H or FT2232C/D in MPSSE mode, through
// libftdi1.
//
// The MPSSE's "set data bits" commands (0x80 for ADBUS, 0x82 for ACBUS) set
// eight pins' levels and directions at once, so RS_DQ's open drain is made
// by its direction alone, the same on both chips: an output at 0 for a 0, an
// input for a 1. The FT232H's own open-drain mode (command 0x9E, "drive
// zero only") would serve it too, but the FT2232H has none, and with it the
// pin's direction bit still had to stay an output; one way for both chips
// keeps one command stream to test.
//
// Reading a pin goes through the same command processor: "read data bits"
// (0x81, 0x83) and "send immediate" (0x87) make the chip send the byte at
// once instead of after its latency timer.
#include "port/ftdi/ftdi_backend.h"

#include <ftdi.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/conventional_bases.h"
#include "board/register_lines.h"
#include "board/signals.h"
#include "host/clock.h"
#include "host/privilege.h"
#include "host/program_name.h"
#include "port/contract/held_device.h"

namespace lpt {
namespace {

// MPSSE commands (FTDI application note AN_108).
constexpr unsigned char kSetLowBits = 0x80;   // value, direction of ADBUS0-7
constexpr unsigned char kReadLowBits = 0x81;  // answers one byte
constexpr unsigned char kSetHighBits = 0x82;  // value, direction of ACBUS0-7
constexpr unsigned char kReadHighBits = 0x83;
constexpr unsigned char kLoopbackOff = 0x85;
constexpr unsigned char kSendImmediate = 0x87;
// Not a command: the MPSSE answers it with kBadCommand and the byte itself,
// which shows that it runs and that nothing stale is left to read.
constexpr unsigned char kBogusCommand = 0xAA;
constexpr unsigned char kBadCommand = 0xFA;

// The FT2232C/D's MPSSE reaches ACBUS0-3 only.
constexpr int kFt2232cHighPins = 4;

// Whether the tests' virtual clock is in use: advancing it by nothing moves
// no time and answers just that.
bool OnTheVirtualClock() {
  return host::AdvanceVirtualClock(0);
}

// The HD44780's longest instruction (Clear display, Return home) takes
// 1.52 ms at 270 kHz, 1.64 ms on the slowest clock: rounded up.
constexpr std::uint64_t kLongestLcdExecutionNs = 2000000;

// A read not answered within this long means the adapter is gone.
constexpr std::uint64_t kReadTimeoutMs = 1000;

const char* ChipName(int type) {
  switch (type) {
    case TYPE_AM:
      return "FT8U232AM";
    case TYPE_BM:
      return "FT232BM";
    case TYPE_2232C:
      return "FT2232C/D";
    case TYPE_R:
      return "FT232R";
    case TYPE_2232H:
      return "FT2232H";
    case TYPE_4232H:
      return "FT4232H";
    case TYPE_232H:
      return "FT232H";
    case TYPE_230X:
      return "FT-X (FT230X, FT231X, FT234X)";
    default:
      return "FTDI chip of unknown type";
  }
}

std::string Hex4(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", n & 0xFFFF);
  return text;
}

// The FTDI adapters of the usual product IDs: "0403:6001 "FT232R USB UART"
// serial A50285BI, ...", or "" when there is none.
std::string AdaptersFound(ftdi_context* ctx, const FtdiDevice& wanted) {
  std::vector<int> products = {0x6001, 0x6010, 0x6011, 0x6014, 0x6015};
  std::vector<int> vendors(products.size(), kFtdiVendor);
  if (wanted.vendor != 0 &&
      (wanted.vendor != kFtdiVendor || wanted.product < 0x6001 || wanted.product > 0x6015)) {
    vendors.push_back(wanted.vendor);
    products.push_back(wanted.product);
  }
  std::string found;
  for (std::size_t i = 0; i < products.size(); ++i) {
    ftdi_device_list* list = nullptr;
    if (ftdi_usb_find_all(ctx, &list, vendors[i], products[i]) > 0) {
      for (ftdi_device_list* d = list; d != nullptr; d = d->next) {
        char description[128] = "", serial[64] = "";
        const bool strings = ftdi_usb_get_strings(ctx, d->dev, nullptr, 0, description,
                                                  sizeof description, serial, sizeof serial) == 0;
        found += found.empty() ? "" : ", ";
        found += Hex4(vendors[i]) + ":" + Hex4(products[i]);
        if (strings) {
          found += std::string(" \"") + description + "\"";
          if (serial[0] != '\0') found += std::string(" serial ") + serial;
        } else {
          found += " (its strings cannot be read: no permission?)";
        }
      }
    }
    ftdi_list_free(&list);
  }
  return found;
}

constexpr const char* kUdevHint =
    "no permission? a udev rule SUBSYSTEM==\"usb\", ATTRS{idVendor}==\"0403\", "
    "ATTRS{idProduct}==\"6014\", GROUP=\"plugdev\", MODE=\"0660\" and the user in group plugdev "
    "give it";

class FtdiBackend : public PortBackend {
 public:
  explicit FtdiBackend(FtdiSettings settings) : settings_(std::move(settings)) {}
  ~FtdiBackend() override { held_.GiveBack(); }

  std::uint16_t Open(int n) override {
    held_.GiveBack();
    std::string error;
    const std::optional<FtdiConfig> config = ParseFtdiSettings(settings_, &error);
    if (!config) {
      std::fprintf(stderr, "%s: %s\n", host::ProgramName(), error.c_str());
      return 0;
    }
    config_ = *config;
    what_ = settings_.device.empty() ? "FT232H/FT2232H adapter " + std::to_string(n)
                                     : "LPT_FTDI_DEVICE=" + settings_.device;
    if (config_.channel == 1) what_ += " channel B";
    ctx_ = ftdi_new();
    if (ctx_ == nullptr) {
      Complain(what_, "libftdi: ftdi_new failed", nullptr);
      return 0;
    }
    // libftdi waits 5 s for a bulk transfer by default; an adapter that
    // stopped answering is given up on after the same second as a reply
    // that does not come.
    ctx_->usb_read_timeout = ctx_->usb_write_timeout = static_cast<int>(kReadTimeoutMs);
    const bool opened = OpenAdapter(n) && StartMpsse();
    if (!opened) {
      Close();
      return 0;
    }
    held_.Hold(this, Release);
    return board::ConventionalBase(n);
  }

  std::uint8_t Read(int reg) override {
    switch (reg) {
      case kDataRegister:
        return data_;
      case kStatusRegister:
        return board::StatusOf(ReadDq());
      default:
        return board::ControlReadBack(control_);
    }
  }

  void Write(int reg, std::uint8_t value) override {
    if (reg == kStatusRegister) return;  // read-only on the port
    if (reg == kDataRegister) {
      data_ = value;
    } else {
      control_ = value;
    }
    QueueLines();
  }

  // A wait begins: what is queued goes out inside it (delay() has fixed its
  // deadline already), and the next transfer waits for the wait's whole
  // length after this one (on the real clock; the virtual clock of the
  // tests has no real waits to keep).
  void BeforeWait(int wait_ms) override {
    const bool sent = !queue_.empty();
    Send();
    if (sent && wait_ms > 0 && !OnTheVirtualClock()) {
      not_before_ns_ = host::MonotonicNanos() + static_cast<std::uint64_t>(wait_ms) * 1000000u;
    }
  }

  // Writes are queued until the next wait or status read.
  WriteArrival write_arrival() const override { return WriteArrival::kByTheNextWaitOrRead; }

 private:
  // -------------------------------------------------------------------------
  // Opening
  // -------------------------------------------------------------------------

  // The adapter ftdi_settings.h says, opened; else false after one line on
  // standard error.
  bool OpenAdapter(int n) {
    if (ftdi_set_interface(ctx_, config_.channel == 1 ? INTERFACE_B : INTERFACE_A) < 0) {
      return Failed("libftdi: ", ftdi_get_error_string(ctx_));
    }
    // The kernel's ftdi_sio is detached when the channel is claimed and
    // attached again when it is released (libusb's auto-detach), so the
    // adapter's /dev/ttyUSB* comes back when the program ends.
    ctx_->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    const FtdiDevice& d = config_.device;
    const unsigned nth = static_cast<unsigned>(n - 1);
    int rc = 0;
    switch (d.by) {
      case FtdiDevice::By::kDefault: {
        ftdi_device_list* list = nullptr;
        const int ft232h = ftdi_usb_find_all(ctx_, &list, kFtdiVendor, kFt232hProduct);
        ftdi_list_free(&list);
        if (ft232h < 0) {
          rc = ft232h;
        } else if (nth < static_cast<unsigned>(ft232h)) {
          rc = ftdi_usb_open_desc_index(ctx_, kFtdiVendor, kFt232hProduct, nullptr, nullptr, nth);
        } else {
          rc = ftdi_usb_open_desc_index(ctx_, kFtdiVendor, kFt2232hProduct, nullptr, nullptr,
                                        nth - static_cast<unsigned>(ft232h));
        }
        break;
      }
      case FtdiDevice::By::kVidPid:
        rc = ftdi_usb_open_desc_index(ctx_, d.vendor, d.product, nullptr, nullptr, nth);
        break;
      case FtdiDevice::By::kVidPidIndex:
        rc = ftdi_usb_open_desc_index(ctx_, d.vendor, d.product, nullptr, nullptr, d.index);
        break;
      case FtdiDevice::By::kSerial:
        rc = ftdi_usb_open_desc_index(ctx_, d.vendor, d.product, nullptr, d.serial.c_str(), 0);
        break;
      case FtdiDevice::By::kBusAddress:
        rc = ftdi_usb_open_bus_addr(ctx_, static_cast<std::uint8_t>(d.bus),
                                    static_cast<std::uint8_t>(d.address));
        break;
    }
    if (rc < 0) return OpenFailed(rc);
    usb_open_ = true;
    const int type = ctx_->type;
    if (type != TYPE_232H && type != TYPE_2232H && type != TYPE_2232C) {
      return Failed(std::string("an ") + ChipName(type) + " has no MPSSE with the lines the board ",
                    "needs (use an FT232H, an FT2232H or an FT2232C/D)");
    }
    if (type == TYPE_232H && config_.channel == 1) {
      return Failed("an FT232H has one channel: ", "LPT_FTDI_CHANNEL=B is for an FT2232H");
    }
    if (type == TYPE_2232C && !FitsFt2232c()) return false;
    what_ = std::string(ChipName(type)) + " (" + what_ + ")";
    return true;
  }

  // The FT2232C/D has one MPSSE, on channel A, with ADBUS0-7 and ACBUS0-3
  // (GPIOH0-3): the default wiring fits it. Its 6 MHz clock matters to
  // none of the commands sent here, which only set and read pins (the
  // FT232H's and FT2232H's clock commands 0x8A-0x8D are never sent).
  bool FitsFt2232c() {
    if (config_.channel == 1) {
      return Failed("an FT2232C/D has its MPSSE on channel A only: ",
                    "LPT_FTDI_CHANNEL=B needs an FT2232H");
    }
    for (int signal = 0; signal < board::kSignalCount; ++signal) {
      const int pin = config_.wiring.pin[signal];
      if (pin >= kFtdiLowPins + kFt2232cHighPins) {
        return Failed("LPT_FTDI_LINES: " + std::string(board::SignalName(signal)) + "=" +
                          FtdiPinName(pin) + ": ",
                      "an FT2232C/D's MPSSE has AC0-AC3 only, not AC4-AC7");
      }
    }
    return true;
  }

  bool OpenFailed(int rc) {
    const std::string why = ftdi_get_error_string(ctx_);
    switch (rc) {
      case -3: {
        // -3 is also ftdi_usb_open_dev's "unable to set usb configuration":
        // the adapter is there, but a driver or program holds its
        // configuration.
        if (why.rfind("unable to set usb configuration", 0) == 0) {
          return Failed("cannot set its USB configuration (" + why + "): ",
                        "another driver or program holds it (sudo rmmod ftdi_sio, or end the "
                        "program that uses it)");
        }
        const std::string found = AdaptersFound(ctx_, config_.device);
        return Failed("no such adapter; ", found.empty()
                                               ? "no FTDI adapter is plugged in (lsusb lists "
                                                 "the USB devices)"
                                               : "found: " + found);
      }
      case -4:
        return Failed("cannot open the USB device (" + why + "): ", kUdevHint);
      case -5:
        return Failed("busy: another program holds it (" + why + ")",
                      config_.channel == 1 ? ", or the chip has no channel B" : "");
      case -8:
      case -11:
        return Failed(
            "held by the kernel's ftdi_sio driver, which libftdi could not detach (" + why + "): ",
            "rmmod ftdi_sio, or give the user the device with a udev rule");
      default:
        return Failed("libftdi: " + why + " (", std::to_string(rc) + ")");
    }
  }

  // Reset, MPSSE mode, the command processor checked, the lines at rest.
  bool StartMpsse() {
    if (ftdi_usb_reset(ctx_) < 0) return Failed("USB reset failed: ", ftdi_get_error_string(ctx_));
    if (ftdi_set_bitmode(ctx_, 0x00, BITMODE_RESET) < 0 ||
        ftdi_set_bitmode(ctx_, 0x00, BITMODE_MPSSE) < 0) {
      return Failed("MPSSE mode refused: ", ftdi_get_error_string(ctx_));
    }
    if (ftdi_tcioflush(ctx_) < 0) {
      return Failed("flushing its buffers failed: ", ftdi_get_error_string(ctx_));
    }
    // "Send immediate" after it: the answer comes at once, not after the
    // chip's 16 ms latency timer.
    queue_ = {kBogusCommand, kSendImmediate};
    unsigned char answer[2] = {0, 0};
    if (!Send() || !Receive(answer, 2)) return false;
    if (answer[0] != kBadCommand || answer[1] != kBogusCommand) {
      char got[32];
      std::snprintf(got, sizeof got, "0x%02X 0x%02X", answer[0], answer[1]);
      return Failed("the MPSSE does not answer as one: got ", got);
    }
    queue_ = {kLoopbackOff};
    data_ = board::kDataAtRest;
    control_ = board::kControlAtRest;
    value_ = direction_ = 0;  // every pin an input after the reset
    const int dq = config_.wiring.pin[board::kDqIn] >= 0 ? board::kDqIn : board::kRsDq;
    dq_pin_ = config_.wiring.pin[dq];
    QueueLines(true);
    return Send();
  }

  // -------------------------------------------------------------------------
  // The lines
  // -------------------------------------------------------------------------

  void Drive(int signal, bool high) {
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << config_.wiring.pin[signal]);
    if (signal == board::kRsDq) {  // open drain: low is driven, high released
      value_ &= static_cast<std::uint16_t>(~bit);
      direction_ = high ? static_cast<std::uint16_t>(direction_ & ~bit)
                        : static_cast<std::uint16_t>(direction_ | bit);
    } else {
      direction_ |= bit;
      value_ = high ? static_cast<std::uint16_t>(value_ | bit)
                    : static_cast<std::uint16_t>(value_ & ~bit);
    }
  }

  // Makes the pin of `signal` an input (its level bit cleared too).
  void Let(int signal) {
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << config_.wiring.pin[signal]);
    value_ &= static_cast<std::uint16_t>(~bit);
    direction_ &= static_cast<std::uint16_t>(~bit);
  }

  // The lines of data_ and control_, as commands for the bytes that change.
  void QueueLines(bool all = false) {
    if (ctx_ == nullptr) return;  // given back already: the program is ending
    const std::uint16_t value = value_, direction = direction_;
    for (int s = 0; s < board::kDrivenSignals; ++s) {
      const bool data = board::Drives(kDataRegister, s);
      Drive(s, board::LevelOf(s, data ? data_ : control_));
    }
    QueueChanges(value, direction, all);
  }

  // A command for each bus whose levels or directions differ from `value`
  // and `direction` (for both with `all`), ADBUS first.
  void QueueChanges(std::uint16_t value, std::uint16_t direction, bool all = false) {
    const auto changed = [&](int shift) {
      return all || ((value ^ value_) >> shift & 0xFF) != 0 ||
             ((direction ^ direction_) >> shift & 0xFF) != 0;
    };
    if (changed(0)) {
      queue_.insert(queue_.end(), {kSetLowBits, static_cast<unsigned char>(value_ & 0xFF),
                                   static_cast<unsigned char>(direction_ & 0xFF)});
    }
    if (changed(8)) {
      queue_.insert(queue_.end(), {kSetHighBits, static_cast<unsigned char>(value_ >> 8),
                                   static_cast<unsigned char>(direction_ >> 8)});
    }
  }

  // The pins given back in an order that moves neither device, whatever the
  // wiring: E is brought low (the LCD latches the byte being written, which
  // is on the bus already) and let go first, so the LCD takes nothing of
  // what follows; then RS_DQ, /RST and CLK; then D0-D7. Each step is a
  // command of its own, and the MPSSE executes them in order.
  void QueueRelease() {
    std::uint16_t value = value_, direction = direction_;
    const auto step = [&] {
      QueueChanges(value, direction);
      value = value_;
      direction = direction_;
    };
    Drive(board::kE, false);
    step();
    Let(board::kE);
    step();
    for (int signal : {board::kRsDq, board::kRst, board::kClk}) Let(signal);
    step();
    for (int bit = 0; bit < 8; ++bit) Let(board::kD0 + bit);
    step();
  }

  // DQ's level: what is queued goes out with the read, one round trip.
  bool ReadDq() {
    if (ctx_ == nullptr || lost_) return true;
    queue_.push_back(dq_pin_ < kFtdiLowPins ? kReadLowBits : kReadHighBits);
    queue_.push_back(kSendImmediate);
    unsigned char pins = 0xFF;
    if (!Send() || !Receive(&pins, 1)) return true;
    return (pins >> (dq_pin_ % kFtdiLowPins) & 1) != 0;
  }

  // -------------------------------------------------------------------------
  // USB transfers
  // -------------------------------------------------------------------------

  // The queue as one transfer, not before the last wait's length has passed
  // since the transfer before it was done: the wires see the commands of one
  // wait at least as far apart as the wait's count, however long each
  // transfer took. While the adapter is given back the rest of a long wait
  // is not kept (nothing follows the release): only the LCD's longest
  // execution.
  bool Send() {
    if (queue_.empty() || ctx_ == nullptr || lost_) return !lost_;
    const std::uint64_t now = host::MonotonicNanos();
    std::uint64_t not_before = not_before_ns_;
    if (releasing_ && not_before > now + kLongestLcdExecutionNs) {
      not_before = now + kLongestLcdExecutionNs;
    }
    if (now < not_before) {
      const std::uint64_t ns = not_before - now;
      timespec rest{static_cast<time_t>(ns / 1000000000u), static_cast<long>(ns % 1000000000u)};
      while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
      }
    }
    const int size = static_cast<int>(queue_.size());
    const int sent = ftdi_write_data(ctx_, queue_.data(), size);
    queue_.clear();
    if (sent == size) return true;
    return Gone("USB write failed: ", sent < 0 ? ftdi_get_error_string(ctx_) : "short write");
  }

  bool Receive(unsigned char* buffer, int size) {
    const std::uint64_t give_up = host::MonotonicMillis() + kReadTimeoutMs;
    int got = 0;
    while (got < size) {
      const int n = ftdi_read_data(ctx_, buffer + got, size - got);
      if (n < 0) return Gone("USB read failed: ", ftdi_get_error_string(ctx_));
      got += n;
      // Each call is a USB transfer that waits for the chip: no busy loop.
      if (got < size && host::MonotonicMillis() >= give_up) {
        return Gone("no answer within 1 s", "");
      }
    }
    return true;
  }

  // One line on standard error; false.
  bool Failed(const std::string& what, const std::string& why) {
    Complain(what_, what + why, nullptr);
    return false;
  }

  // The adapter stopped answering. While opening this is a refusal; later
  // the program ends with status 1, unless it is ending already.
  bool Gone(const std::string& what, const std::string& why) {
    lost_ = true;
    if (!held_.held() || releasing_) return Failed(what, why);
    Failed(what, why + " (unplugged?)");
    std::exit(1);
  }

  // -------------------------------------------------------------------------
  // Giving the adapter back
  // -------------------------------------------------------------------------

  // What is queued goes out, then every pin becomes an input (QueueRelease);
  // the adapter stays in MPSSE mode, since the UART that BITMODE_RESET hands
  // the pins back to would drive TXD, RTS and DTR (AD0, AD2, AD4) high.
  static void Release(void* self) {
    FtdiBackend& b = *static_cast<FtdiBackend*>(self);
    b.releasing_ = true;
    if (!b.lost_ && b.Send()) {
      b.QueueRelease();
      b.Send();
    }
    b.Close();
    b.releasing_ = false;
  }

  void Close() {
    if (ctx_ == nullptr) return;
    if (usb_open_) ftdi_usb_close(ctx_);
    ftdi_free(ctx_);
    ctx_ = nullptr;
    usb_open_ = false;
    queue_.clear();
  }

  FtdiSettings settings_;
  FtdiConfig config_;
  std::string what_;  // the adapter, for the messages
  ftdi_context* ctx_ = nullptr;
  bool usb_open_ = false;
  bool lost_ = false;
  bool releasing_ = false;
  std::vector<unsigned char> queue_;  // commands not sent yet
  std::uint16_t value_ = 0;           // pin levels: ADBUS in bits 0-7, ACBUS in 8-15
  std::uint16_t direction_ = 0;       // 1 = output
  int dq_pin_ = 0;
  std::uint64_t not_before_ns_ = 0;  // the next transfer's earliest start
  std::uint8_t data_ = board::kDataAtRest;
  std::uint8_t control_ = board::kControlAtRest;
  HeldHandle held_;  // last: given back before the rest goes
};

}  // namespace

std::unique_ptr<PortBackend> MakeFtdiBackend(const FtdiSettings& settings) {
  return std::make_unique<FtdiBackend>(settings);
}

std::unique_ptr<PortBackend> MakeFtdiBackend() {
  const std::vector<BackendSetting>& read = FtdiBackendRow().settings;
  FtdiSettings settings;
  if (const char* v = ReadSetting(read, "LPT_FTDI_DEVICE")) settings.device = v;
  if (const char* v = ReadSetting(read, "LPT_FTDI_CHANNEL")) settings.channel = v;
  if (const char* v = ReadSetting(read, "LPT_FTDI_LINES")) settings.lines = v;
  return MakeFtdiBackend(settings);
}

}  // namespace lpt
