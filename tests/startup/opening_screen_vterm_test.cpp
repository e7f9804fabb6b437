// The opening screen as the caller's terminal shows it: the real kit's bytes
// for the example shop, read back through libvterm, cell by cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/caller_view.h"
#include "support/kit_session.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

// Colour numbers as an ANSI terminal reports them.
constexpr int kAnsiRed = 1;
constexpr int kAnsiGreen = 2;
constexpr int kAnsiYellow = 3;
constexpr int kAnsiMagenta = 5;
constexpr int kAnsiWhite = 7;
constexpr int kPlain = -1;  // the terminal's plain light grey, not bright

struct Piece {
  int row;
  int col;
  std::string text;
  int colour;  // an ANSI colour, shown bright; kPlain for plain grey
};

// The opening screen as a caller should see it, a later piece over an earlier one.
std::vector<Piece> OpeningPieces() {
  return {
      // A 17-wide box centred on rows 1 to 3: columns 32 to 48.
      {1, 32, "\xDA" + std::string(15, '\xC4') + "\xBF", kAnsiMagenta},
      {2, 32, "\xB3" + std::string(15, ' ') + "\xB3", kAnsiMagenta},
      {3, 32, "\xC0" + std::string(15, '\xC4') + "\xD9", kAnsiMagenta},
      {2, 35, "Vendaric 1.1", kAnsiYellow},
      {5, 27, "Compiled: December 31, 1991", kAnsiGreen},
      {7, 29, "OnLine Retail Sales Door", kAnsiRed},
      {9, 21, "For PCBoard 14.x, GAP 5.x, RBBS-PC 17.x,", kAnsiWhite},
      {10, 21, "Spitfire 3.x, Wildcat! 2.x, Wildcat! 3.x", kAnsiWhite},
      // The kit's prompt while it waits, on the row after the last empty line.
      {12, 1, "Press any key to continue...", kPlain},
  };
}

// The expected glyphs of all 24 rows and the colour of every cell that is not blank.
struct Picture {
  std::vector<std::string> rows = std::vector<std::string>(24, std::string(80, ' '));
  std::vector<std::vector<int>> colour =
      std::vector<std::vector<int>>(24, std::vector<int>(80, kPlain));
};

Picture Paint(const std::vector<Piece>& pieces) {
  Picture p;
  for (const Piece& piece : pieces) {
    for (std::size_t k = 0; k < piece.text.size(); ++k) {
      const std::size_t c = static_cast<std::size_t>(piece.col - 1) + k;
      p.rows[piece.row - 1][c] = piece.text[k];
      if (piece.text[k] != ' ') p.colour[piece.row - 1][c] = piece.colour;
    }
  }
  return p;
}

// Glyphs everywhere; colour and brightness on every glyph that is not blank.
testing::AssertionResult Shows(const VtermScreen& term, const Picture& picture) {
  for (int r = 1; r <= 24; ++r) {
    if (term.Row(r) != picture.rows[r - 1]) {
      return testing::AssertionFailure()
             << "row " << r << "\nexpected |" << picture.rows[r - 1] << "|\nscreen:\n"
             << Dump(term);
    }
    for (int c = 1; c <= 80; ++c) {
      if (picture.rows[r - 1][c - 1] == ' ') continue;
      const int want = picture.colour[r - 1][c - 1];
      const int fg = term.ForegroundAt(r, c);
      const bool bold = term.BoldAt(r, c);
      if (want == kPlain ? (fg != 7 || bold) : (fg != want || !bold)) {
        return testing::AssertionFailure() << "row " << r << " col " << c << ": colour " << fg
                                           << (bold ? " bright" : "") << ", expected " << want;
      }
    }
  }
  return testing::AssertionSuccess();
}

// The screen during the wait for key k of a finished session: all bytes up to it, in order.
VtermScreen& ScreenAt(VtermScreen& term, const KitSession& session, std::size_t k) {
  for (std::size_t j = 0; j <= k; ++j) term.Feed(session.PaintBefore(j));
  return term;
}

