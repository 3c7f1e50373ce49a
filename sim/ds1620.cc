// SPDX-License-Identifier: MIT
#include "sim/ds1620.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "sim/ds1620_commands.h"
#include "sim/ds1620_port_rules.h"
#include "sim/eeprom_store.h"

namespace sim {
namespace {

using namespace ds1620_command;

constexpr int kMinCount = -110;  // -55 degrees C
constexpr int kMaxCount = 250;   // +125 degrees C
// Counts of the slope accumulator per degree; a fixed figure for this model.
constexpr int kCountPerDegree = 80;
// After a long pause only this many of the conversions due are worked
// through one by one; older ones could not be read any more anyway.
constexpr std::uint64_t kMaxCatchUpConversions = 1000;

constexpr double kDefaultSensedCelsius = 21.0;

// The model's microsecond clock goes no further than its last microsecond
// (TickLength::Microseconds stops there too): a time past it is that
// microsecond, and so is anything due past it.
constexpr std::uint64_t kLastUs = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t LaterUs(std::uint64_t t_us, std::uint64_t us) {
  return t_us > kLastUs - us ? kLastUs : t_us + us;
}

int SignExtend9(int code) {
  return (code & 0x100) ? (code & 0x1FF) - 0x200 : (code & 0x1FF);
}

const char* CommandName(std::uint8_t command) {
  switch (command) {
    case kWriteTh:
      return "write TH (0x01)";
    case kWriteTl:
      return "write TL (0x02)";
    case kWriteConfig:
      return "write configuration (0x0C)";
    default:
      return "command";
  }
}

}  // namespace

Ds1620::Ds1620(EepromStore& eeprom, ViolationLog* log)
    : eeprom_(eeprom),
      log_(log),
      port_timing_(log),
      rules_("ds1620", log, kDs1620PortTiming, kDs1620PortRules) {
  sensor_ = [](std::uint64_t) { return kDefaultSensedCelsius; };
  // Power-up: the registers kept in EEPROM come back; the flags do not.
  const EepromContents kept = eeprom_.Load(Nonvolatile());
  s_.th = kept.th;
  s_.tl = kept.tl;
  s_.cpu = (kept.config_bits & kDs1620Cpu) != 0;
  s_.one_shot = (kept.config_bits & kDs1620OneShot) != 0;
}

void Ds1620::SetTickLength(const TickLength& tick) {
  port_timing_.SetTickLength(tick);
  rules_.SetTickLength(tick);
}

namespace {}  // namespace

void Ds1620::Log(std::uint64_t t_us, std::string what) {
  RecordViolation(log_, t_us, "ds1620", std::move(what));
}

EepromContents Ds1620::Nonvolatile() const {
  EepromContents c;
  c.th = s_.th;
  c.tl = s_.tl;
  c.config_bits =
      static_cast<std::uint8_t>((s_.cpu ? kDs1620Cpu : 0) | (s_.one_shot ? kDs1620OneShot : 0));
  return c;
}

void Ds1620::SetSensedCelsius(double celsius) {
  sensor_ = [celsius](std::uint64_t) { return celsius; };
}

void Ds1620::SetSensor(Sensor sensor) {
  sensor_ = std::move(sensor);
}

void Ds1620::OnPins(bool rst, bool clk, bool dq_from_pc, std::uint64_t t_us) {
  OnPinsTicks(rst, clk, dq_from_pc, rules_.tick().FromMicroseconds(t_us));
}

std::vector<Ds1620::Undecided> Ds1620::TakeUndecided() {
  std::vector<Undecided> out;
  for (auto& rule : port_timing_.TakeUndecided()) {
    out.push_back({std::move(rule), "finer than the capture resolves"});
  }
  for (auto& rule : rules_.TakeUndecided()) {
    out.push_back({std::move(rule), "finer than the capture resolves"});
  }
  for (auto& rule : undecided_) out.push_back(std::move(rule));
  undecided_.clear();
  return out;
}

void Ds1620::OnPinsTicks(bool rst, bool clk, bool dq_from_pc, Ticks t) {
  // The bit on DQ is the PC's but while the chip sends.
  port_timing_.OnPins(rst, clk, dq_from_pc, !(rst_ && phase_ == Phase::kRead), t);
  if (t < now_) {
    // A clock that went back: the finer times start again (AdvanceTo
    // forgets the rest).
    result_pending_ = false;
    eeprom_ticks_known_ = false;
  }
  now_ = t;
  std::uint64_t t_us = rules_.tick().Microseconds(t);
  AdvanceTo(t_us);
  t_us = now_us_;
  if (!seen_pins_) {
    // The levels the board starts with have been there since power-on.
    seen_pins_ = true;
    rst_ = rst;
    clk_ = clk;
    dq_from_pc_ = dq_from_pc;
    // A transaction open before the first pins began unseen: it is let be.
    if (rst) phase_ = Phase::kIgnore;
    return;
  }
  const bool rst_rises = rst && !rst_;
  const bool rst_falls = !rst && rst_;
  const bool clk_changed = clk != clk_;
  dq_from_pc_ = dq_from_pc;

  if (rst_rises) BeginTransaction(t_us);
  if (clk_changed) {
    clk_ = clk;
    if (rst_rises || rst_falls) {
      // A CLK edge at the very time /RST changes: the chip takes no bit
      // (the port's timing logs it under tCC or tCCH).
    } else if (!rst && !rst_) {
      Log(t_us, std::string("CLK ") + (clk ? "rose" : "fell") +
                    " while /RST is low (outside a transaction)");
      // With CPU clear the pin is CLK/CONV: a low pulse outside a
      // transaction starts a conversion by itself.
      if (!clk && !s_.cpu) StartConversion(t_us);
    } else if (clk) {
      OnClockRise(dq_from_pc && !PullsDqLow(), t_us);
    } else {
      OnClockFall(t_us);
    }
  }
  rst_ = rst;
  if (rst_falls) EndTransaction(t_us);

  const bool contention = driving_ && drive_high_ && !dq_from_pc;
  if (contention && !contention_) {
    Log(t_us, "DQ driven low by the PC while the DS1620 drives it high");
  }
  contention_ = contention;
}

bool Ds1620::PullsDqLow() const {
  return driving_ && !drive_high_;
}

void Ds1620::BeginTransaction(std::uint64_t t_us) {
  ++s_.transactions;
  rst_rose_us_ = t_us;
  rst_rose_ = now_;
  phase_ = Phase::kCommand;
  bits_ = 0;
  command_ = 0;
  data_in_ = 0;
  driving_ = false;
}

void Ds1620::EndTransaction(std::uint64_t t_us) {
  // /RST low ends the transaction and releases DQ.
  driving_ = false;
  if (phase_ == Phase::kCommand) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "transaction ended after %d of 8 command bits", bits_);
    Log(t_us, buf);
  } else if (phase_ == Phase::kWrite) {
    if (bits_ < bits_needed_) {
      char buf[128];
      std::snprintf(buf, sizeof buf, "%s cut short after %d of %d data bits; nothing written",
                    CommandName(command_), bits_, bits_needed_);
      Log(t_us, buf);
    } else {
      FinishWrite(t_us);
    }
  }
  phase_ = Phase::kIgnore;
}

