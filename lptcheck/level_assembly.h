// SPDX-License-Identifier: MIT
// From a VCD body's value changes to the level words the decoder gets: the
// wires each identifier carries (as the wire map gave them), the levels the
// changes set, and one word handed to the sink for each time at which a
// wire's level changed, with the wires known so far. A wire that changes
// twice at one time (the simulator writes zero-width pulses so) hands over
// the first state before the second. The syntax (vcd_reader.cc) finds the
// changes and times; this takes them.
//
// The common change, a 0 or 1 to an identifier of one character, is one
// table look-up and a few masks, inline: it is most of every body.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lptcheck/vcd_sink.h"
#include "lptcheck/wire_names.h"

namespace lptcheck {

namespace vcd_detail {
// The level a value character gives a wire: 0 or 1, kKeep for a value that
// leaves it where it was (Verilog's x and z, std_logic's U X Z W -), and
// kNoValue for a character that is no value at all.
constexpr int kKeep = -1;
constexpr int kNoValue = -2;
struct LevelTable {
  int level[256];
  constexpr LevelTable() : level{} {
    for (int& l : level) l = kNoValue;
    for (unsigned char c : {'0', 'L'}) level[c] = 0;
    for (unsigned char c : {'1', 'H'}) level[c] = 1;
    for (unsigned char c : {'x', 'X', 'z', 'Z', 'U', 'W', '-'}) level[c] = kKeep;
  }
};
inline constexpr LevelTable kLevelOf;
inline int LevelOf(char c) {
  return kLevelOf.level[static_cast<unsigned char>(c)];
}
}  // namespace vcd_detail

class LevelAssembly {
 public:
  static constexpr int kUnknown = -1;  // no variable has the identifier

  LevelAssembly();

  // The header: each identifier declared, then the wires the map found
  // given to their variables, then Ready.
  // The variable of an identifier, made on its first declaration; the same
  // identifier in several scopes is one signal.
  int Declare(const std::string& id);
  // Bit `place` of the variable (0: the last character of a value as
  // written) carries `wire`.
  void Carry(int variable, int place, int wire);
  void Ready();
  // The variable of an identifier, or kUnknown.
  int Lookup(std::string_view id) const {
    if (id.size() == 1 && static_cast<unsigned char>(id[0]) < 128) {
      return one_char_[static_cast<unsigned char>(id[0])];
    }
    const auto it = longer_.find(id);
    return it == longer_.end() ? kUnknown : it->second;
  }

  // The body, to `sink`.
  void Start(VcdSink* sink) { sink_ = sink; }

  // A 0 or 1 (`binary`) to the identifier of one character `id`: nonzero
  // when a variable has it, for OneCharScalar.
  std::uint64_t OneCharEntry(unsigned binary, char id) const {
    return scalar_[binary][static_cast<unsigned char>(id)];
  }
  // That change, with the entry OneCharEntry gave (value 0 or 1).
  void OneCharScalar(std::uint64_t entry, char value, char id) {
    const auto wires = static_cast<std::uint16_t>(entry);
    const auto want = static_cast<std::uint16_t>(entry >> 16);
    // The wires this change moves: unknown ones, or at another level.
    const auto moved = static_cast<std::uint16_t>((~known_ | (levels_ ^ want)) & wires);
    if ((moved & changed_) != 0) {
      Scalar(value, one_char_[static_cast<unsigned char>(id)]);  // a second change at this time
      return;
    }
    levels_ = static_cast<std::uint16_t>((levels_ & ~moved) | (want & moved));
    known_ |= moved;
    changed_ |= moved;
  }
  // Any scalar value (0 1 x z U X Z W L H -) to the variable `index`; to a
  // vector, the value in bit 0 and zeros above (x or z all through).
  [[gnu::noinline]] void Scalar(char value, int index);
  // A vector's value, most significant bit first, to the variable `index`:
  // missing leading bits are 0, or x or z when the first one written is.
  void Vector(std::string_view value, int index);

  // A time stamp not before the last one: the changes at the time before
  // are handed over.
  void Time(std::uint64_t t) {
    if (!time_seen_ || t != time_) {
      if (time_seen_ || started_) Flush();
      time_ = t;
      time_seen_ = true;
    }
  }
  // The levels at the current time to the sink, unless it has them.
  void Flush() {
    const std::uint32_t word = levels_ | static_cast<std::uint32_t>(known_) << 16;
    if (word != given_) {
      sink_->OnLevels(levels_, known_, time_);
      started_ = true;
      given_ = word;
    }
    changed_ = 0;
  }
  // The capture ends at the current time: what came at it is handed over
  // first when `whole`, else dropped (a cut capture's last changes may be
  // incomplete).
  void End(bool whole) {
    if (whole) Flush();
    sink_->OnEnd(time_);
  }

  std::uint64_t time() const { return time_; }  // 0 before the first time stamp
  bool time_seen() const { return time_seen_; }

 private:
  // One bit of a variable that carries a wire.
  struct Carried {
    int place = 0;
    int wire = 0;
  };
  // What an identifier stands for: the wires some of its bits carry (none
  // for a signal the board does not have).
  struct Variable {
    std::array<Carried, kWires> bits;
    int count = 0;
    // The same as masks of wires: all it carries, and those in its last
    // bit (a scalar 1 sets those and clears the others).
    std::uint16_t wires = 0;
    std::uint16_t last_bit = 0;
  };
  // Identifiers of more than one character, looked up without a copy.
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
  };

  void Apply(int wire, char c);

  VcdSink* sink_ = nullptr;
  std::vector<Variable> vars_;
  std::array<int, 128> one_char_;  // identifiers of one character: index into vars_
  std::unordered_map<std::string, int, IdHash, std::equal_to<>> longer_;
  // A scalar 0 or 1 to an identifier of one character, by value and
  // identifier: kDeclared and the wires its variable carries (bits 0-15),
  // with those the value sets high (bits 16-31); 0 for no variable.
  static constexpr std::uint64_t kDeclared = 1ull << 32;
  std::array<std::array<std::uint64_t, 256>, 2> scalar_{};

  bool started_ = false;  // a level word has been handed over
  std::uint64_t time_ = 0;
  bool time_seen_ = false;
  std::uint16_t levels_ = 0;
  std::uint16_t known_ = 0;
  // The last level word handed over, with which wires were known (bits
  // 16-31); none before the first (no level word has bit 15 set).
  std::uint32_t given_ = 0xFFFFFFFF;
  static_assert(kWires < 16);
  std::uint16_t changed_ = 0;  // wires changed at the current time
};

}  // namespace lptcheck
