// The sysop's colour codes in configured texts.
#include "doorkit/screen/colour_codes.h"

#include <gtest/gtest.h>

namespace vendaric {
namespace {

TEST(ColourCodes, TextWithoutCodesStandsAsItIs) {
  // Near misses stay text: "@X" ends before its two hex digits, Z is no hex digit, "|2" has one
  // digit, and 99 is no colour number.
  for (const char* text : {"Ordering Section          ", "Quit     ", "50% off | today", "me@example",
                           "@X", "@XZZ sale", "|99 bottles", "|2", ""}) {
    auto runs = SplitColourCodes(text);
    // Even the empty text gives one run, and the reads of runs[0] below rely on that.
    ASSERT_EQ(runs.size(), 1u) << text;
    EXPECT_EQ(runs[0].change, ColouredRun::Change::None);
    EXPECT_EQ(runs[0].text, text);
  }
}

TEST(ColourCodes, CodesBecomeColourChanges) {
  auto runs = SplitColourCodes("Big @X1ESALE@X07 now |12red|17|15!");
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs[0].text, "Big ");
  EXPECT_EQ(runs[1].change, ColouredRun::Change::Attribute);
  EXPECT_EQ(runs[1].value, 0x1E);
  EXPECT_EQ(runs[1].text, "SALE");
  EXPECT_EQ(runs[2].value, 0x07);
  EXPECT_EQ(runs[2].text, " now ");
  EXPECT_EQ(runs[3].change, ColouredRun::Change::Foreground);
  EXPECT_EQ(runs[3].value, 12);
  EXPECT_EQ(runs[4].change, ColouredRun::Change::Background);
  // Foregrounds end at 15, so 17 is background 17 - 16 = 1.
  EXPECT_EQ(runs[4].value, 1);
  // With "|15" following directly, this run has no text but still carries its background change.
  EXPECT_EQ(runs[4].text, "");
  EXPECT_EQ(runs[5].value, 15);
  EXPECT_EQ(runs[5].text, "!");
  EXPECT_EQ(WithoutColourCodes("Big @X1ESALE@X07 now |12red|17|15!"), "Big SALE now red!");
}

}  // namespace
}  // namespace vendaric