// The DS1620 samples DQ on the rising edge of CLK.
void Ds1620::OnClockRise(bool dq, std::uint64_t t_us) {
  if (phase_ == Phase::kCommand) {
    if (dq) command_ = static_cast<std::uint8_t>(command_ | (1u << bits_));
    if (++bits_ == 8) Decode(t_us);
  } else if (phase_ == Phase::kWrite) {
    if (bits_ < bits_needed_) {
      if (dq) data_in_ |= 1 << bits_;
      ++bits_;
    }
  }
}

// When it sends, the DS1620 drives DQ after the falling edge of CLK and keeps
// the bit there until the next falling edge; after the last bit it lets go.
void Ds1620::OnClockFall(std::uint64_t) {
  if (phase_ != Phase::kRead) return;
  if (bits_ < out_bits_) {
    driving_ = true;
    drive_high_ = ((out_value_ >> bits_) & 1) != 0;
    ++bits_;
  } else {
    driving_ = false;
  }
}

void Ds1620::Decode(std::uint64_t t_us) {
  bits_ = 0;
  auto read = [this](int value, int nbits) {
    phase_ = Phase::kRead;
    out_value_ = value;
    out_bits_ = nbits;
  };
  auto write = [this, t_us](int nbits) {
    phase_ = Phase::kWrite;
    bits_needed_ = nbits;
    data_in_ = 0;
    // tWR, measured to the tick from the /RST fall that began the last
    // write to the /RST rise of this one (in whole microseconds after a
    // clock that went back).
    if (!s_.eeprom_written) return;
    if (eeprom_ticks_known_) {
      if (rules_.JudgeQuietly(kPortTwr, eeprom_started_, rst_rose_) == Verdict::kBroken) {
        rules_.Breach(kPortTwr, rst_rose_ - eeprom_started_, rules_.tick().fs(), t_us);
      }
    } else if (rst_rose_us_ - s_.eeprom_started_us < kDs1620EepromWriteUs) {
      rules_.Breach(kPortTwr, rst_rose_us_ - s_.eeprom_started_us, kFsPerUs, t_us);
    }
  };
  switch (command_) {
    case kReadTemperature:
      CheckConversionDone(t_us);
      read(s_.temperature & 0x1FF, 9);
      break;
    case kReadTh:
      read(s_.th & 0x1FF, 9);
      break;
    case kReadTl:
      read(s_.tl & 0x1FF, 9);
      break;
    case kReadConfig:
      read(config(), 8);
      break;
    case kReadCounter:
      read(s_.count_remain & 0x1FF, 9);
      break;
    case kReadSlope:
      read(s_.count_per_c & 0x1FF, 9);
      break;
    case kWriteTh:
    case kWriteTl:
      write(9);
      break;
    case kWriteConfig:
      write(8);
      break;
    case kStartConvert:
      phase_ = Phase::kIgnore;
      s_.stop_requested = false;
      StartConversion(t_us);
      break;
    case kStopConvert:
      phase_ = Phase::kIgnore;
      // The conversion under way still finishes.
      if (s_.converting) s_.stop_requested = true;
      break;
    default: {
      phase_ = Phase::kIgnore;
      char buf[64];
      std::snprintf(buf, sizeof buf, "unknown command 0x%02X", command_);
      Log(t_us, buf);
    }
  }
}

