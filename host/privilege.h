// SPDX-License-Identifier: MIT
// Whether the program runs with privileges its user does not have: started
// set-user-ID, set-group-ID or with file capabilities, which the kernel marks
// with AT_SECURE in the auxiliary vector. The environment then comes from a
// user the program must not trust: settings that name files (which the
// program could be made to write or read) or choose a machine behind the
// port other than the default are refused.
#pragma once

#include <optional>

namespace host {

// getauxval(AT_SECURE) != 0, or the value a test set below.
bool RaisedPrivileges();

// Tests: the AT_SECURE value to believe instead of the kernel's, for the
// rest of the run; std::nullopt returns to the kernel's.
void SetAtSecureForTesting(std::optional<unsigned long> at_secure);

// The environment variable `name` as the program may use it: secure_getenv
// (nullptr with raised privileges, as the C library decides), and nullptr
// too while a test says the privileges are raised.
const char* TrustedEnv(const char* name);

// The one reason given for a refused setting:
// "refused with raised privileges (set-user-ID, set-group-ID or file capabilities)".
extern const char kRefusedWithRaisedPrivileges[];

}  // namespace host
