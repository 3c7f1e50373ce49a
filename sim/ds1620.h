// SPDX-License-Identifier: MIT
// DS1620 digital thermometer and thermostat, driven by pin levels.
//
// Three-wire port: /RST high opens a transaction, eight command bits follow
// least significant first, then a data phase of nine bits (eight for the
// configuration). The chip samples DQ on the rising edge of CLK and drives it
// after the falling edge when it sends. Conversions take 750 ms; TH, TL and
// the CPU and 1SHOT bits live in EEPROM, which takes 10 ms per write.
//
// The model keeps time from the pin calls; queries answer for the last time
// it was given (AdvanceTo brings it forward without a pin change).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/datasheet_timing.h"
#include "sim/eeprom_store.h"
#include "sim/three_wire_timing.h"
#include "sim/timing_rules.h"
#include "sim/violation.h"

namespace sim {

// Configuration/status register bits: DONE THF TLF NVB 1 0 CPU 1SHOT.
constexpr std::uint8_t kDs1620Done = 0x80;
constexpr std::uint8_t kDs1620Thf = 0x40;
constexpr std::uint8_t kDs1620Tlf = 0x20;
constexpr std::uint8_t kDs1620Nvb = 0x10;
constexpr std::uint8_t kDs1620Cpu = 0x02;
constexpr std::uint8_t kDs1620OneShot = 0x01;

// What the chip ships with: TH 25.0 degrees C, TL 20.0 degrees C, CPU and
// 1SHOT clear.
constexpr int kDs1620FactoryTh = 50;
constexpr int kDs1620FactoryTl = 40;

constexpr std::uint64_t kDs1620ConversionUs = ds1620_timing::kTtc / kFsPerUs;
constexpr std::uint64_t kDs1620EepromWriteUs = ds1620_timing::kTwr / kFsPerUs;

// What the chip holds, for snapshots and tests.
struct Ds1620State {
  int temperature = 0;  // register, half-degree count; 0 until the first conversion
  int th = kDs1620FactoryTh;
  int tl = kDs1620FactoryTl;
  bool done = true;
  bool thf = false;
  bool tlf = false;
  bool cpu = false;
  bool one_shot = false;
  bool converting = false;
  bool stop_requested = false;
  std::uint64_t conversion_end_us = 0;
  int count_remain = 0;  // the counters behind the half-degree result (0xA0, 0xA9)
  int count_per_c = 0;
  bool thigh = false;
  bool tlow = false;
  bool tcom = false;
  bool eeprom_written = false;
  std::uint64_t eeprom_started_us = 0;  // start of the last EEPROM write
  std::uint64_t transactions = 0;
  std::uint64_t conversions = 0;
  std::uint64_t eeprom_writes = 0;
};

class Ds1620 {
 public:
  // The sensed temperature in degrees Celsius as a function of the time.
  using Sensor = std::function<double(std::uint64_t t_us)>;

  // eeprom: where TH, TL and the nonvolatile configuration bits are kept
  // between power-ups; loaded here, saved at every EEPROM write. Not owned;
  // it outlives the chip.
  Ds1620(EepromStore& eeprom, ViolationLog* log);

  // The levels of /RST, CLK and the PC's drive of DQ at time t_us; call on
  // every change.
  void OnPins(bool rst, bool clk, bool dq_from_pc, std::uint64_t t_us);
  // The same at tick t, for captures finer than 1 us: the port's
  // nanosecond minimums are judged on it.
  void OnPinsTicks(bool rst, bool clk, bool dq_from_pc, Ticks t);
  // Times are counted in ticks of this length (the simulator's picosecond
  // unless told); set before the first pins.
  void SetTickLength(const TickLength& tick);
  // Edge times are known to within `period` ticks (a capture's sample
  // period).
  void SetSamplePeriod(Ticks period) {
    port_timing_.SetSamplePeriod(period);
    rules_.SetSamplePeriod(period);
  }
  // What happened before the first pins is unknown (a capture that began
  // while a program ran): a temperature read with no conversion started
  // before it is then undecided rather than broken.
  void SetHistoryUnknown() { history_unknown_ = true; }
  // The rules left undecided since the last call, each named once: what
  // the rule asks and why it could not be told.
  struct Undecided {
    std::string rule;
    std::string why;
  };
  std::vector<Undecided> TakeUndecided();
  bool HasUndecided() const {
    return port_timing_.HasUndecided() || rules_.HasUndecided() || !undecided_.empty();
  }
  // True while the chip pulls DQ low (it is sending a 0).
  bool PullsDqLow() const;

