// SPDX-License-Identifier: MIT
#include "lptcheck/wire_map.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace lptcheck {
namespace {

// A name as --map gives it: scope components (`.` or `/` between them), the
// name, and an optional bit-select ("ctl[0]").
struct NamePattern {
  std::vector<std::string> path;
  int bit = -1;
  bool bus = false;       // a bit of the bus D, not a wire's own name
  bool any_case = false;  // a usual name, matched whatever its case
};

bool ParseInt(std::string_view s, int* out) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && p == s.data() + s.size();
}

NamePattern ParsePattern(const std::string& text) {
  NamePattern pattern;
  std::string name = text;
  const std::size_t bracket = name.find('[');
  if (bracket != std::string::npos && name.back() == ']') {
    int bit = -1;
    if (ParseInt(std::string_view(name).substr(bracket + 1, name.size() - bracket - 2), &bit) &&
        bit >= 0) {
      pattern.bit = bit;
      name.resize(bracket);
    }
  }
  std::size_t from = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '.' || name[i] == '/') {
      if (i > from) pattern.path.push_back(name.substr(from, i - from));
      from = i + 1;
    }
  }
  return pattern;
}

std::string FullName(const Declaration& d) {
  std::string out;
  for (const std::string& p : d.path) out += (out.empty() ? "" : ".") + p;
  return out;
}

// The pattern's components are the last ones of the declaration's path.
bool PathMatches(const Declaration& d, const NamePattern& pattern) {
  if (pattern.path.empty() || pattern.path.size() > d.path.size()) return false;
  if (!pattern.any_case) {
    return std::equal(pattern.path.rbegin(), pattern.path.rend(), d.path.rbegin());
  }
  return std::equal(pattern.path.rbegin(), pattern.path.rend(), d.path.rbegin(),
                    [](const std::string& a, const std::string& b) {
                      return a.size() == b.size() &&
                             std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                               return std::tolower(static_cast<unsigned char>(x)) ==
                                      std::tolower(static_cast<unsigned char>(y));
                             });
                    });
}

}  // namespace

// Where a declared bit index is in a written value; -1 when the declaration
// has no such bit.
int PlaceOf(const Declaration& d, int index) {
  if (!d.has_range) return index >= 0 && index < d.width ? index : -1;
  const int lo = std::min(d.left, d.right);
  const int hi = std::max(d.left, d.right);
  if (index < lo || index > hi) return -1;
  // In 64 bits: a declared range may span the whole of int.
  const std::int64_t place =
      d.left >= d.right ? std::int64_t{index} - d.right : std::int64_t{d.right} - index;
  return place < d.width ? static_cast<int>(place) : -1;
}

namespace {

// The search, over one capture's declarations, into one map.
struct Mapper {
  const std::vector<Declaration>& declarations;
  std::vector<NamePattern> taken;  // the capture names a map gave
  WireMap* map;

