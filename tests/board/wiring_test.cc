// SPDX-License-Identifier: MIT
// The one wiring parser on pins of a backend it does not know: letters A to
// Z, say. What a pin is comes from the backend's PinNames; the signals, the
// pairs and the refusals are the parser's own.
#include "board/wiring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int Letter(std::string_view text) {
  return text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z' ? text[0] - 'A' : -1;
}
std::string LetterName(int pin) {
  return std::string(1, static_cast<char>('A' + pin));
}
constexpr board::PinNames kLetters = {"SIGNAL=LETTER", "letter", "one of A-Z", Letter, LetterName};

constexpr const char* kFull = "D0=A,D1=B,D2=C,D3=D,D4=E,D5=F,D6=G,D7=H,E=I,RS_DQ=J,RST=K,CLK=L";

TEST(Wiring, EachSignalGetsItsPinInAnyOrderAndCase) {
  std::string error;
  const auto w = board::ParseWiring(
      " clk = Z , D0=A,D1=B,D2=C,D3=D,D4=E,D5=F,D6=G,D7=H,"
      "e=I,Rs_Dq=J,RST=K,,dq_in=Y",
      kLetters, &error);
  ASSERT_TRUE(w) << error;
  EXPECT_EQ(w->pin[board::kClk], 25);
  EXPECT_EQ(w->pin[board::kE], 8);
  EXPECT_EQ(w->pin[board::kRsDq], 9);
  EXPECT_EQ(w->pin[board::kD0 + 7], 7);
  EXPECT_EQ(w->pin[board::kDqIn], 24);
  const auto without = board::ParseWiring(kFull, kLetters, &error);
  ASSERT_TRUE(without) << error;
  EXPECT_EQ(without->pin[board::kDqIn], -1) << "DQ_IN may be left out";
}

TEST(Wiring, RefusalsSpeakOfTheBackendsPins) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"D0", "\"D0\" is not SIGNAL=LETTER"},
      {"D0=7", "D0=7: the letter is not one of A-Z"},
      {"D0=A,E=A", "letter A is given to both D0 and E"},
      {"D0=A,d0=B", "D0 is given twice"},
      {"D9=A", "unknown signal \"D9\" (the signals are D0-D7, E, RS_DQ, RST, CLK and DQ_IN)"},
      {"D0=A,D1=B,D2=C,D3=D,D4=E,D5=F,D6=G,D7=H,RS_DQ=J,RST=K", "no line for E, CLK"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(board::ParseWiring(c.text, kLetters, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
