#include "tests/marquee/marquee_run.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "console/console.h"
#include "console/key_stream.h"
#include "host/clock.h"
#include "marquee/marquee.h"
#include "sim/board.h"
#include "simport/sim_backend.h"

namespace marqueetest {
namespace {

Sample Take(const sim::Board& board) {
  const sim::Hd44780& lcd = board.lcd();
  Sample s;
  s.t_us = host::NowMicros();
  s.shift = lcd.shift();
  s.instructions = lcd.instructions();
  s.characters = lcd.characters();
  s.address = lcd.address();
  for (int p = 0; p < 40; ++p) {
    s.line1.push_back(static_cast<char>(lcd.ddram(0, p)));
    s.line2.push_back(static_cast<char>(lcd.ddram(1, p)));
  }
  s.visible1 = lcd.VisibleCodes(0);
  return s;
}

// The scripted keyboard with a look at the LCD before every read.
class ObservedKeys : public console::KeyStream {
 public:
  ObservedKeys(testsupport::ScriptedKeys keys, std::vector<Sample>* samples)
      : keys_(std::move(keys)), samples_(samples) {}

  long Read(unsigned char* buf, std::size_t n, int wait_ms) override {
    Observe();
    return keys_.Read(buf, n, wait_ms);
  }
  void SetLineMode(bool on) override { keys_.SetLineMode(on); }

 private:
  void Observe() {
    const sim::Board* board = simport::ActiveSimBoard();
    if (board == nullptr) return;
    Sample s = Take(*board);
    if (!samples_->empty()) {
      const Sample& last = samples_->back();
      if (last.t_us == s.t_us && last.instructions == s.instructions &&
          last.characters == s.characters) {
        return;
      }
    }
    samples_->push_back(std::move(s));
  }

  testsupport::ScriptedKeys keys_;
  std::vector<Sample>* samples_;
};

// Standard output into a file for the length of the run.
class CapturedStdout {
 public:
  CapturedStdout() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = dup(STDOUT_FILENO);
    dup2(fileno(file_), STDOUT_FILENO);
  }
  std::string Finish() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    std::string text;
    std::rewind(file_);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) text.append(buf, n);
    std::fclose(file_);
    return text;
  }

 private:
  std::FILE* file_;
  int saved_;
};

}  // namespace

Outcome RunMarquee(testsupport::ScriptedKeys keys) {
  Outcome run;
  host::UseVirtualClock();
  sim::BoardConfig cfg;
  cfg.eeprom_path = "";
  cfg.view = "none";
  lpt::SetPortBackend(simport::MakeSimBackend(cfg));
  console::SetKeyStream(std::make_unique<ObservedKeys>(std::move(keys), &run.samples));

  char name[] = "marquee";
  char* argv[] = {name, nullptr};
  CapturedStdout capture;
  run.status = MarqueeMain(1, argv);
  run.out = capture.Finish();

  const sim::Board* board = simport::ActiveSimBoard();
  if (board != nullptr) {
    run.violations = board->violations();
    run.end = Take(*board);
  }
  return run;
}

const Sample& At(const Outcome& run, std::uint64_t t) {
  static const Sample kNone{};
  const Sample* found = run.samples.empty() ? &kNone : &run.samples.front();
  for (const Sample& s : run.samples) {
    if (s.t_us <= t) found = &s;
  }
  return *found;
}

std::string Padded(const std::string& text) {
  return text + std::string(40 - text.size(), ' ');
}

int Count(const std::string& hay, const std::string& needle) {
  int n = 0;
  for (auto at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace marqueetest