TEST(OpeningScreenTest, ShowsTheBoxTheNameAndTheLinesInPlaceAndInColour) {
  const ShopCopy shop("CP437");
  KitSession session({"-L", shop.Config()});
  session.Keys({" "});
  EXPECT_EQ(session.Run(), 0);
  VtermScreen term(24, 80, VtermScreen::Wire::Cp437);
  EXPECT_TRUE(Shows(ScreenAt(term, session, 0), Paint(OpeningPieces())));
  // The whole screen goes out in one write while the door waits.
  EXPECT_EQ(session.WritesBefore(0), 1);
}

TEST(OpeningScreenTest, AUtf8WireShowsTheSameScreenInUtf8) {
  const ShopCopy shop("UTF8");
  KitSession session({"-L", shop.Config()});
  session.Keys({" "});
  EXPECT_EQ(session.Run(), 0);
  const std::string bytes = session.PaintBefore(0);
  // The box's corners travel as UTF-8, never as code page 437 bytes.
  EXPECT_NE(bytes.find("\xE2\x94\x8C"), std::string::npos);  // the top left corner
  EXPECT_NE(bytes.find("\xE2\x94\x98"), std::string::npos);  // the bottom right corner
  EXPECT_EQ(bytes.find('\xDA'), std::string::npos);
  VtermScreen term(24, 80, VtermScreen::Wire::Utf8);
  EXPECT_TRUE(Shows(ScreenAt(term, session, 0), Paint(OpeningPieces())));
}

// Any key leads on to the main menu, and the key is used up by the opening
// screen: a "q", a "1" or a department letter does not act on the menu. A
// cursor key is swallowed whole, so its final letter never reaches the menu.
TEST(OpeningScreenTest, AnyKeyLeadsToTheMainMenuAndIsNotPassedOn) {
  const ShopCopy shop("CP437");
  const std::vector<std::vector<std::string>> cases = {{" "}, {"\r"}, {"\r\n"}, {"q"},
                                                       {"Q"}, {"1"},  {"A"},    {"\x1b[A", " "}};
  for (const auto& keys : cases) {
    SCOPED_TRACE(testing::PrintToString(keys));
    KitSession session({"-L", shop.Config()});
    session.Keys(keys);
    EXPECT_EQ(session.Run(), 0);  // the line ends while the main menu waits
    VtermScreen term(24, 80, VtermScreen::Wire::Cp437);
    term.Feed(session.Line().Output());
    EXPECT_TRUE(ShowsAt(term, 2, 4, "Blue Heron Computer Supply  ")) << Dump(term);
    EXPECT_TRUE(ShowsAt(term, 4, 8, "Modems & Communications")) << Dump(term);
  }
}

// A UTF-8 caller's key reaches the door as its code page 437 glyph; a key
// with no such glyph is no key at all, and the opening screen keeps waiting.
TEST(OpeningScreenTest, AUtf8KeyWithoutACp437GlyphDoesNotDismissIt) {
  const ShopCopy shop("UTF8");
  struct Case {
    const char* key;
    bool dismisses;
  };
  const Case cases[] = {
      {"\xC3\xA9", true},       // e acute, 0x82 in code page 437
      {"\xE2\x82\xAC", false},  // the euro sign
      {"\xE2\x9C\x93", false},  // a check mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.key)));
    KitSession session({"-L", shop.Config()});
    session.Keys({c.key});
    EXPECT_EQ(session.Run(), 0);  // the line ends after the key
    VtermScreen term(24, 80, VtermScreen::Wire::Utf8);
    ScreenAt(term, session, 1);
    EXPECT_EQ(ShowsAt(term, 2, 4, "Blue Heron Computer Supply"), c.dismisses) << Dump(term);
    EXPECT_EQ(ShowsAt(term, 7, 29, "OnLine Retail Sales Door"), !c.dismisses) << Dump(term);
  }
}

}  // namespace
}  // namespace vendaric
