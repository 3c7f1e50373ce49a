// SPDX-License-Identifier: MIT
// A UTF-8 locale for the runs of a test that draws box characters and the
// degree sign: the programs draw the simulated LCD in UTF-8 only where the
// locale says the terminal takes it, and in ASCII otherwise. Whoever runs
// the tests may have no locale set, or C; such a test puts its child in
// this locale, and skips when the machine has none.
#pragma once

#include <locale.h>

#include <optional>
#include <string>

namespace testsupport {

// "LC_ALL=C.UTF-8" (or another UTF-8 locale the machine has), for a child's
// environment; nullopt when the machine has no UTF-8 locale at all.
inline std::optional<std::string> Utf8LocaleSetting() {
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    const locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
    if (l == static_cast<locale_t>(0)) continue;
    freelocale(l);
    return std::string("LC_ALL=") + name;
  }
  return std::nullopt;
}

// Why a test that needs a UTF-8 locale is skipped.
constexpr const char kNoUtf8Locale[] =
    "this machine has no UTF-8 locale (C.UTF-8, C.utf8 or en_US.UTF-8) for the panel's "
    "box characters";

}  // namespace testsupport
