// The painter's encoder by what it costs: a menu repainted by difference or
// in full, and REP for runs of one glyph.
#include "doorkit/screen/painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorkit/screen/ansi_codes.h"
#include "doorkit/screen/screen_writer.h"
#include "support/screen_checks.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

TEST(MenuCost, RepaintingTheSameMenuCostsAlmostNothing) {
  ScreenWriter writer;
  VtermScreen term;
  term.Feed(writer.StartBytes());
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  const std::string first = writer.TakeOutput();
  term.Feed(first);
  ASSERT_TRUE(ShowsModel(term, writer.Model()));
  RecordProperty("first_paint_bytes", static_cast<int>(first.size()));
  // All ten key letters are visited one row down each with a cursor down
  // (never a bare LF, which a board may send as CR LF); the example shop's
  // menu, with seven departments, is held to 1000 bytes by the benchmark.
  EXPECT_LE(first.size(), 1010u);

  // An unknown key: the menu clears and draws itself again.
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  const std::string again = writer.TakeOutput();
  EXPECT_LE(again.size(), 20u) << testing::PrintToString(again);

  // A department menu on the same frame sends only what differs.
  DrawMenu(writer, "The Vendaric Shop-Books and Magazines", kItems);
  const std::string department = writer.TakeOutput();
  term.Feed(department);
  EXPECT_TRUE(ShowsModel(term, writer.Model()));
  RecordProperty("department_bytes", static_cast<int>(department.size()));
  EXPECT_LE(department.size(), 400u);
}

TEST(MenuCost, WithoutPaintingByDifferenceAClearRepaintsInFull) {
  ScreenWriter writer({true, Charset::Cp437, false, 24});
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  const std::string first = writer.TakeOutput();
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  const std::string again = writer.TakeOutput();
  EXPECT_EQ(again.find(ClearAll()) != std::string::npos, true);
  EXPECT_GT(again.size(), first.size() / 2);
  // Without a clear, only the change goes out.
  writer.MoveTo(15, 72);
  writer.Write(" 44");
  EXPECT_LE(writer.TakeOutput().size(), 12u);
}

// REP goes out for a run of one glyph in one colour on one row, only where it
// is shorter, and always right after the glyph it repeats.
TEST(RepeatCodes, RunsOfOneGlyphInOneColourOnOneRow) {
  struct Piece {
    int row, col, colour;
    std::string text;
  };
  struct Case {
    const char* what;
    TerminalOptions options;
    std::vector<Piece> pieces;
    std::vector<std::string> repeats;  ///< every REP sent, in order
  };
  const TerminalOptions cp437{true, Charset::Cp437, true, 24, true};
  const TerminalOptions utf8{true, Charset::Utf8, true, 24, true};
  const std::string rule(76, kRuleGlyph);
  const Case cases[] = {
      {"a rule of 76", cp437, {{1, 3, 3, rule}}, {"\x1b[75b"}},
      {"one run per colour", cp437, {{1, 1, 3, std::string(10, kRuleGlyph)}, {1, 11, 6, std::string(10, kRuleGlyph)}},
       {"\x1b[9b", "\x1b[9b"}},
      {"five glyphs are no shorter as REP", cp437, {{1, 1, 3, "xxxxx"}}, {}},
      {"six are", cp437, {{1, 1, 3, "yyyyyy"}}, {"\x1b[5b"}},
      {"two box glyphs on UTF-8 are no shorter", utf8, {{1, 1, 3, std::string(2, kRuleGlyph)}}, {}},
      {"three are", utf8, {{1, 1, 3, std::string(3, kRuleGlyph)}}, {"\x1b[2b"}},
      {"never past the row's end", cp437, {{1, 71, 3, std::string(20, kRuleGlyph)}}, {"\x1b[9b", "\x1b[9b"}},
      {"off", {true, Charset::Cp437, true, 24, false}, {{1, 3, 3, rule}}, {}},
      {"never to a plain caller", {false, Charset::Cp437, true, 24, true}, {{1, 3, 3, rule}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenWriter writer(c.options);
    VtermScreen term(24, 80, WireOf(c.options.charset));
    std::string out = writer.StartBytes();
    writer.Clear();
    for (const Piece& piece : c.pieces) {
      writer.MoveTo(piece.row, piece.col);
      writer.SetColour(piece.colour);
      writer.Write(piece.text);
    }
    writer.MoveTo(10, 1);
    out += writer.TakeOutput();
    std::vector<std::string> repeats;
    for (std::size_t at = FindRepeat(out); at != std::string::npos; at = FindRepeat(out, at + 1)) {
      repeats.push_back(out.substr(at, out.find('b', at) + 1 - at));
      // The glyph it repeats is the byte (or UTF-8 sequence) just before it.
      ASSERT_GT(at, 0u);
      const auto before = static_cast<unsigned char>(out[at - 1]);
      EXPECT_TRUE(before >= 0x80 || (before >= 'x' && before <= 'y')) << testing::PrintToString(out);
    }
    EXPECT_EQ(repeats, c.repeats) << testing::PrintToString(out);
    if (c.options.ansi) {
      term.Feed(out);
      EXPECT_TRUE(ShowsModel(term, writer.Model()));
    }
  }
}

}  // namespace
}  // namespace vendaric
