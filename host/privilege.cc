// SPDX-License-Identifier: MIT
#include "host/privilege.h"

#include <sys/auxv.h>

#include <cstdlib>

namespace host {
namespace {

std::optional<unsigned long>& TestAtSecure() {
  static std::optional<unsigned long> value;
  return value;
}

}  // namespace

const char kRefusedWithRaisedPrivileges[] =
    "refused with raised privileges (set-user-ID, set-group-ID or file capabilities)";

bool RaisedPrivileges() {
  const std::optional<unsigned long>& injected = TestAtSecure();
  return (injected ? *injected : getauxval(AT_SECURE)) != 0;
}

void SetAtSecureForTesting(std::optional<unsigned long> at_secure) {
  TestAtSecure() = at_secure;
}

const char* TrustedEnv(const char* name) {
  return RaisedPrivileges() ? nullptr : secure_getenv(name);
}

}  // namespace host
