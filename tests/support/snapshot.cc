// SPDX-License-Identifier: MIT
#include "tests/support/snapshot.h"

#include "tests/support/temp_dir.h"

namespace testsupport {
namespace {

using Kind = Json::Kind;

// The snapshot's layout: each field of each section, with its kind. The
// top level is the section "".
struct Field {
  const char* section;
  const char* name;
  Kind kind;
};
// The top-level entries come first, so a missing section is reported by its own name before any of
// its fields is looked up.
constexpr Field kLayout[] = {
    {"", "time_us", Kind::kNumber},
    {"", "port", Kind::kObject},
    {"", "lcd", Kind::kObject},
    {"", "ds1620", Kind::kObject},
    {"", "violations", Kind::kArray},
    {"port", "base", Kind::kNumber},
    {"port", "data", Kind::kNumber},
    {"port", "control", Kind::kNumber},
    {"port", "status", Kind::kNumber},
    {"port", "writes", Kind::kNumber},
    {"port", "reads", Kind::kNumber},
    {"lcd", "visible", Kind::kArray},
    {"lcd", "ddram", Kind::kArray},
    {"lcd", "address", Kind::kNumber},
    {"lcd", "shift", Kind::kNumber},
    {"lcd", "display", Kind::kBool},
    {"lcd", "cursor", Kind::kBool},
    {"lcd", "blink", Kind::kBool},
    {"lcd", "increment", Kind::kBool},
    {"lcd", "eight_bit", Kind::kBool},
    {"lcd", "two_lines", Kind::kBool},
    {"lcd", "instructions", Kind::kNumber},
    {"lcd", "characters", Kind::kNumber},
    {"lcd", "columns", Kind::kNumber},
    {"ds1620", "temperature", Kind::kNumber},
    {"ds1620", "th", Kind::kNumber},
    {"ds1620", "tl", Kind::kNumber},
    {"ds1620", "config", Kind::kNumber},
    {"ds1620", "converting", Kind::kBool},
    {"ds1620", "thigh", Kind::kBool},
    {"ds1620", "tlow", Kind::kBool},
    {"ds1620", "tcom", Kind::kBool},
    {"ds1620", "transactions", Kind::kNumber},
};

// Every number the snapshot holds is an integer.
bool OfKind(const Json& value, Kind kind) {
  // A number with a fraction, such as 21.5, fails even where Kind::kNumber is expected.
  return value.kind == kind && (kind != Kind::kNumber || value.integer);
}

// An empty array passes for any kind; the callers check beforehand that the value is an array.
bool AllOfKind(const Json& array, Kind kind) {
  for (const Json& item : array.items) {
    if (!OfKind(item, kind)) return false;
  }
  return true;
}

// Where the snapshot departs from its layout, or "" when it does not.
std::string Departure(const Json& s) {
  if (s.kind != Kind::kObject) return "not an object";
  for (const Field& f : kLayout) {
    // *f.section is the name's first character, which is the terminating zero for "", so top-level
    // fields are looked up in the snapshot itself.
    const Json& section = *f.section ? s[f.section] : s;
    if (!OfKind(section[f.name], f.kind)) {
      return std::string("no field \"") + f.name + "\" of its kind" +
             (*f.section ? std::string(" in \"") + f.section + "\"" : std::string());
    }
  }
  if (!AllOfKind(s["lcd"]["visible"], Kind::kString)) return "\"visible\" holds a non-string";
  // The loop above has shown only that "ddram" is an array. Its lines and their codes are checked
  // here because DdramLine reads them without checking kinds.
  for (const Json& line : s["lcd"]["ddram"].items) {
    if (line.kind != Kind::kArray || !AllOfKind(line, Kind::kNumber)) {
      return "\"ddram\" holds something other than arrays of codes";
    }
  }
  // An empty list passes, as a run without violations has nothing to describe.
  for (const Json& v : s["violations"].items) {
    if (v.kind != Kind::kObject || !OfKind(v["time_us"], Kind::kNumber) ||
        v["device"].kind != Kind::kString || v["what"].kind != Kind::kString) {
      return "a violation without its time_us, device and what";
    }
  }
  return "";
}

}  // namespace

std::optional<Json> ReadSnapshot(const std::string& path, std::string* why) {
  const std::string text = ReadFile(path);
  std::string problem;
  // Filled inside the else-if condition below, so the last branch can dereference it.
  std::optional<Json> snapshot;
  if (text.empty()) {
    problem = "missing or empty";
  } else if (!(snapshot = JsonReader::Parse(text))) {
    // The whole text goes into the message, so a failing test shows what the file held.
    problem = "not JSON: " + text;
  } else {
    problem = Departure(*snapshot);
  }
  // On success *why is left as it was; callers should go by the returned optional, not by the
  // string.
  if (problem.empty()) return snapshot;
  if (why != nullptr) *why = "no snapshot in " + path + ": " + problem;
  return std::nullopt;
}

std::string Codes(const std::u32string& text) {
  std::string out;
  // Keeps the low byte only: code point 0xDF becomes the single byte DF, not its two-byte UTF-8
  // form. The result compares with raw LCD codes and is not UTF-8 text.
  for (char32_t c : text) out += static_cast<char>(c);
  return out;
}

std::vector<std::string> VisibleLines(const Json& snapshot) {
  std::vector<std::string> lines;
  // Relies on the snapshot having passed ReadSnapshot, which made sure that "visible" is an array
  // of strings.
  for (const Json& line : snapshot["lcd"]["visible"].items) lines.push_back(Codes(line.text));
  return lines;
}

std::string DdramLine(const Json& snapshot, int line) {
  const Json& ddram = snapshot["lcd"]["ddram"];
  std::string out;
  // A line the snapshot does not have gives an empty string. The sign is tested first, since a
  // negative value cast to size_t would become huge.
  if (line < 0 || static_cast<std::size_t>(line) >= ddram.items.size()) return out;
  for (const Json& code : ddram.items[static_cast<std::size_t>(line)].items) {
    out += static_cast<char>(code.number);
  }
  return out;
}

std::string Violations(const Json& snapshot) {
  std::string out;
  // Each entry ends in a newline, the last one too: "a" and "b" give "a\nb\n".
  for (const Json& v : snapshot["violations"].items) out += Codes(v["what"].text) + "\n";
  return out;
}

}  // namespace testsupport
