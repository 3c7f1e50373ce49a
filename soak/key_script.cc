// SPDX-License-Identifier: MIT
#include "soak/key_script.h"

#include <utility>

namespace soak {
namespace {

struct Entry {
  std::string program;
  KeyScriptMaker make;
};

// Filled by the registrations of the program files, before main.
std::vector<Entry>& Registry() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

Registration::Registration(const char* program, KeyScriptMaker make) {
  Registry().push_back({program, make});
}

std::unique_ptr<KeyScript> MakeKeyScript(const std::string& program) {
  for (const Entry& e : Registry()) {
    if (e.program == program) return e.make();
  }
  return nullptr;
}

std::vector<std::string> ScriptedPrograms() {
  std::vector<std::string> names;
  for (const Entry& e : Registry()) names.push_back(e.program);
  return names;
}

}  // namespace soak
