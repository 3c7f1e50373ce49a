// SPDX-License-Identifier: MIT
// thermopanel's keys for the soak: set-points typed at keys 1 (TH) and 2
// (TL), with mistakes erased and answers out of range or not numbers, the
// scale keys 3 and 4; at the end, TH and TL in the DS1620 are the last
// set-points the range rules accept.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "soak/key_script.h"
#include "soak/session.h"

namespace soak {
namespace {

class ThermopanelKeys : public KeyScript {
 public:
  bool StartsSomething(int code) const override {
    return code == '0' || code == '1' || code == '2';
  }
  void Noticed(int code) override {
    if (code == '3') fahrenheit_ = false;
    if (code == '4') fahrenheit_ = true;
  }
  void Act(Session& s, int pick) override {
    if (pick < 15) {
      SetPoint(s, '1');
    } else if (pick < 30) {
      SetPoint(s, '2');
    } else {
      s.TypeMenuKey(s.Chance(0.5) ? '3' : '4');
    }
  }
  void CheckSnapshot(Session& s, const std::string& json) override {
    const std::size_t chip = json.find("\"ds1620\":");
    if (th_ && JsonNumber(json, "th", chip) != *th_) {
      s.Fail("DS1620 TH is " + std::to_string(JsonNumber(json, "th", chip).value_or(-999)) +
             ", the last accepted set-point gives " + std::to_string(*th_));
    }
    if (tl_ && JsonNumber(json, "tl", chip) != *tl_) {
      s.Fail("DS1620 TL is " + std::to_string(JsonNumber(json, "tl", chip).value_or(-999)) +
             ", the last accepted set-point gives " + std::to_string(*tl_));
    }
  }

 private:
  void SetPoint(Session& s, int key);

  bool fahrenheit_ = false;
  std::optional<int> th_, tl_;  // counts the program must have stored
};

// Key 1 (TH) or 2 (TL) and an answer at the prompt, in the terminal's line
// mode: sometimes typed with mistakes that are erased (DEL, Ctrl-U) first.
void ThermopanelKeys::SetPoint(Session& s, int key) {
  s.WaitForLineMode(false, "key 1/2");
  s.Type(std::string(1, static_cast<char>(key)));
  s.Expect(key == '1' ? "High setpoint (in degrees " : "Low setpoint (in degrees ", "key 1/2");
  s.Expect(fahrenheit_ ? "F) " : "C) ", "the set-point prompt");
  const bool junk = s.Chance(0.1);
  std::string answer =
      junk ? s.JunkText()
           : (fahrenheit_ ? s.NumberText(true, -67.0, 257.0) : s.NumberText(true, -55.0, 125.0));
  std::string typed;
  if (s.Chance(0.15)) {
    typed = "12x" + std::string(3, '\x7f');
  } else if (s.Chance(0.1)) {
    typed = "oops 99\x15";
  }
  typed += answer + (s.Chance(0.2) ? "  " : "") + "\r";
  const std::size_t from = s.Output().size();
  s.WaitForLineMode(true, "a set-point");
  s.Type(typed);
  s.ExpectMenus(1, "set-point \"" + Shown(typed) + "\"");
  const bool refused_seen = s.Output().find("Error: Out of Range\a", from) != std::string::npos;

  // What the program must have done, from the set-point rules.
  std::optional<bool> accepted;
  int count = 0;
  if (junk) {
    accepted = false;
  } else {
    const float f = std::strtof(answer.c_str(), nullptr);
    const float c =
        fahrenheit_ ? static_cast<float>((static_cast<double>(f) - 32.0) * 5.0 / 9.0) : f;
    const bool in = c >= -55.0f && c <= 125.0f;
    const bool clear =
        std::isnan(c) || (std::fabs(c + 55.0f) > 0.01f && std::fabs(c - 125.0f) > 0.01f);
    if (clear) accepted = in;
    count = static_cast<int>(c * 2.0f);
  }
  if (refused_seen) s.CountRefusal();
  if (accepted.has_value() && *accepted == refused_seen) {
    s.Fail("set-point typed as \"" + Shown(typed) + "\", \"" + Shown(answer) +
           (fahrenheit_ ? "\" F " : "\" C ") + (refused_seen ? "refused" : "accepted") +
           " against the range rules");
  }
  if (accepted.value_or(false)) {
    (key == '1' ? th_ : tl_) = count;
  } else if (!accepted.has_value() && !refused_seen) {
    (key == '1' ? th_ : tl_).reset();  // a border case: not checked
  }
}

const Registration kRegistered("thermopanel",
                               [] { return std::unique_ptr<KeyScript>(new ThermopanelKeys); });

}  // namespace
}  // namespace soak
