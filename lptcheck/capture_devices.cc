// SPDX-License-Identifier: MIT
#include "lptcheck/capture_devices.h"

#include "lptcheck/wire_names.h"
#include "sim/ds1620_commands.h"
#include "sim/ds1620_port_rules.h"

namespace lptcheck {
namespace {

using sim::Ticks;

constexpr bool On(std::uint16_t levels, int wire) {
  return (levels & Bit(wire)) != 0;
}

constexpr std::uint8_t DataOf(std::uint16_t levels) {
  return static_cast<std::uint8_t>(levels >> kFirstDataWire);
}

}  // namespace

CaptureDevices::CaptureDevices(const VcdHeader& header, const DeviceSettings& settings,
                               Listener* listener)
    : header_(header),
      settings_(settings),
      lcd_(settings.columns, &log_),
      ds_(eeprom_, &log_),
      listener_(listener),
      lcd_rules_("lcd", &log_, nullptr, 0),
      ds_rules_("ds1620", &log_, sim::kDs1620PortTiming, sim::kDs1620PortRules),
      tick_(settings.tick_fs),
      period_(settings.sample_period) {
  const auto bus_rules = sim::Hd44780BusRulesFor(*settings.lcd_timing);
  lcd_rules_.SetRules(bus_rules.data(), bus_rules.size());
  for (sim::RuleChecker* rules : {&lcd_rules_, &ds_rules_}) {
    rules->SetTickLength(tick_);
    rules->SetSamplePeriod(period_);
  }
  lcd_.SetTickLength(tick_);
  ds_.SetTickLength(tick_);
  lcd_.SetSamplePeriod(period_);
  lcd_.SetWriteTiming(*settings.lcd_timing);
  if (settings.bus_bits == 4) lcd_.SetEightBit(false);
  ds_.SetSamplePeriod(period_);
  ds_.SetHistoryUnknown();  // the capture may begin while a program runs
  if (header.wires.lcd) lcd_wires_ = header.found & (kCaptureKinds[0].needs | Bit(kRw));
  if (header.wires.ds1620) ds_wires_ = kCaptureKinds[2].needs;
  // A pulse shorter than the sample period can fall between two samples.
  if (header.wires.lcd && period_ > tick_.Floor(settings.lcd_timing->pw_eh)) {
    undecided_.push_back({"every E pulse seen (E high at least " +
                              sim::FormatDuration(settings.lcd_timing->pw_eh, 1) + ")",
                          "sampled every " + sim::FormatDuration(period_, tick_.fs()) +
                              ": shorter pulses may have been missed"});
  }
  if (header.wires.ds1620 && period_ > tick_.Floor(sim::ds1620_timing::kTch)) {
    undecided_.push_back({"every CLK pulse seen (CLK high and low at least " +
                              sim::FormatDuration(sim::ds1620_timing::kTch, 1) + ")",
                          "sampled every " + sim::FormatDuration(period_, tick_.fs()) +
                              ": shorter pulses may have been missed"});
  }
}

void CaptureDevices::Start(std::uint16_t known) {
  constexpr std::uint16_t kDs1620Wires = Bit(kDq) | Bit(kClk) | Bit(kRst);
  constexpr std::uint16_t kLcdWires = Bit(kE) | Bit(kRs) | Bit(kRw) | kDataLowHalf | kDataHighHalf;
  constexpr std::uint16_t kSharedWires = Bit(kE) | Bit(kRst);
  const bool shared = header_.rs_is_dq && ds_wires_ != 0 && lcd_wires_ != 0;
  if (!ds_started_ && ds_wires_ != 0) ds_started_ = (known & ds_wires_) == ds_wires_;
  if (!lcd_started_ && lcd_wires_ != 0) lcd_started_ = (known & lcd_wires_) == lcd_wires_;
  if (!shared_started_ && shared) shared_started_ = (known & kSharedWires) == kSharedWires;
  ds_feed_ = ds_started_ ? kDs1620Wires : 0;
  lcd_feed_ = lcd_started_ ? kLcdWires : 0;
  shared_feed_ = shared_started_ ? Bit(kE) : 0;
  starting_ = (ds_wires_ != 0 && !ds_started_) || (lcd_wires_ != 0 && !lcd_started_) ||
              (shared && !shared_started_);
}

void CaptureDevices::OnLcdLevels(std::uint16_t levels, Ticks t) {
  const bool e = On(levels, kE);
  const bool rs = On(levels, kRs);
  const std::uint8_t data = DataOf(levels);
  if (!lcd_fed_before_) {
    // The levels the LCD starts with have been there since power-on; E
    // high with R/W high is a read under way.
    lcd_fed_before_ = true;
    read_cycle_ = e && On(levels, kRw);
    e_ = e;
    data_ = data;
    lcd_.OnPinsTicks(e, rs, data, t, read_cycle_);
    return;
  }
  const bool e_rises = e && !e_;
  const bool e_falls = !e && e_;
  if (data != data_) {
    if (read_ended_) {
      read_ended_ = false;
      JudgeReadHold(t);
    }
    if (read_cycle_ && e_ && e) {
      data_changed_in_read_ = true;
      data_changed_ = t;
    }
  }
  if (e_rises) {
    // R/W is taken when E rises: high makes the pulse a read.
    read_cycle_ = On(levels, kRw);
    e_rose_ = t;
    e_rose_seen_ = true;
    // The bus changing in the rise's own sample has the data valid no
    // later than that sample: judged, not taken as there before the rise.
    data_changed_in_read_ = data != data_;
    data_changed_ = t;
    read_ended_ = false;
  }
  if (e_falls && read_cycle_) {
    // The data on the bus when E falls is what the host read; the last
    // change while E was high is when the controller had it valid.
    if (data_changed_in_read_ && e_rose_seen_) {
      lcd_rules_.Judge(sim::kBusTddr, e_rose_, data_changed_);
    }
    read_ended_ = true;
    read_fell_ = t;
    // A change in the same word as the fall is no hold at all; what the
    // host read is what the bus held while E was high.
    if (data != data_) {
      JudgeReadHold(t);
      read_ended_ = false;
    }
    OnRead(rs, data_, t);
  }
  // A read's E pulse is judged as a write's is (PWEH, tcycE, tAS, tAH),
  // but the model takes nothing from it: it writes and executes nothing.
  const std::uint64_t transfers = lcd_.transfers();
  lcd_.OnPinsTicks(e, rs, data, t, read_cycle_);
  if (lcd_.transfers() != transfers) listener_->OnLcdTransfer(lcd_.last_transfer(), t);
  if (e_falls) read_cycle_ = false;
  e_ = e;
  data_ = data;
}

// The controller holds the data it drove for tDHR after E falls.
void CaptureDevices::JudgeReadHold(Ticks t) {
  lcd_rules_.Judge(sim::kBusTdhr, read_fell_, t);
}

// In 4-bit mode a read is two E pulses, the high half first, as a write is.
void CaptureDevices::OnRead(bool rs, std::uint8_t data, Ticks t) {
  LcdRead read{rs, data};
  if (!lcd_.state().eight_bit) {
    const std::uint8_t nibble = static_cast<std::uint8_t>(data >> 4);
    if (read_high_nibble_next_) {
      read_high_nibble_ = nibble;
      read_high_nibble_next_ = false;
      return;
    }
    read_high_nibble_next_ = true;
    read.byte = static_cast<std::uint8_t>((read_high_nibble_ << 4) | nibble);
  }
  // DB7 of a busy flag read: 0 once the controller takes instructions.
  if (!rs && !(read.byte & 0x80)) lcd_.BusyFlagReadClear();
  listener_->OnLcdRead(read, t);
}

// While the chip sends, its bit must be on DQ within tCDD of the CLK fall;
// a capture shows it where the bit differs from the one before.
void CaptureDevices::CheckChipBitTiming(bool dq, bool clk, bool rst, Ticks t) {
  if (!awaiting_chip_bit_) return;
  if (clk || !rst) {
    awaiting_chip_bit_ = false;
    return;
  }
  if (dq == dq_) return;
  awaiting_chip_bit_ = false;
  ds_rules_.Judge(sim::kPortTcdd, chip_clk_fell_, t);
}

void CaptureDevices::OnDs1620Levels(std::uint16_t levels, Ticks t) {
  const bool dq = On(levels, kDq);
  const bool clk = On(levels, kClk);
  const bool rst = On(levels, kRst);
  const bool seen = ds_seen_;
  const bool in_transaction = seen && open_seen_ && rst_ && rst;
  if (seen && in_transaction && chip_sends_) CheckChipBitTiming(dq, clk, rst, t);
  if (in_transaction && chip_sends_ && !clk && clk_) {
    awaiting_chip_bit_ = true;
    chip_clk_fell_ = t;
    // A sampled capture that shows DQ change in the very sample CLK fell
    // in cannot tell which came first.
    if (dq != dq_ && period_ != 0) {
      awaiting_chip_bit_ = false;
      ds_rules_.Undecided(sim::kPortTcdd);
    }
  }
  // The DS1620 samples DQ on the rising edge of CLK; when it sends, its bit
  // is on the line by then too.
  if (in_transaction && clk && !clk_) {
    if (open_.command_bits < 8) {
      if (dq) open_.command = static_cast<std::uint8_t>(open_.command | (1u << open_.command_bits));
      if (++open_.command_bits == 8) {
        chip_sends_ = sim::DescribeDs1620Command(open_.command).chip_sends;
        if (chip_sends_ && !contention_noted_) {
          contention_noted_ = true;
          undecided_.push_back(
              {"DQ left to the DS1620 while it sends", "one wire does not show who drives it"});
        }
      }
    } else if (open_.data_bits < 32) {
      if (dq) open_.data |= 1u << open_.data_bits;
      ++open_.data_bits;
    }
  }
  ds_.OnPinsTicks(rst, clk, chip_sends_ || dq, t);
  if (seen && rst && !rst_) {
    open_seen_ = true;
    open_ = WireTransaction{};
    open_.began = t;
    chip_sends_ = false;
  } else if (seen && !rst && rst_) {
    // One open since before the capture began is no transaction seen.
    if (open_seen_) listener_->OnTransaction(open_, t);
    open_seen_ = false;
    open_ = WireTransaction{};
    chip_sends_ = false;
  }
  dq_ = dq;
  clk_ = clk;
  rst_ = rst;
  ds_seen_ = true;
}

void CaptureDevices::NoteDevicesNotSeen() {
  if (!header_.wires.lcd) {
    undecided_.push_back({"the HD44780's rules and what it was given",
                          "the capture has no E, RS and D0-D7 or D4-D7"});
  } else if (!lcd_started_) {
    undecided_.push_back({"the HD44780's rules and what it was given",
                          std::string(header_.rs_is_dq ? "E, RS_DQ" : "E, RS") +
                              (header_.wires.has_rw ? ", RW" : "") +
                              (header_.wires.four_bit_wiring ? " and D4-D7" : " and D0-D7") +
                              " never all had a level in the capture"});
  }
  if (!header_.wires.ds1620) {
    undecided_.push_back(
        {"the DS1620's rules and its transactions", "the capture has no DQ, CLK and RST"});
  } else if (!ds_started_) {
    undecided_.push_back({"the DS1620's rules and its transactions",
                          std::string(header_.rs_is_dq ? "RS_DQ" : "DQ") +
                              ", RST and CLK never all had a level in the capture"});
  }
}

sim::ViolationLog CaptureDevices::TakeViolations() {
  sim::ViolationLog out;
  out.swap(log_);
  return out;
}

std::vector<CaptureDevices::Undecided> CaptureDevices::TakeUndecided() {
  std::vector<Undecided> out;
  for (auto& rule : lcd_.TakeUndecided()) {
    out.push_back({std::move(rule), "finer than the capture resolves"});
  }
  for (auto& rule : ds_.TakeUndecided()) out.push_back({std::move(rule.rule), std::move(rule.why)});
  for (auto& rule : lcd_rules_.TakeUndecided()) {
    out.push_back({std::move(rule), "finer than the capture resolves"});
  }
  for (auto& rule : ds_rules_.TakeUndecided()) {
    out.push_back({std::move(rule), "finer than the capture resolves"});
  }
  for (auto& rule : undecided_) out.push_back(std::move(rule));
  undecided_.clear();
  return out;
}

}  // namespace lptcheck