  // A sensor that senses `celsius` from now on, whatever the time: SetSensor
  // with a constant (quantised to half degrees and limited to -55..125 as
  // the chip does at its next conversion).
  void SetSensedCelsius(double celsius);

  // The configuration register as the chip reads it out: DONE THF TLF NVB
  // 1 0 CPU 1SHOT (NVB while an EEPROM write is under way).
  std::uint8_t config() const;

  // What the chip senses, as a function of the time (the drift, a number, a
  // file read again: whatever whoever built the chip gives).
  void SetSensor(Sensor sensor);
  // Finishes the conversions and the EEPROM write due by t_us. Inline for
  // the common case, a later time with no conversion due.
  void AdvanceTo(std::uint64_t t_us) {
    if (t_us >= now_us_ && (!s_.converting || t_us < s_.conversion_end_us)) {
      now_us_ = t_us;
      return;
    }
    AdvanceFurther(t_us);
  }
  // The registers (temperature, TH and TL as half-degree counts), the
  // thermostat outputs and the counts, for snapshots, the panel and tests.
  const Ds1620State& state() const { return s_; }

 private:
  enum class Phase { kCommand, kRead, kWrite, kIgnore };

  void AdvanceFurther(std::uint64_t t_us);
  void BeginTransaction(std::uint64_t t_us);
  void EndTransaction(std::uint64_t t_us);
  void OnClockRise(bool dq, std::uint64_t t_us);
  void OnClockFall(std::uint64_t t_us);
  void Decode(std::uint64_t t_us);
  void FinishWrite(std::uint64_t t_us);
  void StartConversion(std::uint64_t t_us);
  void CheckConversionDone(std::uint64_t t_us);
  void FinishConversion(std::uint64_t t_us);
  void StartEepromWrite(std::uint64_t t_us, unsigned written);
  void Log(std::uint64_t t_us, std::string what);
  EepromContents Nonvolatile() const;

  EepromStore& eeprom_;
  ViolationLog* log_;
  ThreeWireTiming port_timing_;
  bool history_unknown_ = false;
  bool started_conversion_ = false;  // a conversion has been started
  bool awaiting_result_ = false;     // started, and none finished since
  std::uint64_t conversion_started_us_ = 0;
  // The same instants to the tick, for the pin calls that give them: the
  // start of the conversion awaited, the last EEPROM write's start and the
  // open transaction's /RST rise.
  // The conversion and EEPROM write times, judged by their rows of the
  // port's table (sim/ds1620_port_rules.h).
  RuleChecker rules_;
  Ticks now_ = 0;
  Ticks conversion_started_ = 0;
  bool result_pending_ = false;  // no 750 ms yet since that start
  Ticks eeprom_started_ = 0;
  bool eeprom_ticks_known_ = false;
  Ticks rst_rose_ = 0;
  bool unstarted_read_noted_ = false;
  std::vector<Undecided> undecided_;
  Sensor sensor_;
  Ds1620State s_;
  std::uint64_t now_us_ = 0;

  // Pins as last seen.
  bool seen_pins_ = false;
  bool rst_ = false;
  bool clk_ = true;
  bool dq_from_pc_ = false;

  // The open transaction.
  Phase phase_ = Phase::kCommand;
  std::uint64_t rst_rose_us_ = 0;
  int bits_ = 0;  // bits of the current phase so far
  std::uint8_t command_ = 0;
  int data_in_ = 0;
  int bits_needed_ = 0;  // write phase: bits the command takes
  int out_value_ = 0;    // read phase: the value sent
  int out_bits_ = 0;
  bool driving_ = false;
  bool drive_high_ = false;
  bool contention_ = false;
};

}  // namespace sim
