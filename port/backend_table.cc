// SPDX-License-Identifier: MIT
#include "port/backend_table.h"

#include <algorithm>
#include <cstring>

#include "port/ftdi/ftdi_row.h"
#include "port/gpio/gpio_backend.h"
#include "port/io/io_backend.h"
#include "port/ppdev/ppdev_backend.h"

namespace lpt {
namespace {

std::vector<BackendEntry>& MutableBackends() {
  // Built on the first call, so a registration made during static initialization still finds these
  // rows in place.
  static std::vector<BackendEntry> table = {PpdevBackendRow(), DirectIoBackendRow(),
                                            GpioBackendRow(), FtdiBackendRow()};
  return table;
}

std::vector<BackendEntry>::iterator Named(std::string_view name) {
  std::vector<BackendEntry>& table = MutableBackends();
  return std::find_if(table.begin(), table.end(),
                      [name](const BackendEntry& b) { return name == b.name; });
}

}  // namespace

const std::vector<BackendEntry>& Backends() {
  return MutableBackends();
}

const BackendEntry* FindBackend(std::string_view name) {
  const auto it = Named(name);
  // The pointer leads into the vector, so it holds only until a registration adds or erases a row.
  return it == MutableBackends().end() ? nullptr : &*it;
}

std::string BackendChoices() {
  const std::vector<BackendEntry>& table = Backends();
  std::string text;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The last name gets " or ", the ones before it a comma: three rows a, b, c read "a, b or c",
    // and a single row has no separator.
    if (i > 0) text += i + 1 == table.size() ? " or " : ", ";
    text += table[i].name;
  }
  return text;
}

BackendRegistration::BackendRegistration(BackendEntry row) : name_(row.name) {
  const auto it = Named(name_);
  if (it == MutableBackends().end()) {
    MutableBackends().push_back(std::move(row));
  } else {
    // The old row is saved before its slot is overwritten, so the newcomer keeps its place in the
    // order.
    replaced_ = std::move(*it);
    *it = std::move(row);
  }
}

BackendRegistration::~BackendRegistration() {
  const auto it = Named(name_);
  if (it == MutableBackends().end()) return;
  if (replaced_) {
    *it = std::move(*replaced_);
  } else {
    // Registrations of one name must end in reverse order: if the one that added the row goes
    // first, this erases its replacement's row too.
    MutableBackends().erase(it);
  }
}

}  // namespace lpt