// A write acts when /RST falls: TH, TL or the configuration, then the EEPROM
// write of the nonvolatile part.
void Ds1620::FinishWrite(std::uint64_t t_us) {
  unsigned written = kEepromConfig;
  if (command_ == kWriteTh) {
    s_.th = SignExtend9(data_in_);
    written = kEepromTh;
  } else if (command_ == kWriteTl) {
    s_.tl = SignExtend9(data_in_);
    written = kEepromTl;
  } else {
    // THF and TLF can only be cleared; DONE and NVB are read-only.
    if (!(data_in_ & kDs1620Thf)) s_.thf = false;
    if (!(data_in_ & kDs1620Tlf)) s_.tlf = false;
    s_.cpu = (data_in_ & kDs1620Cpu) != 0;
    s_.one_shot = (data_in_ & kDs1620OneShot) != 0;
  }
  StartEepromWrite(t_us, written);
}

void Ds1620::StartEepromWrite(std::uint64_t t_us, unsigned written) {
  s_.eeprom_written = true;
  s_.eeprom_started_us = t_us;
  eeprom_started_ = now_;
  eeprom_ticks_known_ = true;
  ++s_.eeprom_writes;
  eeprom_.Save(Nonvolatile(), written);
}

// The temperature register holds the last finished conversion: a read
// before the first one after a start gives an old or no temperature.
void Ds1620::CheckConversionDone(std::uint64_t t_us) {
  // tTC, judged to the tick: the model's conversions run on whole
  // microseconds, which may end one a fraction of a microsecond early (and
  // in whole microseconds after a clock that went back).
  if (result_pending_) {
    const Verdict v = rules_.JudgeQuietly(kPortTtc, conversion_started_, now_);
    if (v == Verdict::kHeld) result_pending_ = false;
    if (v == Verdict::kBroken) {
      rules_.Breach(kPortTtc, now_ - conversion_started_, rules_.tick().fs(), t_us);
    }
    if (v != Verdict::kHeld) return;
  }
  if (awaiting_result_) {
    rules_.Breach(kPortTtc, t_us - conversion_started_us_, kFsPerUs, t_us);
  } else if (!started_conversion_ && s_.conversions == 0) {
    if (!history_unknown_) {
      Log(t_us, "temperature read with no conversion started");
    } else if (!unstarted_read_noted_) {
      unstarted_read_noted_ = true;
      undecided_.push_back({"temperature read after a finished conversion (tTC)",
                            "no conversion started in the capture before the read; one may "
                            "have been started before it began"});
    }
  }
}

