// The menu frame as the caller sees it: its rows, glyphs, dividers, colours
// and minutes box, and the kit calls behind it.
#include "screens/menu_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screens_fixture.h"

namespace vendaric {
namespace {

// The cast matches the unsigned count of the string constructor, so n must not be negative: -1
// would become a huge length and throw.
std::string Rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// The frame's rows written out from the glyph bytes, independently of the code.
std::string ExpectedRow(int r) {
  const std::string v = "\xB3";
  const std::string eq = "\xCD";
  if (r == 1) return " \xD5" + Rep('\xCD', 76) + "\xB8";
  if (r == 2) return " " + v + Rep(' ', 76) + v;
  if (r == 3) return " \xC6" + Rep('\xCD', 3) + "\xD1" + Rep('\xCD', 72) + "\xB5";
  if (r >= 4 && r <= 13) {
    // Row 4 gives 'A' + 0 and row 13 gives 'A' + 9, which is 'J'. The sum is an int, so it is cast
    // back to char before it becomes a one-character string.
    return " " + v + " " + std::string(1, static_cast<char>('A' + r - 4)) + " " + v + Rep(' ', 72) + v;
  }
  if (r == 14) return " " + v + Rep('\xCD', 3) + v + Rep('\xCD', 63) + "\xD1" + Rep('\xCD', 8) + v;
  if (r == 15) return " " + v + " 1 " + v + " Ordering Section          " + Rep(' ', 36) + v + "[     ] " + v;
  // Six characters up to the key's divider, 27 of words and 36 blanks make 69, so the box divider
  // falls in column 70 and the bracket in 71.
  if (r == 16) return " " + v + " Q " + v + " Quit     " + Rep(' ', 53) + v + "MINLEFT " + v;
  if (r == 17) return " \xC6" + Rep('\xCD', 3) + "\xCF" + Rep('\xCD', 63) + "\xCF" + Rep('\xCD', 8) + "\xB5";
  // Row 18 ends up here, as would any number not matched above.
  return " \xD4" + Rep('\xCD', 76) + "\xBE";
}

class MenuFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { DrawMenuFrame(s.door); }
  ScreenSession s;
};

TEST_F(MenuFrameTest, EighteenRowsOfExactGlyphsFromTheTopLeftCorner) {
  for (int r = 1; r <= 18; ++r) {
    // The picture is measured before it is used, so a miscounted literal stops the test here
    // instead of passing for a wrong frame. Screen rows are 80 wide, hence the blank added in the
    // comparison.
    ASSERT_EQ(ExpectedRow(r).size(), 79u) << "fixture row " << r;
    EXPECT_EQ(s.kit.Row(r), ExpectedRow(r) + " ") << "row " << r;
  }
  for (int r = 19; r <= FakeDoorKit::kRows; ++r) EXPECT_EQ(s.kit.Row(r), Rep(' ', 80)) << "row " << r;
  // Nothing follows the bottom border: the cursor waits at the start of row 19.
  EXPECT_EQ(s.kit.CursorRow(), 19);
  EXPECT_EQ(s.kit.CursorCol(), 1);
}

TEST_F(MenuFrameTest, EveryRowIsSeventyNineCharactersOfPiecesClosedByOneLineEnd) {
  int rows = 0;
  std::size_t width = 0;
  for (const KitCall& call : s.kit.calls) {
    if (call.op == "ClearScreen") continue;
    ASSERT_TRUE(call.op == "ShowText" || call.op == "ShowLine") << call.op;
    // The frame places nothing: every piece follows the previous one.
    EXPECT_EQ(call.row, 0);
    EXPECT_EQ(call.col, 0);
    EXPECT_EQ(call.centre, 0);
    width += call.text.size();
    if (call.op == "ShowLine") {
      ++rows;
      EXPECT_EQ(width, 79u) << "row " << rows;
      // Each row is measured from zero, so a width left over after the loop belongs to pieces that
      // no ShowLine closed.
      width = 0;
    }
  }
  EXPECT_EQ(rows, 18);
  EXPECT_EQ(width, 0u) << "pieces left after the bottom border";
}

TEST_F(MenuFrameTest, DividersStandInColumnsSixAndSeventyOnTheirRowsOnly) {
  const auto glyph = [&](int r, int c) { return s.kit.Row(r)[static_cast<std::size_t>(c - 1)]; };
  for (int r = 1; r <= 18; ++r) {
    // Zero means that the row has no divider here. Row 14 keeps the plain vertical in this column,
    // while column 70 has its tee on that row.
    char six = r == 3 ? '\xD1' : r == 17 ? '\xCF' : (r >= 4 && r <= 16) ? '\xB3' : 0;
    if (six != 0) {
      EXPECT_EQ(glyph(r, 6), six) << "row " << r;
    } else {
      EXPECT_NE(glyph(r, 6), '\xB3') << "row " << r;
    }
    char seventy = r == 14 ? '\xD1' : r == 17 ? '\xCF' : (r == 15 || r == 16) ? '\xB3' : 0;
    if (seventy != 0) {
      EXPECT_EQ(glyph(r, 70), seventy) << "row " << r;
    } else {
      EXPECT_NE(glyph(r, 70), '\xB3') << "row " << r;
    }
    EXPECT_EQ(glyph(r, 1), ' ') << "row " << r;
  }
  // The title row has no divider at all.
  EXPECT_EQ(s.kit.Row(2).substr(2, 76), Rep(' ', 76));
}

TEST_F(MenuFrameTest, MinutesBoxLeavesFiveBlankColumnsFromSeventyTwo) {
  EXPECT_EQ(s.kit.Row(15).substr(70, 7), "[     ]");
  EXPECT_EQ(s.kit.Row(15).substr(kMinutesCol - 1, 5), "     ");
  // kMinutesCol counts from 1, so its own index is one less and the bracket's two less. With the
  // bracket at index 70, the minutes start in column 72.
  EXPECT_EQ(s.kit.Row(15)[kMinutesCol - 2], '[');
  EXPECT_EQ(s.kit.Row(16).substr(70, 7), "MINLEFT");
  EXPECT_EQ(s.kit.Row(15)[77], ' ');
  EXPECT_EQ(s.kit.Row(16)[77], ' ');
}

TEST_F(MenuFrameTest, ColoursOfBordersKeysAndLabels) {
  struct Cell {
    int row, col;
    std::int16_t colour;
  };
  // Neighbouring cells pin down where a colour ends, blanks included. The 26 characters of the
  // ordering label fill columns 8 to 33, so 33 has colour 4 and 34 is back to 3; the nine of "Quit
  // " end at 16 in the same way.
  const Cell cells[] = {
      {1, 1, 3},  {1, 2, 3},   {1, 79, 3},  {2, 40, 3},  {3, 6, 3},   {4, 3, 3},
      {4, 4, 5},  {13, 4, 5},  {8, 6, 3},   {10, 40, 3}, {14, 70, 3}, {15, 4, 5},
      {15, 8, 4}, {15, 33, 4}, {15, 34, 3}, {15, 70, 3}, {15, 71, 6}, {15, 74, 6},
      {15, 77, 6}, {15, 78, 3}, {16, 4, 1}, {16, 8, 1},  {16, 16, 1}, {16, 17, 3},
      {16, 71, 6}, {16, 77, 6}, {16, 79, 3}, {17, 2, 3}, {18, 79, 3},
  };
  for (const Cell& cell : cells) {
    EXPECT_EQ(s.kit.ColourAt(cell.row, cell.col), cell.colour)
        << "row " << cell.row << " column " << cell.col;
  }
}

TEST_F(MenuFrameTest, OnlyTheTwoWordPiecesArePrepared) {
  std::vector<std::string> prepared;
  for (const KitCall& call : s.kit.calls) {
    if (call.prepared) prepared.push_back(call.text);
  }
  // The padding belongs to the prepared text, and the order counts too. The extra parentheses keep
  // the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(prepared, (std::vector<std::string>{"Ordering Section          ", "Quit     "}));
}

TEST_F(MenuFrameTest, DrawingTwiceShowsOneFrameOnAClearedScreen) {
  std::vector<std::string> once;
  for (int r = 1; r <= FakeDoorKit::kRows; ++r) once.push_back(s.kit.Row(r));
  DrawMenuFrame(s.door);
  for (int r = 1; r <= FakeDoorKit::kRows; ++r) EXPECT_EQ(s.kit.Row(r), once[r - 1]) << "row " << r;
  // One clear comes from SetUp and one from this test. Without the second, drawing would go on
  // from row 19, where the first frame left the cursor.
  EXPECT_EQ(s.kit.clears, 2);
}

TEST(EntryKeysTest, OnlyTheTenUpperCaseLettersAsWholeTextsAreEntries) {
  struct Case {
    const char* key;
    int entry;
  };
  // K is the first letter past the range, and "AB" and "A " start with a valid letter but are
  // longer than one character, so a check of the first character alone would fail here.
  const Case cases[] = {{"A", 1}, {"E", 5}, {"J", 10}, {"a", 0}, {"j", 0}, {"K", 0},
                        {"", 0},  {"AB", 0}, {"A ", 0}, {"1", 0}, {"Q", 0}};
  for (const Case& c : cases) EXPECT_EQ(EntryNumber(c.key), c.entry) << '"' << c.key << '"';
}

}  // namespace
}  // namespace vendaric
