// The escape sequences' builders and the cheapest cursor move: the shortest
// forms, and every move landing on its cell behind a board that sends LF as
// CR LF.
#include "doorkit/screen/ansi_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/vterm_screen.h"

namespace vendaric {
namespace {

TEST(EscapeCodes, BuildersGiveTheShortestForms) {
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {MoveTo(1, 1), "\x1b[H"},
      {MoveTo(12, 1), "\x1b[12H"},
      {MoveTo(3, 40), "\x1b[3;40H"},
      {CursorUp(1), "\x1b[A"},
      {CursorDown(7), "\x1b[7B"},
      {CursorForward(72), "\x1b[72C"},
      {CursorBack(2), "\x1b[2D"},
      {ClearAll(), "\x1b[H\x1b[2J"},
      {EraseToLineEnd(), "\x1b[K"},
      {SetScrollRegion(1, 24), "\x1b[1;24r"},
      {ResetScrollRegion(), "\x1b[r"},
      // Kit colours are bright: bold plus the ANSI number of the PC colour.
      {SetColour(1), "\x1b[0;1;34m"},
      {SetColour(3), "\x1b[0;1;36m"},
      {SetColour(4), "\x1b[0;1;31m"},
      {SetColour(6), "\x1b[0;1;33m"},
      {SetColour(7), "\x1b[0;1m"},
      {SetColour(0), "\x1b[m"},
      {SetColour(8), "\x1b[m"},
      // Only what changes: the colour alone between two bright colours ...
      {ChangeAttribute(KitColourAttribute(3), KitColourAttribute(5)), "\x1b[35m"},
      {ChangeAttribute(KitColourAttribute(2), KitColourAttribute(2)), ""},
      // ... and a reset where it is shorter than switching attributes off.
      {ChangeAttribute(KitColourAttribute(7), kPlainAttribute), "\x1b[m"},
      {ChangeAttribute(KitColourAttribute(2), kPlainAttribute), "\x1b[m"},
      {ChangeAttribute(MakeAttribute(2, 1, true, true), MakeAttribute(2, 1, false, true)),
       "\x1b[22m"},
      {ChangeAttribute(kPlainAttribute, MakeAttribute(7, 4, false, true)), "\x1b[5;41m"},
      // The written-out forms the sysop's pictures use, and the probe's question.
      {CursorPosition(19, 1), "\x1b[19;1H"},
      {GraphicRendition({0}), "\x1b[0m"},
      {GraphicRendition({0, 1, 5, 33, 44}), "\x1b[0;1;5;33;44m"},
      {CursorPositionQuestion(), "\x1b[6n"},
      {CursorPositionReport(1, 3), "\x1b[1;3R"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Every move lands on its cell whether the board passes LF as it is or as
// CR LF: no byte after a line feed may depend on the column the LF left.
TEST(CheapestMove, LandsTheSameWhenTheBoardSendsLfAsCrLf) {
  const int rows[] = {1, 2, 3, 7, 12, 23, 24};
  const int cols[] = {1, 2, 3, 4, 8, 9, 40, 73, 79, 80};
  VtermScreen as_sent, behind_board;
  for (int fr : rows) {
    for (int fc : cols) {
      for (int tr : rows) {
        for (int tc : cols) {
          const std::string bytes = MoveTo(fr, fc) + CheapestMove(fr, fc, tr, tc);
          as_sent.Feed(bytes);
          behind_board.Feed(LineFeedsAsCrLf(bytes));
          for (const VtermScreen* term : {&as_sent, &behind_board}) {
            ASSERT_EQ(term->CursorRow() * 100 + term->CursorCol(), tr * 100 + tc)
                << (term == &as_sent ? "as sent " : "LF as CR LF ") << fr << "," << fc
                << " -> " << tr << "," << tc;
          }
        }
      }
    }
  }
}

TEST(CheapestMove, ChoosesTheShortestEncoding) {
  struct Case {
    int from_row, from_col, to_row, to_col;
    std::string want;
  };
  const Case cases[] = {
      {5, 30, 5, 1, "\r"},          // carriage return
      {5, 30, 6, 30, "\x1b[B"},     // down, keeping the column
      {5, 30, 7, 1, "\r\n\n"},      // a new line twice, shorter than a position
      {5, 1, 7, 1, "\n\n"},         // line feeds alone from column 1
      {11, 30, 12, 2, "\r\n\x1b[C"},  // a new line and along, not LF and back
      {5, 3, 6, 2, "\x1b[B\b"},     // down and back, not LF and a column the LF decided
      {5, 30, 5, 28, "\b\b"},       // a short step back
      {5, 30, 5, 20, "\x1b[10D"},   // a long one
      {5, 30, 5, 31, "\x1b[C"},     // forward by one
      {5, 30, 5, 75, "\x1b[45C"},   // forward by many
      {5, 30, 5, 2, "\r\x1b[C"},    // back to the row's start, then forward
      {5, 30, 2, 30, "\x1b[3A"},    // up
      {5, 30, 16, 30, "\x1b[11B"},  // far down: one code, not eleven line feeds
      {20, 70, 1, 1, "\x1b[H"},     // home
      {20, 70, 3, 8, "\x1b[3;8H"},  // far and across: a full position
      {5, 80, 6, 1, "\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheapestMove(c.from_row, c.from_col, c.to_row, c.to_col), c.want)
        << c.from_row << "," << c.from_col << " -> " << c.to_row << "," << c.to_col;
  }
}

}  // namespace
}  // namespace vendaric