  static NamePattern Usual(const std::string& name);
  bool Taken(const Declaration& d) const;
  // True when found; throws the refusal (a string) when ambiguous.
  bool Resolve(int wire, const std::vector<NamePattern>& patterns, bool bus);
};

// Thrown with a refusal's line.
struct Refusal {
  std::string what;
};

NamePattern Mapper::Usual(const std::string& name) {
  NamePattern p;
  p.path.push_back(name);
  p.any_case = true;
  return p;
}

bool Mapper::Taken(const Declaration& d) const {
  return std::any_of(taken.begin(), taken.end(),
                     [&](const NamePattern& t) { return PathMatches(d, t); });
}

// All the patterns together must give one candidate: two usual names of
// one wire on two signals (E and EN) are as ambiguous as one name in two
// scopes. A usual name in its own case comes before the same in another
// (RS_DQ before a module's port rs).
bool Mapper::Resolve(int wire, const std::vector<NamePattern>& patterns, bool bus) {
  struct Candidate {
    const Declaration* d;
    int place;
    int bit;
  };
  std::vector<Candidate> found;
  for (const bool any_case : {false, true}) {
    for (NamePattern pattern : patterns) {
      if (any_case && !pattern.any_case) continue;
      const bool usual = pattern.any_case;
      pattern.any_case = any_case;
      for (const Declaration& d : declarations) {
        if (d.width == 0 || !PathMatches(d, pattern)) continue;
        if (usual && Taken(d)) continue;
        int place = -1;
        if (pattern.bit >= 0) {
          // A one-bit wire declared without a range is a bit of nothing.
          if (d.has_range || d.width > 1) place = PlaceOf(d, pattern.bit);
        } else if (d.width == 1) {
          place = 0;  // "E" and "E [0]" alike
        }
        if (place < 0) continue;
        const bool same = std::any_of(found.begin(), found.end(), [&](const Candidate& c) {
          return c.d->id == d.id && c.place == place;
        });
        if (!same) found.push_back({&d, place, pattern.bit});
      }
    }
    if (!found.empty()) break;
  }
  if (found.size() > 1) {
    std::string list;
    for (const Candidate& c : found) {
      list += (list.empty() ? "" : ", ") + FullName(*c.d);
      if (c.bit >= 0) list += "[" + std::to_string(c.bit) + "]";
    }
    const char* name = kWireNames[static_cast<std::size_t>(wire)];
    // A bus bit is chosen by choosing the bus.
    throw Refusal{std::string(name) + " is ambiguous: " + list + "; choose one with --map " +
                  (bus ? "D" : name) + "=SCOPE.NAME"};
  }
  if (found.empty()) return false;
  map->carrier[static_cast<std::size_t>(wire)] = {found[0].d, found[0].place};
  return true;
}

}  // namespace

// Each wire by the name a map gave it, else by its usual names (any case),
// else as the bus's bit of its index. A one-bit wire of the wire's own name
// comes before a bus bit. Which wires were found says what kind of capture
// it is.
std::string MapWires(const std::vector<Declaration>& declarations, const SignalNames& names,
                     WireMap* map) {
  *map = WireMap{};
  Mapper m{declarations, {}, map};
  for (const std::string& taken : names.mapped) m.taken.push_back(ParsePattern(taken));
  std::vector<NamePattern> bus_patterns;
  if (names.bus.empty()) {
    for (const std::string& n : UsualBusNames()) bus_patterns.push_back(Mapper::Usual(n));
  } else if (names.bus != kNotCaptured) {
    bus_patterns.push_back(ParsePattern(names.bus));
  }
  try {
    for (int i = 0; i < kWires; ++i) {
      const std::string& own = names.wire[static_cast<std::size_t>(i)];
      if (own == kNotCaptured) continue;  // it never has a level
      std::vector<NamePattern> patterns;
      if (!own.empty()) {
        patterns.push_back(ParsePattern(own));
      } else {
        for (const std::string& n : UsualNames(i)) patterns.push_back(Mapper::Usual(n));
      }
      bool got = m.Resolve(i, patterns, false);
      if (!got && i >= kFirstDataWire && own.empty()) {
        std::vector<NamePattern> bits;
        for (const NamePattern& bus : bus_patterns) {
          if (bus.bit >= 0) continue;
          NamePattern bit = bus;
          bit.bit = i - kFirstDataWire;
          bit.bus = true;
          bits.push_back(bit);
        }
        got = m.Resolve(i, bits, true);
      }
      if (got) {
        map->found |= Bit(i);
      } else if (!own.empty()) {
        return std::string("no signal for ") + kWireNames[static_cast<std::size_t>(i)] +
               " (looked for '" + own + "'); name it with --map";
      }
    }
  } catch (const Refusal& r) {
    return r.what;
  }
  map->wires = ClassifyCapture(map->found);
  if (!map->wires.refusal.empty()) return map->wires.refusal;
  const WireMap::Carrier& rs = map->carrier[kRs];
  const WireMap::Carrier& dq = map->carrier[kDq];
  map->rs_is_dq = rs.declaration != nullptr && dq.declaration != nullptr &&
                  rs.declaration->id == dq.declaration->id && rs.place == dq.place;
  return "";
}

}  // namespace lptcheck
