// SPDX-License-Identifier: MIT
#include "thermopanel/one_shot_mode.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "console/console_output.h"
#include "host/program_name.h"
#include "port/lpt.h"
#include "thermopanel/reading.h"
#include "thermopanel/setpoint_entry.h"

namespace {

// Carries out a run without the menu: the trip points are checked, then written, and one reading
// is printed if asked for. RunOneShot collects the accepted counts first, selects the port next
// and only then talks to the DS1620. SetpointsInRange makes the same check and leaves the port
// alone.
struct Write {
  Setpoint which;
  std::int16_t count;
};

// The count of a trip point to write, or a line on standard error when the
// menu would refuse it with "Error: Out of Range".
std::optional<std::int16_t> Accepted(const SetpointOption& option, DisplayScale scale) {
  // Counts are half degrees: 30 on the Celsius scale is count 60.
  const std::optional<std::int16_t> count = SetpointCount(option.value, scale);
  if (!count) {
    std::fprintf(stderr, "%s: %s: Error: Out of Range (%s)\n", host::ProgramName(),
                 option.text.c_str(),
                 scale == kFahrenheit ? "-67.0 to 257.0 F" : "-55.0 to 125.0 C");
  }
  return count;
}

}  // namespace

bool SetpointsInRange(const ThermopanelRequest& request) {
  for (const auto* option : {&request.set_th, &request.set_tl}) {
    if (*option && !Accepted(**option, request.scale)) return false;
  }
  return true;
}

int RunOneShot(const ThermopanelRequest& request, char* program_name) {
  // Both values are checked before anything is written: a refusal leaves
  // the chip as it was.
  Write writes[2];
  int count = 0;
  for (const auto& [option, which] :
       {std::pair{&request.set_th, Setpoint::kHigh}, std::pair{&request.set_tl, Setpoint::kLow}}) {
    if (!*option) continue;
    const std::optional<std::int16_t> accepted = Accepted(**option, request.scale);
    // With --set-th=30 --set-tl=200, TH is already in writes when TL is refused, but the port has
    // not been selected and nothing is sent.
    if (!accepted) return 1;
    writes[count++] = Write{which, *accepted};
  }

  entry::SelectPortOf(request.line, program_name);
  for (int i = 0; i < count; ++i) WriteSetpoint(writes[i].which, writes[i].count);
  if (!request.read) return 0;

  const Reading reading = TakeReading();
  // Status 1 from here does not mean that nothing was sent: with --read beside --set-th or
  // --set-tl, WriteSetpoint has already run.
  if (!ChipAnswered(reading)) {
    std::fprintf(stderr, "%s: LPT%d: no DS1620 answers (its configuration register reads 0x%02X)\n",
                 host::ProgramName(), static_cast<int>(LPTport), reading.config);
    return 1;
  }
  std::string text;
  switch (request.format) {
    case ReadFormat::kNumber:
      text = ReadingNumber(reading, request.scale);
      break;
    case ReadFormat::kJson:
      text = ReadingJson(reading, request.scale);
      break;
    case ReadFormat::kPrometheus:
      // No scale is passed, as this format is always in Celsius; --scale=F still decides how the
      // set points were read.
      text = ReadingPrometheus(reading);
      break;
  }
  std::fputs(text.c_str(), stdout);
  console::FlushOutput();
  return 0;
}
