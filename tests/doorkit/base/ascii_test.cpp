// Case folding in the ASCII letters only: the letters' edges, the bytes
// beside them, and code page 437's own letters, which never fold.
#include "doorkit/base/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace vendaric {
namespace {

TEST(Ascii, OnlyTheAsciiLettersChangeCase) {
  struct Case {
    std::string text, upper, lower;
  };
  const Case cases[] = {
      {"", "", ""},
      {"door.sys", "DOOR.SYS", "door.sys"},
      {"DorInfo1.Def", "DORINFO1.DEF", "dorinfo1.def"},
      {"azAZ", "AZAZ", "azaz"},
      // The bytes on each side of the two ranges: @ [ ` { differ from
      // letters by the case bit alone, and must stay.
      {"@[`{", "@[`{", "@[`{"},
      {"0-9 ~\x7F", "0-9 ~\x7F", "0-9 ~\x7F"},
      // CP437 a-umlaut and A-umlaut, e-acute and E-acute, the Latin-1 bytes
      // of a folding locale, 0xFF: never touched.
      {"\x84\x8E\x82\x90", "\x84\x8E\x82\x90", "\x84\x8E\x82\x90"},
      {"\xC1\xE1\xC9\xE9\xFF", "\xC1\xE1\xC9\xE9\xFF", "\xC1\xE1\xC9\xE9\xFF"},
      {std::string("a\0b", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AsciiUpper(c.text), c.upper);
    EXPECT_EQ(AsciiLower(c.text), c.lower);
  }
  // Each byte on its own agrees with the texts.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(std::string(1, AsciiUpper(c)), AsciiUpper(std::string(1, c))) << b;
    EXPECT_EQ(std::string(1, AsciiLower(c)), AsciiLower(std::string(1, c))) << b;
  }
}

TEST(Ascii, LettersAndDigitsAreTheAsciiOnes) {
  struct Case {
    char c;
    bool letter, letter_or_digit;
  };
  const Case cases[] = {
      {'A', true, true},      {'Z', true, true},      {'a', true, true},
      {'z', true, true},      {'0', false, true},     {'9', false, true},
      {'@', false, false},    {'[', false, false},    {'`', false, false},
      {'{', false, false},    {'/', false, false},    {':', false, false},
      {'\x84', false, false}, {'\x8E', false, false}, {'\xC1', false, false},
      {'\xE9', false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
    EXPECT_EQ(IsAsciiLetter(c.c), c.letter);
    EXPECT_EQ(IsAsciiLetterOrDigit(c.c), c.letter_or_digit);
  }
}

TEST(Ascii, ComparisonsFoldTheLettersAndNothingElse) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"", "", true},
      {"DOOR.SYS", "door.sys", true},
      {"Log=", "LOG=", true},
      {"door.sys", "door.sy", false},
      {"door.sys", "door.syx", false},
      {"@", "`", false},  // one case bit apart, not letters
      {"[", "{", false},
      {"\x84", "\x8E", false},  // CP437's a- and A-umlaut
      {"\xE9", "\xC9", false},  // Latin-1's e- and E-acute
      {"\x84", "\x84", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal);
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal);
  }
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("com1:", "COM"));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("COM", "com"));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("anything", ""));
  EXPECT_FALSE(StartsWithIgnoringAsciiCase("CO", "COM"));
  EXPECT_FALSE(
      StartsWithIgnoringAsciiCase("\x8E"
                                  "COM",
                                  "\x84"
                                  "com"));
}

}  // namespace
}  // namespace vendaric
