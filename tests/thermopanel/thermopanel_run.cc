#include "tests/thermopanel/thermopanel_run.h"

#include <cstdlib>
#include <memory>

#include "console/key_stream.h"
#include "host/clock.h"
#include "port/port_backend.h"
#include "simport/sim_backend.h"
#include "thermopanel/thermopanel.h"

namespace thermotest {

void Keyboard::At(std::uint64_t t_us, std::function<void()> action) {
  actions_.push_back({t_us, std::move(action)});
}

void Keyboard::RunDue() {
  const std::uint64_t now = host::NowMicros();
  for (Action& a : actions_) {
    if (a.run && a.t_us <= now) {
      auto run = std::move(a.run);
      a.run = nullptr;
      run();
    }
  }
}

long Keyboard::Read(unsigned char* buf, std::size_t n, int wait_ms) {
  RunDue();
  const std::uint64_t now = host::NowMicros();
  if (wait_ms == 0 && (polls_.empty() || polls_.back() != now)) polls_.push_back(now);
  const long got = keys.Read(buf, n, wait_ms);
  RunDue();
  return got;
}

void ThermopanelTest::SetUp() {
  host::UseVirtualClock();
  config_.eeprom_path = "";
  config_.view = "none";
  config_.temperature = "23.5";
  keyboard_ = new Keyboard;
}

void ThermopanelTest::TearDown() {
  if (board_made_) {
    for (const sim::Violation& v : board().violations()) {
      ADD_FAILURE() << "protocol violation at " << v.time_us << " us on " << v.device << ": "
                    << v.what;
    }
  }
  // The last run's keyboard holds actions on this fixture: let it go.
  console::SetKeyStream(std::make_unique<testsupport::ScriptedKeys>());
  delete keyboard_;
  keyboard_ = nullptr;
}

void ThermopanelTest::MakeBoard() {
  lpt::SetPortBackend(simport::MakeSimBackend(config_));
  board_made_ = true;
}

sim::Board& ThermopanelTest::board() {
  sim::Board* b = simport::ActiveSimBoard();
  if (b == nullptr) {
    ADD_FAILURE() << "no simulated board";
    std::abort();
  }
  return *b;
}

int ThermopanelTest::Run() {
  if (!board_made_) MakeBoard();
  Keyboard* keyboard = keyboard_;
  console::SetKeyStream(std::unique_ptr<console::KeyStream>(keyboard));
  keyboard_ = new Keyboard;
  char name[] = "thermopanel";
  char* argv[] = {name, nullptr};
  testing::internal::CaptureStdout();
  const int status = ThermopanelMain(1, argv);
  out_ = testing::internal::GetCapturedStdout();
  last_polls_ = keyboard->polls();
  return status;
}

LcdSample ThermopanelTest::Sample() {
  const sim::Hd44780& lcd = board().lcd();
  LcdSample s;
  s.t_us = host::NowMicros();
  s.line1 = lcd.VisibleCodes(0);
  s.line2 = lcd.VisibleCodes(1);
  s.instructions = lcd.instructions();
  s.characters = lcd.characters();
  return s;
}

std::uint64_t ThermopanelTest::Later(std::uint64_t us) {
  return host::NowMicros() + us;
}

void ThermopanelTest::SampleAt(std::uint64_t t_us, LcdSample* sample) {
  keyboard_->At(t_us, [this, sample] { *sample = Sample(); });
}

void ThermopanelTest::SenseAt(std::uint64_t t_us, double celsius) {
  keyboard_->At(t_us, [this, celsius] { board().thermometer().SetSensedCelsius(celsius); });
}

void ThermopanelTest::TypeSetpoints(std::uint64_t t_us, const std::string& th,
                                    const std::string& tl) {
  keys().At(t_us, "1").At(t_us + Ms(500), th + "\n");
  keys().At(t_us + Ms(1000), "2").At(t_us + Ms(1500), tl + "\n");
}

std::string Line(const std::string& text) {
  std::string line = text;
  line.resize(16, ' ');
  return line;
}

int Count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (std::size_t at = hay.find(needle); at != std::string::npos;
       at = hay.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

namespace {
std::string TenthsText(int tenths) {
  const int magnitude = std::abs(tenths);
  return (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." +
         std::to_string(magnitude % 10);
}
}  // namespace

std::string CelsiusText(int count) {
  return TenthsText(5 * count);
}
std::string FahrenheitText(int count) {
  return TenthsText(320 + 9 * count);
}

}  // namespace thermotest
