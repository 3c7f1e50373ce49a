// SPDX-License-Identifier: MIT
// libftdi1 faked over the simulated add-on (see ftdi_fake.h for the rules
// kept and the settings).
#include "tests/support/ftdi_fake/ftdi_fake.h"

#include <ftdi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "port/ftdi/ftdi_settings.h"
#include "tests/support/interpose/fake_board.h"

namespace ftdi_fake {
namespace {

// Keeps one global state, g_usb, with the plugged-in adapters, the open contexts and the simulated
// board, and answers the libftdi calls from it. An open ties a context's Handle to an adapter;
// bytes written to it go through Decode, which gathers whole MPSSE commands, to Execute, which
// sets pins or queues answers. RouteToBoard carries pin changes on the board's channel to the
// board, and answers move from pending to readable before ftdi_read_data hands them out. A context
// must come from ftdi_new, then be opened and put in MPSSE mode before its first write; misuse the
// fake cannot answer ends the program in Fault.
static_assert(board::kDqIn == std::tuple_size_v<interpose::FakeBoard::SignalLevels>);
constexpr std::uint8_t kAckBit = 0x40;  // status: pin 10, wired to pin 14

constexpr std::uint64_t kLatencyUs = 16000;  // the chip's default latency timer

struct Chip {
  const char* name;
  int product;
  ftdi_chip_type type;
  int channels;
  const char* description;
  int mpsse_channels;  // channels A.. with an MPSSE
  int high_pins;       // ACBUS pins the MPSSE reaches
  bool h_series;       // knows the clock commands 0x8A-0x8D, 0x97
};
// 2232H and 2232C share product 0x6010, so a search by product finds both; the context's type, set
// on opening, tells them apart.
constexpr Chip kChips[] = {
    {"232H", 0x6014, TYPE_232H, 1, "Single RS232-HS", 1, 8, true},
    {"2232H", 0x6010, TYPE_2232H, 2, "Dual RS232-HS", 2, 8, true},
    {"2232C", 0x6010, TYPE_2232C, 2, "Dual RS232", 1, 4, false},
    {"4232H", 0x6011, TYPE_4232H, 4, "Quad RS232-HS", 2, 0, true},
    {"R", 0x6001, TYPE_R, 1, "FT232R USB UART", 0, 0, false},
    {"230X", 0x6015, TYPE_230X, 1, "FT230X Basic UART", 0, 0, false},
};

// The match is exact, capitals included. The pointer goes into the constant table, so it can be
// kept; nullptr for an unknown name is turned into a Fault by Install.
const Chip* ChipNamed(const std::string& name) {
  for (const Chip& c : kChips) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// The address of an element of Usb::plugged doubles as its libusb_device pointer (see DeviceOf),
// so the vector must not grow once Install has filled it.
struct Plugged {
  const Chip* chip;
  std::string serial;
  int bus = 1;
  int address = 0;
};

// One open context: its device, and the MPSSE's state on it.
struct Handle {
  int adapter = -1;  // index into Usb::plugged, -1 = not open
  // Set by ftdi_set_interface before the open and kept across a close. 0 is channel A.
  int interface = 0;
  bool mpsse = false;
  // Outlives a single ftdi_write_data call: a command split over two transfers is completed by the
  // second one.
  std::vector<unsigned char> command;  // the command being decoded
  std::deque<unsigned char> pending;   // answers waiting for 0x87 or the latency timer
  // Time of the oldest byte in pending; it has a meaning only while pending is not empty.
  std::uint64_t pending_since = 0;
  std::deque<unsigned char> readable;  // answers sent to the host
  // Index 0 holds pins 0-7 and index 1 pins 8-15, the numbering the wiring uses.
  std::uint8_t value[2] = {0, 0};      // ADBUS, ACBUS
  std::uint8_t direction[2] = {0, 0};  // 1 = output
  bool first_set_logged = false;
  // Remembers that some pin was an output, so that the release of the last one is logged once and
  // not at every later command.
  bool were_outputs = false;
  bool reattach = false;  // ftdi_sio is attached again when the channel is released
};

struct Usb : interpose::FakeBoard {
  Settings settings;
  board::Wiring wiring;
  std::vector<Plugged> plugged;
  // A std::map keeps each Handle at a fixed address while other contexts come and go; ctx->usb_dev
  // and the references held during a call rely on that.
  std::map<ftdi_context*, Handle> contexts;
  Traffic traffic;
  // Set by Transfer and not cleared again for this Usb, and shared by all adapters: once one is
  // unplugged, they all are.
  bool gone = false;
};

Usb* g_usb = nullptr;  // reachable for the whole run: used until exit
// Takes the address of g_usb, not its value, because Install may swap in another Usb before the
// exit.
interpose::DumpAtExit<Usb> g_dump_at_exit{&g_usb};

// Being noreturn, it lets functions such as IndexOf end in a Fault without a return value. The
// flush comes first because abort need not write out buffered output.
[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "ftdi_fake: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Builds the new state in full before it replaces the old one. Contexts made earlier are not
// carried over, so a later call on one ends in HandleOf's Fault. A bad wiring text costs only a
// message and leaves the default wiring, while an unknown chip ends the program.
void Install(const simport::SimSettings& config, const Settings& settings) {
  Usb* u = new Usb;
  u->settings = settings;
  u->wiring = lpt::DefaultFtdiWiring();
  if (!settings.wiring.empty()) {
    std::string error;
    if (auto w = lpt::ParseFtdiWiring(settings.wiring, &error)) {
      u->wiring = *w;
    } else {
      std::fprintf(stderr, "ftdi_fake: LPT_FTDI_LINES: %s; the board is on the default wiring\n",
                   error.c_str());
    }
  }
  // Adapters get bus 1 and addresses counting up from 10: the second one plugged in is found by
  // ftdi_usb_open_bus_addr at bus 1, address 11.
  int address = 10;
  for (const Adapter& a : settings.adapters) {
    const Chip* chip = ChipNamed(a.chip);
    if (chip == nullptr) Fault("FTDI_FAKE_ADAPTERS: no chip " + a.chip);
    u->plugged.push_back({chip, a.serial, 1, address++});
  }
  u->Begin(config, settings.log_path, "ftdi_fake");
  // g_usb points to the new state before the old one is deleted; on the first call the old pointer
  // is null and the delete does nothing.
  delete std::exchange(g_usb, u);
}

// Sets the fake up from the environment on first use. After a Reset the pointer is already set, so
// the variables are not looked at.
Usb& U() {
  if (g_usb == nullptr) {
    Settings s;
    if (const char* w = std::getenv("LPT_FTDI_LINES")) s.wiring = w;
    if (const char* c = std::getenv("LPT_FTDI_CHANNEL")) {
      s.board_channel = (c[0] == 'B' || c[0] == 'b') ? 1 : 0;
    }
    if (const char* list = std::getenv("FTDI_FAKE_ADAPTERS")) {
      // The default adapter goes as soon as the variable exists, so the list names all the
      // adapters there are.
      s.adapters.clear();
      std::string rest = list;
      // "232H:A1,R" gives {"232H", "A1"} and then {"R", ""}: without a comma the rest is the last
      // item, and without a colon the serial is empty. An empty item between two commas becomes an
      // adapter without a chip name, which Install refuses.
      while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string item = rest.substr(0, comma);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        const std::size_t colon = item.find(':');
        s.adapters.push_back(
            {item.substr(0, colon), colon == std::string::npos ? "" : item.substr(colon + 1)});
      }
    }
    if (const char* r = std::getenv("FTDI_FAKE_REFUSE")) s.refuse = r;
    if (const char* n = std::getenv("FTDI_FAKE_UNPLUG_AFTER")) s.unplug_after = std::atol(n);
    if (const char* log = std::getenv("FTDI_FAKE_LOG")) s.log_path = log;
    Install(interpose::BoardFromEnvironment("ftdi_fake"), s);
  }
  return *g_usb;
}

// Stores the pointer, not a copy, so the text must outlive the context; the callers pass string
// literals. Handing the code back lets a call fail in one return statement.
int Error(ftdi_context* ctx, int code, const char* text) {
  ctx->error_str = text;
  return code;
}

// The pointer is good until ftdi_free erases the entry or Install replaces the whole state. A null
// context is not in the map either and ends in the Fault.
Handle* HandleOf(ftdi_context* ctx) {
  auto h = U().contexts.find(ctx);
  if (h == U().contexts.end()) Fault("a libftdi call on a context ftdi_new did not make");
  return &h->second;
}

bool IsOpen(ftdi_context* ctx) {
  return HandleOf(ctx)->adapter >= 0;
}

// A transfer: counted, and refused once the adapter is unplugged.
bool Transfer(Usb& u) {
  // Reads and writes count together, and the callers add theirs only after this check. With
  // unplug_after = 3 three transfers succeed and the fourth is refused; with 0 the first one
  // already fails.
  const std::uint64_t n = u.traffic.writes + u.traffic.reads;
  if (u.settings.unplug_after >= 0 && n >= static_cast<std::uint64_t>(u.settings.unplug_after)) {
    // Tested before the flag is set, so the unplugging is logged once however many transfers fail
    // afterwards.
    if (!u.gone) u.Log("unplugged @" + std::to_string(u.NowMicros()));
    u.gone = true;
  }
  return !u.gone;
}

std::string Hex2(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", v & 0xFF);
  return text;
}

// ---------------------------------------------------------------------------
// The pins and the board
// ---------------------------------------------------------------------------

bool BoardOn(const Usb& u, const Handle& h) {
  // The board hangs on the first adapter, on one channel. A closed handle has adapter -1 and so
  // never matches.
  return h.adapter == 0 && h.interface == u.settings.board_channel;
}

// Pin 11 is bit 3 of direction[1]. The pin must be 0-15: the value for an unwired signal would
// index outside the array.
bool IsOutput(const Handle& h, int pin) {
  return (h.direction[pin / 8] >> (pin % 8) & 1) != 0;
}
bool ValueOf(const Handle& h, int pin) {
  return (h.value[pin / 8] >> (pin % 8) & 1) != 0;
}

// RS/DQ (connector pin 14) as it stands: low when anyone pulls it low.
bool WireHigh(Usb& u) {
  return (u.board->ReadRegister(1, u.NowMicros()) & kAckBit) != 0;
}

// Needs an open handle, since adapter -1 would index far outside the vector.
const Chip& ChipOf(const Usb& u, const Handle& h) {
  return *u.plugged[static_cast<std::size_t>(h.adapter)].chip;
}

// Brings the board's pins to the levels of the wired output pins.
void RouteToBoard(Usb& u, const Handle& h) {
  // Checks DQ_IN too, although it is not driven. With high_pins = 4 the pins 0-11 pass and 12 is
  // refused; with 0 anything on ACBUS is. An unwired signal, below 0, passes.
  for (int s = 0; s < board::kSignalCount; ++s) {
    const int pin = u.wiring.pin[s];
    if (pin >= 8 + ChipOf(u, h).high_pins) {
      Fault(std::string(board::SignalName(s)) + " on " + lpt::FtdiPinName(pin) + ", which the " +
            ChipOf(u, h).name + "'s MPSSE does not reach");
    }
  }
  const int rs_dq = u.wiring.pin[board::kRsDq];
  // Comes before anything is driven, so the board never sees the conflict, and the loop below can
  // take an RS_DQ output to be low.
  if (IsOutput(h, rs_dq) && ValueOf(h, rs_dq)) {
    Fault("RS_DQ (" + lpt::FtdiPinName(rs_dq) +
          ") driven high push-pull: it must be released for a 1, the DS1620 pulls it too");
  }
  interpose::FakeBoard::SignalLevels levels;
  // DQ_IN is left out because the board's side drives it. A signal whose pin is an input gets no
  // entry here, so its board pin keeps its level.
  for (int s = 0; s < board::kDqIn; ++s) {
    const int pin = u.wiring.pin[s];
    if (s == board::kRsDq) {
      levels[s] = !IsOutput(h, pin);  // released: the pull-up; driven: low
    } else if (IsOutput(h, pin)) {
      levels[s] = ValueOf(h, pin);
    }
  }
  u.DriveSignals(levels);
}

// The byte "read data bits" answers for one bus.
unsigned char ReadBus(Usb& u, const Handle& h, int bus) {
  unsigned char byte = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const int pin = bus * 8 + bit;
    bool high = true;  // an input's pull-up
    // The output test comes first: a pin driven by the chip reads back its own value even if it is
    // wired to RS_DQ.
    if (IsOutput(h, pin)) {
      high = ValueOf(h, pin);
    } else if (BoardOn(u, h) &&
               (pin == u.wiring.pin[board::kRsDq] || pin == u.wiring.pin[board::kDqIn])) {
      high = WireHigh(u);
    }
    if (high) byte = static_cast<unsigned char>(byte | 1u << bit);
  }
  return byte;
}

// ---------------------------------------------------------------------------
// The MPSSE command processor
// ---------------------------------------------------------------------------

// Bytes a command takes, its opcode included; 0 for one the fake does not
// know.
std::size_t CommandLength(unsigned char op) {
  // The opcode alone fixes the length: the three-byte commands carry two parameter bytes. 0xAA and
  // 0xAB are listed although they are invalid, because Decode ends the program on a length of 0
  // before Execute could answer them.
  switch (op) {
    case 0x80:
    case 0x82:
    case 0x86:
      return 3;
    case 0x81:
    case 0x83:
    case 0x85:
    case 0x87:
    case 0x8A:
    case 0x8B:
    case 0x8D:
    case 0x97:
    case 0xAA:
    case 0xAB:
      return 1;
    default:
      return 0;
  }
}

// Only the first byte into an empty queue starts the latency clock. Answers queued at 1000 and
// 9000 us both become readable at 17000 us.
void Answer(Usb& u, Handle& h, unsigned char byte) {
  if (h.pending.empty()) h.pending_since = u.NowMicros();
  h.pending.push_back(byte);
}

// Appends behind what the host has not read yet, so answers keep the order of their commands.
void SendPending(Handle& h) {
  h.readable.insert(h.readable.end(), h.pending.begin(), h.pending.end());
  h.pending.clear();
}

// The signals wired to pins of `bus` that were outputs in `before` and are
// inputs now, each logged as let go.
void LogLetGo(Usb& u, const Handle& h, int bus, std::uint8_t before) {
  // Must run after h.direction has been updated, with the old byte passed in. From 0x0B to 0x09,
  // bit 1 went from output to input, so the signal on that pin is logged.
  if (!BoardOn(u, h)) return;
  for (int s = 0; s < board::kSignalCount; ++s) {
    const int pin = u.wiring.pin[s];
    if (pin < 0 || pin / 8 != bus) continue;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (pin % 8));
    if ((before & bit) != 0 && (h.direction[bus] & bit) == 0) {
      u.Log(std::string("let go ") + board::SignalName(s));
    }
  }
}

// Takes one complete command, so c[1] and c[2] exist for the opcodes that read them. Decode passes
// h.command itself and clears it after the return; nothing here may change it.
void Execute(Usb& u, Handle& h, const std::vector<unsigned char>& c) {
  const bool h_series = ChipOf(u, h).h_series;
  if (!h_series && (c[0] == 0x8A || c[0] == 0x8B || c[0] == 0x8D || c[0] == 0x97)) {
    Answer(u, h, 0xFA);  // the FT2232C/D knows no 60 MHz clock: a bad command
    Answer(u, h, c[0]);
    return;
  }
  switch (c[0]) {
    case 0x80:
    case 0x82: {
      const int bus = c[0] == 0x80 ? 0 : 1;
      // Saved before the new direction overwrites it, as LogLetGo compares the two.
      const std::uint8_t before = h.direction[bus];
      h.value[bus] = c[1];
      h.direction[bus] = c[2];
      LogLetGo(u, h, bus, before);
      if (!h.first_set_logged) {
        h.first_set_logged = true;
        u.Log(std::string("first set ") + (bus == 0 ? "low " : "high ") + Hex2(c[1]) + "/" +
              Hex2(c[2]) + " @" + std::to_string(u.NowMicros()));
      }
      // Looks at both buses: making ADBUS all inputs while an ACBUS pin is still an output does
      // not count as the release of every pin.
      if (h.direction[0] != 0 || h.direction[1] != 0) {
        h.were_outputs = true;
      } else if (h.were_outputs) {
        h.were_outputs = false;
        u.Log("every pin an input @" + std::to_string(u.NowMicros()));
      }
      // On another adapter or channel the command changes just the handle's bytes. On the board's
      // channel each command is routed by itself, so a change on both buses reaches the board in
      // two steps.
      if (BoardOn(u, h)) RouteToBoard(u, h);
      return;
    }
    case 0x81:
    case 0x83:
      Answer(u, h, ReadBus(u, h, c[0] == 0x81 ? 0 : 1));
      return;
    case 0x87:
      SendPending(h);
      return;
    case 0xAA:
    case 0xAB:  // not commands: "bad command" and the byte, sent as any answer is
      Answer(u, h, 0xFA);
      Answer(u, h, c[0]);
      return;
    default:  // loopback off, clock setup: no pin moves
      return;
  }
}

// Feeds the command processor byte by byte. If a transfer ends after 0x80 and its value byte, both
// stay in h.command, and the first byte of the next transfer is taken as the direction.
void Decode(Usb& u, Handle& h, const unsigned char* buf, int size) {
  for (int i = 0; i < size; ++i) {
    h.command.push_back(buf[i]);
    const std::size_t length = CommandLength(h.command[0]);
    // An unknown opcode is caught on its own byte, since h.command was empty before it; i is
    // therefore its position in the transfer.
    if (length == 0) {
      Fault("unknown MPSSE command " + Hex2(h.command[0]) + " (byte " + std::to_string(i) +
            " of a transfer of " + std::to_string(size) + ")");
    }
    if (h.command.size() < length) continue;
    Execute(u, h, h.command);
    h.command.clear();
  }
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

int OpenPlugged(ftdi_context* ctx, int index) {
  Usb& u = U();
  Handle& h = *HandleOf(ctx);
  const Plugged& p = u.plugged[static_cast<std::size_t>(index)];
  const std::string what = "open " + std::string(p.chip->name) + " #" + std::to_string(index) +
                           " channel " + static_cast<char>('A' + h.interface);
  int rc = 0;
  // The refusals leave the handle as it was, so the context stays closed and may be opened again.
  // "denied" is not tested here: the calling functions deal with it before they get this far.
  if (u.settings.refuse == "config") {
    rc = Error(ctx, -3,
               "unable to set usb configuration. Make sure the default FTDI driver is not in use");
  } else if (u.settings.refuse == "busy" || h.interface >= p.chip->channels) {
    rc = Error(ctx, -5,
               "unable to claim usb device. Make sure the default FTDI driver is not in use");
  } else if (u.settings.refuse == "sio") {
    rc = Error(ctx, -8, "inappropriate permissions on device!");
  } else {
    // The detach mode is read at the open; setting it on the context later has no effect until the
    // next open.
    h.reattach = ctx->module_detach_mode == AUTO_DETACH_REATACH_SIO_MODULE;
    u.Log(h.reattach ? "ftdi_sio detached until the channel is released" : "ftdi_sio detached");
    h.adapter = index;
    // Each open starts outside MPSSE mode with empty queues, so answers and half commands of an
    // earlier session cannot leak in, and a write before ftdi_set_bitmode ends in a Fault.
    h.mpsse = false;
    h.command.clear();
    h.pending.clear();
    h.readable.clear();
    h.value[0] = h.value[1] = h.direction[0] = h.direction[1] = 0;
    h.first_set_logged = false;
    // Only a non-null mark of an open device; it points to the Handle and is no real libusb
    // handle.
    ctx->usb_dev = reinterpret_cast<libusb_device_handle*>(&h);
    ctx->type = p.chip->type;
    if (BoardOn(u, h)) u.board->Open(1);  // the snapshot's port, as the sim backend's
  }
  u.Log(what + " = " + (rc >= 0 ? "ok" : ctx->error_str));  // libftdi's own words
  return rc;
}

// An opaque token for the caller to hand back, good until the next Reset; it must not reach real
// libusb.
libusb_device* DeviceOf(int index) {
  return reinterpret_cast<libusb_device*>(&U().plugged[static_cast<std::size_t>(index)]);
}

// Finds the adapter by comparing tokens, so a foreign pointer is never dereferenced.
int IndexOf(libusb_device* dev) {
  Usb& u = U();
  for (std::size_t i = 0; i < u.plugged.size(); ++i) {
    if (DeviceOf(static_cast<int>(i)) == dev) return static_cast<int>(i);
  }
  Fault("a device ftdi_usb_find_all did not list");
}

// Does nothing on a closed handle, so ftdi_free after ftdi_usb_close neither logs nor dumps a
// second time. The board's pins stay at their last levels, and the snapshot shows them so.
void CloseHandle(Usb& u, ftdi_context* ctx, Handle& h) {
  if (h.adapter < 0) return;
  u.Log("close @" + std::to_string(u.NowMicros()));
  h.adapter = -1;
  ctx->usb_dev = nullptr;
  u.WriteDump();
}

}  // namespace

void Reset(const simport::SimSettings& board, const Settings& settings) {
  Install(board, settings);
}

// Without an earlier Reset this sets the fake up from the environment. The reference dies with the
// next Reset.
sim::Board& Board() {
  return *U().board;
}

Traffic Transfers() {
  return U().traffic;
}

}  // namespace ftdi_fake