void Ds1620::StartConversion(std::uint64_t t_us) {
  if (s_.converting) return;
  started_conversion_ = true;
  awaiting_result_ = true;
  conversion_started_us_ = t_us;
  const TickLength& tick = rules_.tick();
  conversion_started_ = tick.Microseconds(now_) == t_us ? now_ : tick.FromMicroseconds(t_us);
  result_pending_ = true;
  s_.converting = true;
  s_.done = false;
  s_.conversion_end_us = LaterUs(t_us, kDs1620ConversionUs);
}

void Ds1620::FinishConversion(std::uint64_t t_us) {
  const double celsius = sensor_(t_us);
  if (std::isfinite(celsius)) {
    const double clamped = std::clamp(celsius, -56.0, 126.0);
    const int count =
        std::clamp(static_cast<int>(std::lround(clamped * 2.0)), kMinCount, kMaxCount);
    s_.temperature = count;
    // The slope accumulator behind the result: TEMP = TEMP_READ - 0.25 +
    // (COUNT_PER_C - COUNT_REMAIN) / COUNT_PER_C, TEMP_READ without its 0.5 bit.
    const int whole = count >> 1;
    s_.count_per_c = kCountPerDegree;
    s_.count_remain =
        std::clamp(static_cast<int>(std::lround(kCountPerDegree * (whole + 0.75 - clamped))), 0,
                   kCountPerDegree);
  }
  ++s_.conversions;
  awaiting_result_ = false;
  const int t = s_.temperature;
  if (t >= s_.th) s_.thf = true;
  if (t <= s_.tl) s_.tlf = true;
  s_.thigh = t >= s_.th;
  s_.tlow = t <= s_.tl;
  // TCOM: high from reaching TH until falling to TL.
  if (t >= s_.th) {
    s_.tcom = true;
  } else if (t <= s_.tl) {
    s_.tcom = false;
  }
  if (s_.one_shot || s_.stop_requested) {
    s_.converting = false;
    s_.stop_requested = false;
    s_.done = true;
  } else {
    s_.conversion_end_us = LaterUs(s_.conversion_end_us, kDs1620ConversionUs);
  }
}

void Ds1620::AdvanceFurther(std::uint64_t t_us) {
  if (t_us < now_us_) {
    // A clock that went back (a test restarting the virtual clock under a
    // chip that lives on) leaves an unknown gap, taken as a long one: the
    // EEPROM write is over; a conversion under way keeps what it had left.
    s_.eeprom_written = false;
    rst_rose_us_ = t_us;
    if (s_.converting) {
      s_.conversion_end_us =
          LaterUs(t_us, s_.conversion_end_us > now_us_ ? s_.conversion_end_us - now_us_ : 0);
    }
  }
  now_us_ = t_us;
  if (!s_.converting || t_us < s_.conversion_end_us) return;
  const std::uint64_t due = (t_us - s_.conversion_end_us) / kDs1620ConversionUs + 1;
  if (due > kMaxCatchUpConversions && !s_.one_shot && !s_.stop_requested) {
    s_.conversion_end_us += (due - kMaxCatchUpConversions) * kDs1620ConversionUs;
  }
  // The catch-up leaves the last of the due ends at most t_us. At the
  // clock's last microsecond the next end cannot be later: one conversion
  // finishes there per call (every time past it reads as that microsecond).
  while (s_.converting && s_.conversion_end_us <= t_us) {
    const std::uint64_t end = s_.conversion_end_us;
    FinishConversion(end);
    if (s_.conversion_end_us == end) break;
  }
}

std::uint8_t Ds1620::config() const {
  const bool nvb = s_.eeprom_written && now_us_ - s_.eeprom_started_us < kDs1620EepromWriteUs;
  return static_cast<std::uint8_t>((s_.done ? kDs1620Done : 0) | (s_.thf ? kDs1620Thf : 0) |
                                   (s_.tlf ? kDs1620Tlf : 0) | (nvb ? kDs1620Nvb : 0) | 0x08 |
                                   (s_.cpu ? kDs1620Cpu : 0) | (s_.one_shot ? kDs1620OneShot : 0));
}

}  // namespace sim
