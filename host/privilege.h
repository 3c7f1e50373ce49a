// SPDX-License-Identifier: MIT
// Whether the program runs with privileges its user does not have: started
// set-user-ID, set-group-ID or with file capabilities, which the kernel marks
// with AT_SECURE in the auxiliary vector. The environment then comes from a
// user the program must not trust: settings that name files (which the
// program could be made to write or read) or choose a machine behind the
// port other than the default are refused.
#pragma once

namespace host {

// AT_SECURE from its source (below) != 0.
bool RaisedPrivileges();

// Where RaisedPrivileges reads AT_SECURE: the kernel's auxiliary vector
// (getauxval) unless another source is put in its place, as a test does to
// run as a set-user-ID program would; nullptr puts the kernel's back.
using AtSecureSource = unsigned long (*)();
void SetAtSecureSource(AtSecureSource source);

// The environment variable `name` as the program may use it: secure_getenv
// (nullptr with raised privileges, as the C library decides), and nullptr
// too while the AT_SECURE source says the privileges are raised.
const char* TrustedEnv(const char* name);

// The one reason given for a refused setting:
// "refused with raised privileges (set-user-ID, set-group-ID or file capabilities)".
extern const char kRefusedWithRaisedPrivileges[];

}  // namespace host
