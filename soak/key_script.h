// SPDX-License-Identifier: MIT
// What the soak knows of one program: the keys and answers it types at that
// program's menu and prompts, and what it checks in the program's last
// snapshot. Each program of the build has one, in soak/NAME_keys.cc, which
// registers it under the program's name; soak --program NAME runs it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace soak {

class Session;

class KeyScript {
 public:
  virtual ~KeyScript() = default;

  // Codes that open a prompt or quit: never typed as noise.
  virtual bool StartsSomething(int code) const = 0;

  // A key code the program gets from noise or a menu key (the script follows
  // what such keys change).
  virtual void Noticed(int code) { (void)code; }

  // One action of the program's own: its prompts, its menu keys. `pick` is
  // a uniform draw from 0 to 39 that chooses which.
  virtual void Act(Session& s, int pick) = 0;

  // After key 0: what the program's final snapshot must hold. Calls
  // s.Fail when it does not.
  virtual void CheckSnapshot(Session& s, const std::string& json) {
    (void)s;
    (void)json;
  }
};

using KeyScriptMaker = std::unique_ptr<KeyScript> (*)();

// Made once per program file, at start-up:
//   const soak::Registration kRegistered("marquee", [] { ... });
struct Registration {
  Registration(const char* program, KeyScriptMaker make);
};

// The script registered for a program, or nullptr.
std::unique_ptr<KeyScript> MakeKeyScript(const std::string& program);

// The programs that have a script, in the order registered.
std::vector<std::string> ScriptedPrograms();

}  // namespace soak
