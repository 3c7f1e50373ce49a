// SPDX-License-Identifier: MIT
#include "lptcheck/level_assembly.h"

namespace lptcheck {

using vcd_detail::LevelOf;

// Ties VCD identifiers to wires and applies value changes to the current level word. Declare,
// Carry and Ready run in that order for the header, as Ready builds the table the inline
// one-character path reads. Scalar and Vector take the other changes and pass them wire by wire to
// Apply, which shares levels_, known_ and changed_ with that path.
LevelAssembly::LevelAssembly() {
  one_char_.fill(kUnknown);
}

int LevelAssembly::Declare(const std::string& id) {
  const int existing = Lookup(id);
  if (existing != kUnknown) return existing;
  vars_.emplace_back();
  const int index = static_cast<int>(vars_.size() - 1);
  // The same test as in Lookup; if they differed, a declared identifier would not be found.
  if (id.size() == 1 && static_cast<unsigned char>(id[0]) < 128) {
    one_char_[static_cast<unsigned char>(id[0])] = index;
  } else {
    longer_.emplace(id, index);
  }
  return index;
}

void LevelAssembly::Carry(int variable, int place, int wire) {
  Variable& v = vars_[static_cast<std::size_t>(variable)];
  if (v.count >= kWires) return;
  v.bits[static_cast<std::size_t>(v.count++)] = {place, wire};
  const auto bit = static_cast<std::uint16_t>(1u << wire);
  v.wires |= bit;
  if (place == 0) v.last_bit |= bit;
}

void LevelAssembly::Ready() {
  for (std::size_t id = 0; id < one_char_.size(); ++id) {
    if (one_char_[id] == kUnknown) continue;
    const Variable& v = vars_[static_cast<std::size_t>(one_char_[id])];
    scalar_[0][id] = kDeclared | v.wires;
    // With wire 3 at place 0 and wire 4 at place 1, a scalar 1 covers mask 0x18 but sets only 0x08
    // high.
    scalar_[1][id] = kDeclared | v.wires | static_cast<std::uint64_t>(v.last_bit) << 16;
  }
}

void LevelAssembly::Apply(int wire, char c) {
  // 0 and L low, 1 and H high; x, z, U, W and -: the wire keeps its level.
  const int level_of = LevelOf(c);
  if (level_of < 0) return;
  const std::uint16_t bit = static_cast<std::uint16_t>(1u << wire);
  const bool level = level_of == 1;
  // An unknown wire going low still counts as a change, though its bit in levels_ is already 0.
  if ((known_ & bit) && ((levels_ & bit) != 0) == level) return;
  // A second change of a wire at one time: the first state was there, if
  // only for no time at all.
  if (changed_ & bit) Flush();
  levels_ = static_cast<std::uint16_t>(level ? levels_ | bit : levels_ & ~bit);
  known_ |= bit;
  changed_ |= bit;
}

void LevelAssembly::Scalar(char value, int index) {
  const char above = LevelOf(value) >= 0 ? '0' : value;
  const Variable& v = vars_[static_cast<std::size_t>(index)];
  for (int i = 0; i < v.count; ++i) {
    const Carried& c = v.bits[static_cast<std::size_t>(i)];
    Apply(c.wire, c.place == 0 ? value : above);
  }
}

void LevelAssembly::Vector(std::string_view value, int index) {
  const std::size_t n = value.size();
  // "10" on four bits gives 0, 1, 0, 0 from place 0 up; in "x1" the places above 0 keep their
  // levels.
  const char fill = n > 0 && LevelOf(value[0]) < 0 ? value[0] : '0';
  const Variable& v = vars_[static_cast<std::size_t>(index)];
  for (int i = 0; i < v.count; ++i) {
    const Carried& c = v.bits[static_cast<std::size_t>(i)];
    const std::size_t k = static_cast<std::size_t>(c.place);
    Apply(c.wire, k < n ? value[n - 1 - k] : fill);
  }
}

}  // namespace lptcheck
