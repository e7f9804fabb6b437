// The one reading of the ANSI-BBS control sequences and of SGR that the file
// reader and the sysop's screen picture share: which forms each sequence
// takes, what its numbers say, and what SGR does to the pen.
#include "doorkit/screen/sequence_meaning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendaric {
namespace {

using Kind = ControlSequence::Kind;

// The meaning of the one control sequence in `bytes`.
ControlSequence Read(const std::string& bytes) {
  ControlSequence read;
  int sequences = 0;
  EscapeTokenizer tokens;
  tokens.Feed(bytes, [&](const EscapeToken& t) {
    if (t.kind != EscapeToken::Kind::Csi) return;
    read = ReadControlSequence(t);
    ++sequences;
  });
  EXPECT_EQ(sequences, 1) << bytes;
  return read;
}

TEST(ControlSequence, EachSequenceByItsFormAndNumbers) {
  struct Case {
    const char* bytes;
    Kind kind;
    int first;   ///< Count(), Row(), Mode() or Top(), as the kind reads it
    int second;  ///< Column() or Bottom(99); 0 where the kind has none
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"\x1b[A", Kind::CursorUp, 1, 0},
      {"\x1b[0B", Kind::CursorDown, 1, 0},
      {"\x1b[12C", Kind::CursorForward, 12, 0},
      {"\x1b[3D", Kind::CursorBack, 3, 0},
      {"\x1b[H", Kind::CursorPosition, 1, 1},
      {"\x1b[5;20H", Kind::CursorPosition, 5, 20},
      {"\x1b[;7f", Kind::CursorPosition, 1, 7},
      {"\x1b[J", Kind::EraseInDisplay, 0, 0},
      {"\x1b[2J", Kind::EraseInDisplay, 2, 0},
      {"\x1b[1K", Kind::EraseInLine, 1, 0},
      {"\x1b[s", Kind::SaveCursor, 0, 0},
      {"\x1b[u", Kind::RestoreCursor, 0, 0},
      {"\x1b[3;20r", Kind::ScrollRegion, 3, 20},
      {"\x1b[r", Kind::ScrollRegion, 1, 99},
      {"\x1b[0;1;31m", Kind::Graphics, 0, 0},
      // Forms outside the set: never read as their neighbours.
      {"\x1b[3J", Kind::Other, 0, 0},
      {"\x1b[1;2K", Kind::Other, 0, 0},
      {"\x1b[1s", Kind::Other, 0, 0},
      {"\x1b[?25l", Kind::Other, 0, 0},
      {"\x1b[1 q", Kind::Other, 0, 0},
      {"\x1b[38:5:1m", Kind::Other, 0, 0},
      {"\x1b[6n", Kind::Other, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes + 1);
    const ControlSequence code = Read(c.bytes);
    ASSERT_EQ(code.kind, c.kind);
    switch (code.kind) {
      case Kind::CursorUp:
      case Kind::CursorDown:
      case Kind::CursorForward:
      case Kind::CursorBack: EXPECT_EQ(code.Count(), c.first); break;
      case Kind::CursorPosition:
        EXPECT_EQ(code.Row(), c.first);
        EXPECT_EQ(code.Column(), c.second);
        break;
      case Kind::EraseInDisplay:
      case Kind::EraseInLine: EXPECT_EQ(code.Mode(), c.first); break;
      case Kind::ScrollRegion:
        EXPECT_EQ(code.Top(), c.first);
        EXPECT_EQ(code.Bottom(99), c.second);
        break;
      default: break;
    }
  }
}

// A pen as the terminal's attributes would stand after each parameter list.
TEST(SgrPen, ParametersChangeOnlyWhatTheyName) {
  struct Case {
    std::vector<int> parameters;
    int cell_fg, cell_bg;
    bool bright, blink;
    bool all_followed;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{}, 7, 0, false, false, true},
      {{1, 31, 44}, 1, 4, true, false, true},
      {{1, 31, 44, 0}, 7, 0, false, false, true},
      {{-1}, 7, 0, false, false, true},  // an empty parameter resets, as 0 does
      {{33, 5, 22}, 3, 0, false, true, true},
      {{36, 41, 7}, 1, 6, false, false, true},  // reverse video swaps the cells' colours
      {{36, 41, 7, 27}, 6, 1, false, false, true},
      {{32, 42, 39, 49}, 7, 0, false, false, true},
      {{31, 38, 5, 1}, 1, 0, true, true, false},  // 38 is no colour the pen knows; 5 and 1 still count
      {{35, 90}, 5, 0, false, false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SgrPen pen;
    bool followed = true;
    for (int p : c.parameters) followed = pen.Apply(p) && followed;
    SCOPED_TRACE(testing::PrintToString(c.parameters));
    EXPECT_EQ(pen.CellForeground(), c.cell_fg);
    EXPECT_EQ(pen.CellBackground(), c.cell_bg);
    EXPECT_EQ(pen.bright, c.bright);
    EXPECT_EQ(pen.blink, c.blink);
    EXPECT_EQ(followed, c.all_followed);
  }
}

}  // namespace
}  // namespace vendaric
