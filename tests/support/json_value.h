// SPDX-License-Identifier: MIT
// A small strict JSON reader for checking the simulator's snapshot and the
// programs' JSON output: objects, arrays, strings (with \" \\ \/ \b \f \n \r
// \t \uXXXX; code points above 0x7F kept as code points), numbers as JSON
// writes them (an integer, or one with a fraction or an exponent), true,
// false, null. Anything else, or trailing text, is a parse failure.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  bool boolean = false;
  long long number = 0;  // an integer's value (saturated beyond long long)
  bool integer = true;   // false: the number has a fraction or an exponent
  std::string numeral;   // the number as written ("-10.5")
  std::u32string text;
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  const Json& operator[](const std::string& key) const {
    static const Json missing;
    auto it = fields.find(key);
    return it == fields.end() ? missing : it->second;
  }
  const Json& operator[](std::size_t i) const { return items.at(i); }
  bool has(const std::string& key) const { return fields.count(key) != 0; }
};

// Parses one JSON value; nullopt when the text is not one (trailing text
// included).
class JsonReader {
 public:
  static std::optional<Json> Parse(const std::string& s);
};

}  // namespace testsupport
