// SPDX-License-Identifier: MIT
#include "host/privilege.h"

#include <sys/auxv.h>

#include <cstdlib>

namespace host {
namespace {

unsigned long KernelAtSecure() {
  return getauxval(AT_SECURE);
}

// Never null, since SetAtSecureSource puts KernelAtSecure in place of nullptr; RaisedPrivileges
// therefore calls it unchecked.
AtSecureSource g_at_secure = KernelAtSecure;

}  // namespace

const char kRefusedWithRaisedPrivileges[] =
    "refused with raised privileges (set-user-ID, set-group-ID or file capabilities)";

bool RaisedPrivileges() {
  return g_at_secure() != 0;
}

void SetAtSecureSource(AtSecureSource source) {
  g_at_secure = source != nullptr ? source : KernelAtSecure;
}

const char* TrustedEnv(const char* name) {
  // Both checks must pass: a replaced source that returns 0 does not lift the refusal
  // secure_getenv makes by itself.
  return RaisedPrivileges() ? nullptr : secure_getenv(name);
}

}  // namespace host