// ---------------------------------------------------------------------------
// The libftdi calls
// ---------------------------------------------------------------------------

using ftdi_fake::Error;
using ftdi_fake::HandleOf;
using ftdi_fake::IsOpen;
using ftdi_fake::U;

extern "C" {

ftdi_context* ftdi_new(void) {
  // Zeroed memory makes usb_dev null and leaves the detach mode at 0, which is not the value that
  // attaches the driver again.
  auto* ctx = static_cast<ftdi_context*>(std::calloc(1, sizeof(ftdi_context)));
  if (ctx == nullptr) return nullptr;
  ctx->type = TYPE_BM;
  ctx->usb_read_timeout = ctx->usb_write_timeout = 5000;
  ctx->error_str = "";
  // The first ftdi_new also builds the fake's state, through U().
  U().contexts[ctx] = ftdi_fake::Handle{};
  return ctx;
}

void ftdi_free(ftdi_context* ctx) {
  if (ctx == nullptr) return;
  ftdi_fake::Usb& u = U();
  // The close comes before the erase because the Handle lives in the map.
  ftdi_fake::CloseHandle(u, ctx, *HandleOf(ctx));
  u.contexts.erase(ctx);
  std::free(ctx);
}

// The channel is not checked against a chip, as none is chosen yet; OpenPlugged refuses one the
// chip does not have. INTERFACE_ANY means channel A.
int ftdi_set_interface(ftdi_context* ctx, enum ftdi_interface interface) {
  if (IsOpen(ctx)) return Error(ctx, -3, "Interface can not be changed on an already open device");
  switch (interface) {
    case INTERFACE_ANY:
    case INTERFACE_A:
      HandleOf(ctx)->interface = 0;
      return 0;
    case INTERFACE_B:
      HandleOf(ctx)->interface = 1;
      return 0;
    case INTERFACE_C:
      HandleOf(ctx)->interface = 2;
      return 0;
    case INTERFACE_D:
      HandleOf(ctx)->interface = 3;
      return 0;
  }
  return Error(ctx, -1, "Unknown interface");
}

int ftdi_usb_find_all(ftdi_context* ctx, ftdi_device_list** devlist, int vendor, int product) {
  (void)ctx;
  ftdi_fake::Usb& u = U();
  int count = 0;
  // Points to the link to be filled next, so the list keeps the plugged-in order and the first
  // node needs no special case.
  ftdi_device_list** tail = devlist;
  *devlist = nullptr;
  for (std::size_t i = 0; i < u.plugged.size(); ++i) {
    if (vendor != 0x0403 || product != u.plugged[i].chip->product) continue;
    auto* node = static_cast<ftdi_device_list*>(std::malloc(sizeof(ftdi_device_list)));
    node->next = nullptr;
    node->dev = ftdi_fake::DeviceOf(static_cast<int>(i));
    *tail = node;
    tail = &node->next;
    ++count;
  }
  return count;
}

void ftdi_list_free(ftdi_device_list** devlist) {
  ftdi_device_list* d = *devlist;
  while (d != nullptr) {
    // The link is read before its node is freed. The dev tokens are not freed: they point into the
    // fake's own vector.
    ftdi_device_list* next = d->next;
    std::free(d);
    d = next;
  }
  *devlist = nullptr;
}

int ftdi_usb_get_strings(ftdi_context* ctx, libusb_device* dev, char* manufacturer, int mnf_len,
                         char* description, int desc_len, char* serial, int serial_len) {
  ftdi_fake::Usb& u = U();
  const ftdi_fake::Plugged& p = u.plugged[static_cast<std::size_t>(ftdi_fake::IndexOf(dev))];
  // Refused before any buffer is written. Below, a null buffer is skipped, and snprintf cuts a
  // long text to the given size.
  if (u.settings.refuse == "denied") return Error(ctx, -4, "libusb_open() failed");
  if (manufacturer != nullptr)
    std::snprintf(manufacturer, static_cast<std::size_t>(mnf_len), "FTDI");
  if (description != nullptr) {
    std::snprintf(description, static_cast<std::size_t>(desc_len), "%s", p.chip->description);
  }
  if (serial != nullptr) {
    std::snprintf(serial, static_cast<std::size_t>(serial_len), "%s", p.serial.c_str());
  }
  return 0;
}

int ftdi_usb_open_desc_index(ftdi_context* ctx, int vendor, int product, const char* description,
                             const char* serial, unsigned int index) {
  ftdi_fake::Usb& u = U();
  if (IsOpen(ctx)) ftdi_fake::Fault("ftdi_usb_open_desc_index on an open context");
  for (std::size_t i = 0; i < u.plugged.size(); ++i) {
    const ftdi_fake::Plugged& p = u.plugged[i];
    if (vendor != 0x0403 || product != p.chip->product) continue;
    // Tested before description and serial, because those strings can only be read from a device
    // that opens.
    if (u.settings.refuse == "denied") {
      u.Log("open = EACCES");
      return Error(ctx, -4, "usb_open() failed");
    }
    if (description != nullptr && std::strcmp(description, p.chip->description) != 0) continue;
    if (serial != nullptr && p.serial != serial) continue;
    // The index counts only adapters that passed every test above: with two matches, index 1 drops
    // to 0 on the first and opens the second.
    if (index > 0) {
      --index;
      continue;
    }
    return ftdi_fake::OpenPlugged(ctx, static_cast<int>(i));
  }
  u.Log("open = not found");
  return Error(ctx, -3, "device not found");
}

int ftdi_usb_open_bus_addr(ftdi_context* ctx, uint8_t bus, uint8_t addr) {
  ftdi_fake::Usb& u = U();
  for (std::size_t i = 0; i < u.plugged.size(); ++i) {
    if (u.plugged[i].bus != bus || u.plugged[i].address != addr) continue;
    if (u.settings.refuse == "denied") return Error(ctx, -4, "libusb_open() failed");
    return ftdi_fake::OpenPlugged(ctx, static_cast<int>(i));
  }
  return Error(ctx, -3, "device not found");
}

int ftdi_usb_close(ftdi_context* ctx) {
  ftdi_fake::Usb& u = U();
  // Taken before CloseHandle, after which IsOpen would be false. The context is closed even when
  // the call reports failure, and closing one that is not open gives 0.
  const bool gone = u.gone && IsOpen(ctx);
  // Releasing the channel attaches the serial driver again (libusb's
  // auto-detach); ftdi_free alone closes without releasing.
  if (IsOpen(ctx) && !gone && HandleOf(ctx)->reattach) u.Log("ftdi_sio attached again");
  ftdi_fake::CloseHandle(u, ctx, *HandleOf(ctx));
  return gone ? Error(ctx, -1, "usb_release failed") : 0;
}

int ftdi_usb_reset(ftdi_context* ctx) {
  if (!IsOpen(ctx)) return Error(ctx, -2, "USB device unavailable");
  if (U().gone) return Error(ctx, -1, "FTDI reset failed");
  U().Log("reset");
  return 0;
}

int ftdi_set_bitmode(ftdi_context* ctx, unsigned char bitmask, unsigned char mode) {
  (void)bitmask;
  ftdi_fake::Usb& u = U();
  if (!IsOpen(ctx)) return Error(ctx, -2, "USB device unavailable");
  ftdi_fake::Handle& h = *HandleOf(ctx);
  const char* refused = "unable to configure bitbang mode. Perhaps not a BM/2232C type chip?";
  if (u.gone) return Error(ctx, -1, refused);
  if (mode == BITMODE_MPSSE) {
    // Channels count from 0, so with mpsse_channels = 2 A and B pass and C is refused; with 0 even
    // A is.
    if (h.interface >= u.plugged[static_cast<std::size_t>(h.adapter)].chip->mpsse_channels) {
      u.Log("bitmode MPSSE = refused");
      return Error(ctx, -1, refused);
    }
    h.mpsse = true;
    h.direction[0] = h.direction[1] = 0;  // every pin an input
    u.Log("bitmode MPSSE");
  } else if (mode == BITMODE_RESET) {
    h.mpsse = false;
    u.Log("bitmode reset");
  } else {
    ftdi_fake::Fault("ftdi_set_bitmode mode " + ftdi_fake::Hex2(mode) + " is not modelled");
  }
  ctx->bitbang_enabled = mode == BITMODE_RESET ? 0 : 1;
  return 0;
}

// A half-received command is dropped along with the answers, so the next byte written is taken as
// an opcode. The pins stay as they are.
int ftdi_tcioflush(ftdi_context* ctx) {
  if (!IsOpen(ctx)) return Error(ctx, -3, "USB device unavailable");
  ftdi_fake::Handle& h = *HandleOf(ctx);
  h.pending.clear();
  h.readable.clear();
  h.command.clear();
  return 0;
}

int ftdi_write_data(ftdi_context* ctx, const unsigned char* buf, int size) {
  ftdi_fake::Usb& u = U();
  if (!IsOpen(ctx)) return Error(ctx, -666, "USB device unavailable");
  ftdi_fake::Handle& h = *HandleOf(ctx);
  if (!ftdi_fake::Transfer(u)) return Error(ctx, -1, "usb bulk write failed");
  // Counted once the transfer is accepted, so failed calls do not show in Transfers(). The whole
  // buffer is decoded within this call, hence the full size as the result.
  ++u.traffic.writes;
  u.traffic.bytes_out += static_cast<std::uint64_t>(size);
  if (!h.mpsse) ftdi_fake::Fault("bytes written outside MPSSE mode would go out of the UART");
  ftdi_fake::Decode(u, h, buf, size);
  return size;
}

int ftdi_read_data(ftdi_context* ctx, unsigned char* buf, int size) {
  ftdi_fake::Usb& u = U();
  if (!IsOpen(ctx)) return Error(ctx, -666, "USB device unavailable");
  ftdi_fake::Handle& h = *HandleOf(ctx);
  if (!ftdi_fake::Transfer(u)) return Error(ctx, -1, "usb bulk read failed");
  ++u.traffic.reads;
  // There is no running timer: the latency is looked at when the host reads. Before 16 ms have
  // passed, answers without a 0x87 stay pending and the read may give 0 bytes, yet it still counts
  // as a transfer.
  if (!h.pending.empty() && u.NowMicros() - h.pending_since >= ftdi_fake::kLatencyUs) {
    ftdi_fake::SendPending(h);
  }
  int n = 0;
  // Hands out at most size bytes; the rest waits for the next read.
  while (n < size && !h.readable.empty()) {
    buf[n++] = h.readable.front();
    h.readable.pop_front();
  }
  u.traffic.bytes_in += static_cast<std::uint64_t>(n);
  return n;
}

// Gives the text of the last failure; a successful call does not clear it.
const char* ftdi_get_error_string(ftdi_context* ctx) {
  return ctx->error_str;
}

}  // extern "C"
