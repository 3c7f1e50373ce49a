// SPDX-License-Identifier: MIT
// marquee's keys for the soak: new texts typed at key 1 with whatever comes
// to hand, rates at key 5 until one is taken, the scroll keys 2, 3 and 4.
#include <cstdlib>
#include <string>

#include "soak/key_script.h"
#include "soak/session.h"

namespace soak {
namespace {

class MarqueeKeys : public KeyScript {
 public:
  bool StartsSomething(int code) const override {
    return code == '0' || code == '1' || code == '5';
  }
  void Act(Session& s, int pick) override {
    if (pick < 12) {
      EnterText(s);
    } else if (pick < 22) {
      EnterRate(s);
    } else {
      s.TypeMenuKey("234"[s.Uniform(0, 2)]);
    }
  }

 private:
  void EnterText(Session& s);
  void EnterRate(Session& s);
};

// Key 1 of marquee: a new text, typed with whatever comes to hand.
void MarqueeKeys::EnterText(Session& s) {
  s.WaitForLineMode(false, "key 1");
  s.Type("1");
  s.Expect("---------|---------|---------|---------|", "key 1");
  std::string text;
  const int n = s.Chance(0.1) ? 0 : s.Uniform(1, 60);
  for (int i = 0; i < n; ++i) {
    const int kind = s.Uniform(0, 19);
    if (kind < 14) {
      text += static_cast<char>(s.Uniform(0x20, 0x7E));
    } else if (kind < 16) {
      text += s.Chance(0.5) ? '\x7f' : '\x08';
    } else if (kind < 18) {
      text += s.AnySequence().bytes;
    } else {
      int b;
      do {
        b = s.Uniform(0x00, 0xFF);
      } while (b == '\r' || b == '\n' || TerminalSpecial(b));
      text += static_cast<char>(b);
    }
  }
  // A lone Escape right before Enter would make Alt+Enter of the two.
  if (!text.empty() && text.back() == '\x1b') text += 'x';
  text += "\r";
  s.Type(text);
  s.ExpectMenus(1, "text \"" + Shown(text) + "\"");
}

// Key 5 of marquee: rates until one is accepted (0 keeps the rate).
void MarqueeKeys::EnterRate(Session& s) {
  s.WaitForLineMode(false, "key 5");
  s.Type("5");
  s.Expect("Current scroll rate = ", "key 5");
  for (int tries = 0;; ++tries) {
    s.Expect("Enter scrolling rate (10-1000mS, 0 to quit) ", "the rate prompt");
    std::string answer;
    if (tries >= 3 || s.Chance(0.7)) {
      answer = s.Chance(0.1)
                   ? "0"
                   : std::to_string(s.Chance(0.8) ? s.Uniform(10, 60) : s.Uniform(61, 1000));
    } else {
      answer = s.Chance(0.3) ? s.JunkText() : s.NumberText(false, 10.0, 1000.0);
    }
    const std::string typed = answer + "\r";
    s.WaitForLineMode(true, "a rate");
    s.Type(typed);
    char* end = nullptr;
    const float f = std::strtof(answer.c_str(), &end);
    const bool number = end != answer.c_str();
    if (number && (f == 0.0f || (f >= 10.0f && f <= 1000.0f))) break;
  }
  s.ExpectMenus(1, "an accepted rate");
}

const Registration kRegistered("marquee",
                               [] { return std::unique_ptr<KeyScript>(new MarqueeKeys); });

}  // namespace
}  // namespace soak
