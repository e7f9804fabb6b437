// The screen model's cursor rules (wrap, scroll, clamps, tabs, erases) and
// the reading of text and ANSI files into it, broken files included.
#include "doorkit/screen/screen_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "doorkit/screen/ansi_codes.h"
#include "doorkit/screen/screen_writer.h"

namespace vendaric {
namespace {

// Rows and columns count from 1, and the attribute is not compared. Blanks typed at the end of a
// row can't be told from empty cells, because both are cut.
std::string RowText(const ScreenModel& m, int r) {
  std::string text;
  for (int c = 1; c <= ScreenModel::kCols; ++c) text.push_back(static_cast<char>(m.At(r, c).glyph));
  // On a row of blanks the search returns npos, and npos + 1 wraps to 0, so the result is an empty
  // string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void PutText(ScreenModel& m, const std::string& text) {
  for (char ch : text) m.Put(static_cast<std::uint8_t>(ch));
}

TEST(ScreenModel, GlyphAfterColumn80GoesToTheNextRow) {
  ScreenModel m(24);
  // 'a' goes to column 79 and 'b' to column 80.
  m.MoveTo(3, 79);
  PutText(m, "ab");
  // The cursor waits on column 80 until the next glyph comes.
  EXPECT_EQ(m.Row(), 3);
  EXPECT_EQ(m.Col(), 80);
  EXPECT_TRUE(m.WrapPending());
  // The pending wrap is carried out first, so 'c' lands at row 4, column 1 and leaves the cursor
  // on column 2.
  m.Put('c');
  EXPECT_EQ(m.At(4, 1).glyph, 'c');
  EXPECT_EQ(m.Row(), 4);
  EXPECT_EQ(m.Col(), 2);
  // A new line right after column 80 moves one row, not two.
  m.MoveTo(5, 80);
  m.Put('d');
  // The return has to drop the pending wrap. If it stayed owed, the line feed could end on row 7
  // instead of row 6.
  m.CarriageReturn();
  m.LineFeed();
  EXPECT_EQ(m.Row(), 6);
  EXPECT_EQ(m.Col(), 1);
}

TEST(ScreenModel, WritingBelowTheLastRowScrolls) {
  ScreenModel m(3);
  // "one" marks row 1, so its loss shows that the top row went out with the scroll.
  PutText(m, "one");
  m.MoveTo(3, 80);
  m.Put('x');
  // Filling the last cell of the screen does not scroll yet; the next glyph does.
  EXPECT_EQ(m.Scrolls(), 0u);
  m.Put('y');
  EXPECT_EQ(m.Scrolls(), 1u);
  EXPECT_EQ(RowText(m, 1), "");
  // The 'x' moves up from row 3 but stays in column 80, hence 79 blanks before it.
  EXPECT_EQ(RowText(m, 2), std::string(79, ' ') + "x");
  EXPECT_EQ(RowText(m, 3), "y");
  // A line feed on the last row scrolls and keeps the column.
  m.LineFeed();
  EXPECT_EQ(m.Scrolls(), 2u);
  EXPECT_EQ(m.Row(), 3);
  EXPECT_EQ(m.Col(), 2);
  EXPECT_EQ(RowText(m, 2), "y");
}

TEST(ScreenModel, MovesStayOnTheScreen) {
  struct Case {
    int row, col, by_rows, by_cols, want_row, want_col;
  };
  // The wanted position is the one after both calls. For example, 10 rows down and 50 up gives
  // -40, which is held at row 1. The huge steps check that the sum is clamped too: 10 + 2000000000
  // ends at column 80.
  const Case cases[] = {
      {0, 0, 0, 0, 1, 1},
      {-5, 200, 0, 0, 1, 80},
      {99, 40, 0, 0, 24, 40},
      {10, 10, -50, 0, 1, 10},
      {10, 10, 0, 2000000000, 10, 80},
      {10, 10, 2000000000, -2000000000, 24, 1},
  };
  for (const auto& c : cases) {
    ScreenModel m(24);
    m.MoveTo(c.row, c.col);
    m.MoveBy(c.by_rows, c.by_cols);
    EXPECT_EQ(m.Row(), c.want_row) << c.row << "," << c.col;
    EXPECT_EQ(m.Col(), c.want_col) << c.row << "," << c.col;
  }
}

TEST(ScreenModel, TabsEraseLeftAndByteZero) {
  ScreenModel m(24);
  // Stops are eight columns apart: 1, 9, 17 and so on to 73. A tab on a stop goes to the next one,
  // and from 73, where the next would be 81, it ends at column 80.
  const int tabs[][2] = {{1, 9}, {8, 9}, {9, 17}, {72, 73}, {73, 80}, {80, 80}};
  for (const auto& t : tabs) {
    m.MoveTo(1, t[0]);
    m.Tab();
    EXPECT_EQ(m.Col(), t[1]) << "tab from " << t[0];
  }
  m.MoveTo(2, 1);
  PutText(m, "ab");
  // The cursor is on column 3 after "ab", so it steps back to column 2 and blanks the 'b' there.
  m.EraseLeft();
  EXPECT_EQ(RowText(m, 2), "a");
  EXPECT_EQ(m.Col(), 2);
  m.MoveTo(2, 1);
  m.EraseLeft();  // nothing left of column 1
  EXPECT_EQ(RowText(m, 2), "a");
  // After a glyph in column 80 the erase takes that glyph.
  m.MoveTo(3, 80);
  m.Put('z');
  // With the wrap pending the cursor is still on column 80, on the 'z' itself. Stepping back first
  // would blank column 79 and leave the 'z'.
  m.EraseLeft();
  EXPECT_EQ(RowText(m, 3), "");
  EXPECT_EQ(m.Col(), 80);
  m.MoveTo(4, 1);
  m.Put(0);
  EXPECT_EQ(m.At(4, 1).glyph, ' ');
}

TEST(ScreenModel, ClearIsBlankPlainAndHome) {
  ScreenModel m(24);
  // A colour is set first so that a clear which filled with the current attribute would fail the
  // comparison with a default cell. The code ESC[2J in a file differs: it takes the current
  // background.
  m.SetAttribute(MakeAttribute(7, 1, true, false));
  m.MoveTo(5, 5);
  PutText(m, "text");
  m.Clear();
  EXPECT_EQ(m.Clears(), 1u);
  EXPECT_EQ(m.At(5, 5), Cell{});
  EXPECT_EQ(m.Row(), 1);
  EXPECT_EQ(m.Col(), 1);
}

// What a file leaves in the model: the first rows (trailing blanks cut) and
// the cursor.
struct FileCase {
  const char* what;
  std::string bytes;
  // Only the rows listed are compared, from row 1 down; an empty string demands a blank row.
  std::vector<std::string> rows;
  int row, col;
};

TEST(FileReading, FollowsControlsAndCursorCodes) {
  // In "relative moves", 'a' goes to row 1, column 10, 'b' to row 2, column 11 and 'c' to column
  // 15. Five back from 16 is 11, so 'd' replaces 'b'. A count of 0 moves by one, from 12 to 13,
  // where 'e' goes, leaving column 14. The last case splits its string because "\x1b7c" would be
  // read as one long hex escape.
  const FileCase cases[] = {
      {"CR LF", "ab\r\ncd", {"ab", "cd"}, 2, 3},
      {"bare LF starts a new line", "ab\ncd", {"ab", "cd"}, 2, 3},
      {"tab", "a\tb", {"a       b"}, 1, 10},
      {"backspace moves back only", "abc\b\bX", {"aXc"}, 1, 3},
      {"position H and f", "\x1b[2;3Hx\x1b[3;1fy", {"", "  x", "y"}, 3, 2},
      {"position defaults", "\x1b[2;5H\x1b[Hx\x1b[;4Hy", {"x  y"}, 1, 5},
      {"relative moves",
       "\x1b[3;10H\x1b[2Aa\x1b[Bb\x1b[3Cc\x1b[5Dd\x1b[0Ce",
       {"         a", "          d e c"},
       2,
       14},
      {"moves stop at the edges", "\x1b[99A\x1b[200Dx\x1b[999;999Hz", {"x"}, 24, 80},
      {"save and restore", "ab\x1b[s\x1b[5;5Hx\x1b[uc", {"abc", "", "", "", "    x"}, 1, 4},
      {"erase to line end", "abcdef\x1b[1;3H\x1b[K", {"ab"}, 1, 3},
      {"erase line start", "abcdef\x1b[1;3H\x1b[1K", {"   def"}, 1, 3},
      {"erase whole line", "abc\r\nxyz\x1b[2K\x1b[Ay", {"abcy", ""}, 1, 5},
      {"erase below", "ab\r\ncd\r\nef\x1b[2;2H\x1b[J", {"ab", "c", ""}, 2, 2},
      {"erase above", "ab\r\ncd\r\nef\x1b[2;1H\x1b[1J", {"", " d", "ef"}, 2, 1},
      {"erase all homes the cursor", "ab\r\ncd\x1b[2Jx", {"x", ""}, 1, 2},
      {"other controls are glyphs", "a\x07\x0c\x01", {"a\x07\x0c\x01"}, 1, 5},
      {"unfinished code at the end is dropped", "ab\x1b[12", {"ab"}, 1, 3},
      {"lone escape at the end is dropped", "ab\x1b", {"ab"}, 1, 3},
      {"broken code: the control after it still counts", "ab\x1b[1\r\nc", {"ab", "c"}, 2, 2},
      {"huge parameter", "\x1b[99999999999999999999Cx", {std::string(79, ' ') + "x"}, 1, 80},
      {"unfollowed codes leave the model alone",
       "a\x1b[?25lb\x1b"
       "7c\x1b[3Sd",
       {"abcd"},
       1,
       5},
  };
  for (const auto& c : cases) {
    ScreenWriter w;
    w.Clear();
    w.ShowFileBytes(c.bytes);
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      EXPECT_EQ(RowText(w.Model(), static_cast<int>(r) + 1), c.rows[r])
          << c.what << ", row " << r + 1;
    }
    EXPECT_EQ(w.Row(), c.row) << c.what;
    EXPECT_EQ(w.Col(), c.col) << c.what;
  }
}

TEST(FileReading, FollowsColourCodes) {
  struct Case {
    const char* what;
    std::string bytes;
    Attribute want;
  };
  // MakeAttribute takes foreground, background, bright and blink. Its colour numbers have red and
  // blue the other way round from the ANSI codes: 31 gives 4, 34 gives 1 and 43 gives 6.
  const Case cases[] = {
      {"bright red", "\x1b[1;31mx", MakeAttribute(4, 0, true, false)},
      {"blue on white", "\x1b[34;47mx", MakeAttribute(1, 7, false, false)},
      {"reverse swaps the colours", "\x1b[34;47;7mx", MakeAttribute(7, 1, false, false)},
      {"reverse off", "\x1b[34;47;7;27mx", MakeAttribute(1, 7, false, false)},
      {"blink, bright off", "\x1b[1;5;22mx", MakeAttribute(7, 0, false, true)},
      {"blink off", "\x1b[5m\x1b[25mx", kPlainAttribute},
      {"default colours", "\x1b[33;44m\x1b[39;49mx", kPlainAttribute},
      {"reset", "\x1b[1;33;44m\x1b[mx", kPlainAttribute},
      {"cyan and yellow", "\x1b[36m\x1b[43mx", MakeAttribute(3, 6, false, false)},
      {"known parts of a code with an unknown one", "\x1b[4;32mx",
       MakeAttribute(2, 0, false, false)},
      {"erase takes the background", "\x1b[44m\x1b[2J", MakeAttribute(7, 1, false, false)},
  };
  for (const auto& c : cases) {
    ScreenWriter w;
    w.Clear();
    w.ShowFileBytes(c.bytes);
    // The last case writes no glyph, so this cell's colour comes from the erase alone.
    EXPECT_EQ(int(w.Model().At(1, 1).attr), int(c.want)) << c.what;
  }
  // A file starts from the colour the kit last set.
  ScreenWriter w;
  w.SetColour(2);
  w.ShowFileBytes("a\x1b[31mb");
  EXPECT_EQ(w.Model().At(1, 1).attr, KitColourAttribute(2));
  // Code 31 changes only the foreground; the bright bit is carried over from the kit's colour.
  EXPECT_EQ(w.Model().At(1, 2).attr, MakeAttribute(4, 0, true, false));
}

TEST(FileReading, RandomBytesNeverBreakTheModelOrTheWire) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (const bool ansi : {true, false}) {
    // One writer takes all 2000 files of a mode, so each file also meets the cursor and colours
    // the one before it left.
    ScreenWriter w({ansi, Charset::Cp437, true, 24});
    for (int file = 0; file < 2000; ++file) {
      std::string bytes;
      const int length = static_cast<int>(rng() % 200);
      for (int i = 0; i < length; ++i) {
        // Escapes and digits often, so that codes of every shape appear.
        const unsigned kind = rng() % 8;
        // Three kinds in eight are forced to an escape, a bracket or a digit; the other five take
        // any byte value, zero included.
        bytes.push_back(kind == 0   ? '\x1b'
                        : kind == 1 ? '['
                        : kind == 2 ? static_cast<char>('0' + rng() % 10)
                                    : static_cast<char>(rng() % 256));
      }
      // About one file in ten starts on a cleared screen.
      if (rng() % 10 == 0) w.Clear();
      w.ShowFileBytes(bytes);
      ASSERT_GE(w.Row(), 1);
      ASSERT_LE(w.Row(), 24);
      ASSERT_GE(w.Col(), 1);
      ASSERT_LE(w.Col(), 80);
      const std::string out = w.TakeOutput();
      if (!ansi) {
        // Without ANSI no escape may go out, however many the file held.
        ASSERT_EQ(out.find('\x1b'), std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace vendaric
