// SPDX-License-Identifier: MIT
// The privilege check with the kernel's AT_SECURE value replaced, and what
// the environment gives under it.
#include "host/privilege.h"

#include <gtest/gtest.h>
#include <sys/auxv.h>

#include <cstdlib>

namespace {

// The AT_SECURE value the tests put in place of the kernel's.
unsigned long g_at_secure = 0;
unsigned long TestAtSecure() {
  return g_at_secure;
}

class Privilege : public ::testing::Test {
 protected:
  void SetUp() override { setenv("LPTDEMO_PRIVILEGE_TEST", "/some/file", 1); }
  void TearDown() override {
    host::SetAtSecureSource(nullptr);
    unsetenv("LPTDEMO_PRIVILEGE_TEST");
  }
};

TEST_F(Privilege, AtSecureDecides) {
  struct Case {
    unsigned long at_secure;
    bool raised;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
    SCOPED_TRACE(c.at_secure);
    g_at_secure = c.at_secure;
    host::SetAtSecureSource(TestAtSecure);
    EXPECT_EQ(host::RaisedPrivileges(), c.raised);
    const char* v = host::TrustedEnv("LPTDEMO_PRIVILEGE_TEST");
    if (c.raised) {
      EXPECT_EQ(v, nullptr);
    } else {
      ASSERT_NE(v, nullptr);
      EXPECT_STREQ(v, "/some/file");
    }
  }
}

TEST_F(Privilege, WithoutAnotherSourceTheKernelsCounts) {
  g_at_secure = 1;
  host::SetAtSecureSource(TestAtSecure);
  host::SetAtSecureSource(nullptr);
  EXPECT_EQ(host::RaisedPrivileges(), getauxval(AT_SECURE) != 0);
}

}  // namespace
