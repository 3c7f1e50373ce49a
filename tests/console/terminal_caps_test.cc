// SPDX-License-Identifier: MIT
// The terminal's codes from its terminfo entry, for terminals that are not
// xterm. The expected codes are the terminals' own, from their manuals: the
// VT100 and xterm address a cell with ESC [ row ; col H (1-based) and save
// and restore the cursor with ESC 7 and ESC 8; the VT52 with ESC Y and the
// row and column each plus 32, and it has no cursor save.
#include "console/terminal_caps.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scoped_term.h"

namespace {

TEST(TerminalCaps, CodesComeFromTheEntryTermNames) {
  if (!console::TerminalCaps::For("dumb").known()) {
    GTEST_SKIP() << "no terminfo database (Debian: ncurses-base)";
  }
  struct Case {
    const char* term;
    bool known, beside;
    const char* clear;
    const char* move_4_9;  // the cursor to row 4, column 9 (0-based)
    const char* save;
  };
  const Case cases[] = {
      {"xterm", true, true, "\x1b[H\x1b[2J", "\x1b[5;10H",
       "\x1b"
       "7"},
      {"vt100", true, true, "\x1b[H\x1b[J", "\x1b[5;10H",
       "\x1b"
       "7"},  // padding dropped
      {"linux", true, true, "\x1b[H\x1b[J", "\x1b[5;10H",
       "\x1b"
       "7"},
      {"vt52", true, false, "\x1bH\x1bJ", "\x1bY$)", ""},
      {"dumb", true, false, "", "", ""},
      {"no-such-terminal-here", false, false, "", "", ""},
      {"", false, false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    const console::TerminalCaps caps = console::TerminalCaps::For(c.term);
    EXPECT_EQ(caps.known(), c.known);
    EXPECT_EQ(caps.CanDrawBeside(), c.beside);
    EXPECT_EQ(caps.CanAddress(), *c.move_4_9 != '\0');
    EXPECT_EQ(caps.clear(), c.clear);
    EXPECT_EQ(caps.MoveTo(4, 9), c.move_4_9);
    EXPECT_EQ(caps.save_cursor(), c.save);
  }
}

TEST(TerminalCaps, DescriptionSaysWhatTermWas) {
  EXPECT_EQ(console::TerminalCaps::For(nullptr).description(), "TERM is not set");
  EXPECT_EQ(console::TerminalCaps::For("no-such-terminal-here").description(),
            "TERM=no-such-terminal-here has no terminfo entry");
}

TEST(TerminalCaps, FromEnvironmentFollowsTerm) {
  if (!console::TerminalCaps::For("dumb").known()) {
    GTEST_SKIP() << "no terminfo database (Debian: ncurses-base)";
  }
  {
    testsupport::ScopedTerm term("vt52");
    EXPECT_EQ(console::TerminalCaps::FromEnvironment().clear(), "\x1bH\x1bJ");
  }
  {
    testsupport::ScopedTerm term("xterm");
    EXPECT_EQ(console::TerminalCaps::FromEnvironment().clear(), "\x1b[H\x1b[2J");
  }
  {
    testsupport::ScopedTerm term(nullptr);
    EXPECT_FALSE(console::TerminalCaps::FromEnvironment().known());
    EXPECT_EQ(console::TerminalCaps::FromEnvironment().description(), "TERM is not set");
  }
}

}  // namespace
