// SPDX-License-Identifier: MIT
// The console's input: its stream, the stream's mode, the buffer and the two
// readers, made together.
#include "console/console_input.h"

namespace console {
namespace {

std::unique_ptr<ConsoleInput>& Slot() {
  static std::unique_ptr<ConsoleInput> input;
  return input;
}

}  // namespace

ConsoleInput& TheConsoleInput() {
  auto& slot = Slot();
  if (!slot) slot = std::make_unique<ConsoleInput>(MakeStdinKeyStream());
  return *slot;
}

void SetKeyStream(std::unique_ptr<KeyStream> stream) {
  Slot() = std::make_unique<ConsoleInput>(std::move(stream));
}

ConsoleInput::ConsoleInput(std::unique_ptr<KeyStream> stream)
    : stream_(std::move(stream)),
      mode_(*stream_),
      buffer_(*stream_, mode_),
      keys_(buffer_, mode_),
      numbers_(buffer_, mode_) {}

}  // namespace console
