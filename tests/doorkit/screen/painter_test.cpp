// The painter against an independent terminal (libvterm): escape bytes, the
// cheapest moves, random sessions painted by difference against full paints,
// the cost of repainting a menu, plain and UTF-8 callers, and raw ANSI codes.
#include "doorkit/screen/painter.h"

#include <gtest/gtest.h>

#include "doorkit/base/cp437.h"

#include <array>
#include <random>
#include <string>
#include <vector>

#include "doorkit/screen/ansi_codes.h"
#include "doorkit/screen/screen_writer.h"
#include "support/sanitized.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

VtermScreen::Wire WireOf(Charset charset) {
  return charset == Charset::Utf8 ? VtermScreen::Wire::Utf8 : VtermScreen::Wire::Cp437;
}

// Whether the terminal shows what the model holds: glyphs, and for glyphs
// their colour, brightness and blinking; for blanks only the background.
testing::AssertionResult ShowsModel(const VtermScreen& term, const ScreenModel& model) {
  for (int r = 1; r <= model.Rows(); ++r) {
    for (int c = 1; c <= ScreenModel::kCols; ++c) {
      const Cell cell = model.At(r, c);
      const auto where = [&] {
        return " at row " + std::to_string(r) + " col " + std::to_string(c) +
               "\nterminal: " + term.Row(r) + "\nmodel:    ";
      };
      std::string model_row;
      for (int k = 1; k <= ScreenModel::kCols; ++k)
        model_row.push_back(static_cast<char>(model.At(r, k).glyph));
      if (term.GlyphAt(r, c) != cell.glyph)
        return testing::AssertionFailure() << "glyph" << where() << model_row;
      if (term.BackgroundAt(r, c) != AnsiColourIndex(BackgroundOf(cell.attr)))
        return testing::AssertionFailure() << "background" << where() << model_row;
      if (cell.glyph == kBlankGlyph) continue;
      if (term.ForegroundAt(r, c) != AnsiColourIndex(ForegroundOf(cell.attr)) ||
          term.BoldAt(r, c) != IsBright(cell.attr) || term.BlinkAt(r, c) != IsBlinking(cell.attr)) {
        return testing::AssertionFailure() << "attribute" << where() << model_row;
      }
    }
  }
  if (term.CursorRow() != model.Row() || term.CursorCol() != model.Col()) {
    return testing::AssertionFailure()
           << "cursor at " << term.CursorRow() << "," << term.CursorCol() << ", model at "
           << model.Row() << "," << model.Col();
  }
  return testing::AssertionSuccess();
}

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

// Random display operations, as the kit and its files would make them.
class RandomSession {
 public:
  explicit RandomSession(unsigned seed) : rng_(seed) {}

  // Applies one operation; true when it is a wait (the output is taken).
  bool Step(ScreenWriter& w) {
    const int op = Pick(100);
    if (op < 3) {
      w.Clear();
    } else if (op < 18) {
      w.MoveTo(Pick(28) - 1, Pick(86) - 2);
    } else if (op < 30) {
      w.SetColour(Pick(10));
    } else if (op < 55) {
      w.Write(Text(1 + Pick(Pick(4) == 0 ? 90 : 12)));
    } else if (op < 65) {
      w.NewLine();
    } else if (op < 70) {
      w.Backspace();
    } else if (op < 80) {
      w.ShowFileBytes(FileBytes());
    } else if (op < 81) {
      w.Invalidate();
    } else {
      return true;
    }
    return false;
  }

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  std::string Text(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
      const int kind = Pick(10);
      if (kind < 5) {
        text.push_back(static_cast<char>(0x20 + Pick(0x5F)));  // printable ASCII
      } else if (kind < 7) {
        text.push_back(' ');
      } else {
        text.push_back(static_cast<char>(0x80 + Pick(0x80)));  // high CP437 glyphs
      }
    }
    return text;
  }

  std::string Number() { return Pick(4) == 0 ? "" : std::to_string(Pick(Pick(5) == 0 ? 200 : 30)); }

  // Only codes the reader follows, so the model stays known.
  std::string FileBytes() {
    static constexpr std::array<const char*, 8> kControls = {"\r\n", "\n",     "\r",     "\t",
                                                             "\b",   "\x1b[s", "\x1b[u", "\x1b[2J"};
    static constexpr std::array<int, 16> kSgr = {0,  1,  5,  7,  22, 25, 27, 30,
                                                 32, 34, 36, 39, 41, 43, 47, 49};
    std::string bytes;
    const int pieces = 1 + Pick(12);
    for (int i = 0; i < pieces; ++i) {
      switch (Pick(6)) {
        case 0:
          bytes += kControls[static_cast<std::size_t>(Pick(kControls.size()))];
          break;
        case 1:
          bytes += "\x1b[" + Number() + "ABCD"[Pick(4)];
          break;
        case 2:
          bytes += "\x1b[" + Number() + ";" + Number() + (Pick(2) ? 'H' : 'f');
          break;
        case 3:
          bytes += "\x1b[" + std::to_string(Pick(3)) + (Pick(2) ? 'J' : 'K');
          break;
        case 4: {
          bytes += "\x1b[";
          const int n = 1 + Pick(3);
          for (int k = 0; k < n; ++k) {
            if (k) bytes += ';';
            bytes += std::to_string(kSgr[static_cast<std::size_t>(Pick(kSgr.size()))]);
          }
          bytes += 'm';
          break;
        }
        default:
          bytes += Text(1 + Pick(30));
      }
    }
    return bytes;
  }

  std::mt19937 rng_;
};

struct SessionCase {
  const char* name;
  TerminalOptions options;
};

class RandomSessionTest : public testing::TestWithParam<SessionCase> {};

TEST_P(RandomSessionTest, DifferenceAndFullPaintShowTheModel) {
  const TerminalOptions options = GetParam().options;
  // Under the sanitizers every paint costs many times as much; a quarter of
  // the operations still meets every kind of step thousands of times.
  const int operations = kSanitized ? 2500 : 10000;
  for (unsigned seed : {1u, 2u, 3u}) {
    ScreenWriter writer(options);
    VtermScreen by_difference(options.rows, 80, WireOf(options.charset));
    // The same bytes behind a board that sends every LF as CR LF.
    VtermScreen behind_board(options.rows, 80, WireOf(options.charset));
    const std::string start = writer.StartBytes();
    by_difference.Feed(start);
    behind_board.Feed(LineFeedsAsCrLf(start));
    RandomSession session(seed);
    int waits = 0;
    for (int op = 0; op < operations; ++op) {
      if (!session.Step(writer)) continue;
      ++waits;
      const std::string out = writer.TakeOutput();
      by_difference.Feed(out);
      behind_board.Feed(LineFeedsAsCrLf(out));
      ASSERT_TRUE(ShowsModel(by_difference, writer.Model())) << "seed " << seed << " op " << op;
      ASSERT_TRUE(ShowsModel(behind_board, writer.Model()))
          << "LF as CR LF, seed " << seed << " op " << op;
      // A fresh painter paints the same model in full on a fresh terminal.
      Painter fresh(options);
      VtermScreen full(options.rows, 80, WireOf(options.charset));
      full.Feed(fresh.Start());
      full.Feed(fresh.Paint(writer.Model()));
      ASSERT_TRUE(ShowsModel(full, writer.Model())) << "seed " << seed << " op " << op;
    }
    EXPECT_GT(waits, operations / 10);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Wires, RandomSessionTest,
    testing::Values(SessionCase{"Cp437", {true, Charset::Cp437, true, 24}},
                    SessionCase{"Utf8", {true, Charset::Utf8, true, 24}},
                    SessionCase{"FullRepaintAfterClear", {true, Charset::Cp437, false, 24}},
                    SessionCase{"TwentyFiveRows", {true, Charset::Cp437, true, 25}},
                    SessionCase{"Cp437WithRepeat", {true, Charset::Cp437, true, 24, true}},
                    SessionCase{"Utf8WithRepeat", {true, Charset::Utf8, true, 24, true}}),
    [](const testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

TEST(Scrolling, TwentyFourRowModelOnATwentyFiveRowTerminal) {
  // The scroll region keeps row 25 out of the picture, so the terminal
  // scrolls exactly as the model does.
  // Scrolling line feeds land the same behind a board that sends LF as CR LF.
  for (bool crlf : {false, true}) {
    SCOPED_TRACE(crlf ? "LF as CR LF" : "LF as sent");
    auto wire = [crlf](const std::string& bytes) { return crlf ? LineFeedsAsCrLf(bytes) : bytes; };
    ScreenWriter writer;
    VtermScreen term(25, 80);
    term.Feed(wire(writer.StartBytes()));
    writer.Clear();
    term.Feed(wire(writer.TakeOutput()));
    for (int i = 1; i <= 40; ++i) {
      writer.SetColour(i % 8);
      // Some lines start at the column where the last paint left the cursor.
      writer.Write(std::string(i % 7 == 1 ? 7 : 0, ' ') + "line " + std::to_string(i));
      // Sent before the new line, so the next scroll starts away from column 1.
      if (i % 7 == 0) term.Feed(wire(writer.TakeOutput()));
      writer.NewLine();
    }
    term.Feed(wire(writer.TakeOutput()));
    EXPECT_TRUE(ShowsModel(term, writer.Model()));
    // Forty lines and a new line after each: lines 18 to 40 remain.
    EXPECT_EQ(term.Row(1).substr(0, 8), "line 18 ");
    EXPECT_EQ(term.Row(25), std::string(80, ' '));
  }
}

// The menu frame as the menus draw it: a rule, a title row, ten key rows, a
// rule, the ordering and quit rows with the minutes box, two rules.
constexpr char kH = '\xCD';
constexpr char kV = '\xB3';

struct Piece {
  int colour;
  std::string text;
  bool ends_line;
};

std::vector<Piece> FramePieces() {
  const std::string h76(76, kH);
  std::vector<Piece> pieces = {
      {3, std::string(" \xD5") + h76 + "\xB8", true},
      {3, std::string(" ") + kV + std::string(76, ' ') + kV, true},
      {3, std::string(" \xC6") + std::string(3, kH) + "\xD1" + std::string(72, kH) + "\xB5", true},
  };
  for (char key = 'A'; key <= 'J'; ++key) {
    pieces.push_back({3, std::string(" ") + kV + " ", false});
    pieces.push_back({5, std::string(1, key), false});
    pieces.push_back({3, std::string(" ") + kV + std::string(72, ' ') + kV, true});
  }
  pieces.push_back({3,
                    std::string(" ") + kV + std::string(3, kH) + kV + std::string(63, kH) + "\xD1" +
                        std::string(8, kH) + kV,
                    true});
  pieces.push_back({3, std::string(" ") + kV + " ", false});
  pieces.push_back({5, "1", false});
  pieces.push_back({3, std::string(" ") + kV + " ", false});
  pieces.push_back({4, "Ordering Section          ", false});
  pieces.push_back({3, std::string(36, ' ') + kV, false});
  pieces.push_back({6, "[     ]", false});
  pieces.push_back({3, std::string(" ") + kV, true});
  pieces.push_back({3, std::string(" ") + kV + " ", false});
  pieces.push_back({1, "Q", false});
  pieces.push_back({3, std::string(" ") + kV + " ", false});
  pieces.push_back({1, "Quit     ", false});
  pieces.push_back({3, std::string(53, ' ') + kV, false});
  pieces.push_back({6, "MINLEFT", false});
  pieces.push_back({3, std::string(" ") + kV, true});
  pieces.push_back({3,
                    std::string(" \xC6") + std::string(3, kH) + "\xCF" + std::string(63, kH) +
                        "\xCF" + std::string(8, kH) + "\xB5",
                    true});
  pieces.push_back({3, std::string(" \xD4") + h76 + "\xBE", true});
  return pieces;
}

void DrawMenu(ScreenWriter& w, const std::string& title, const std::array<std::string, 10>& names) {
  w.Clear();
  w.Clear();
  for (const Piece& piece : FramePieces()) {
    w.SetColour(piece.colour);
    w.Write(piece.text);
    if (piece.ends_line) w.NewLine();
  }
  w.MoveTo(2, 4);
  w.SetColour(7);
  w.Write(title);
  for (int d = 0; d < 10; ++d) {
    w.MoveTo(4 + d, 8);
    w.SetColour(2);
    w.Write(names[static_cast<std::size_t>(d)]);
  }
  w.MoveTo(15, 72);
  w.SetColour(7);
  w.Write(" 45");
}

const std::array<std::string, 10> kDepartments = {"Books and Magazines",
                                                  "Computer Hardware",
                                                  "Software",
                                                  "Modems and Cables",
                                                  "Music",
                                                  "Videos",
                                                  "Games",
                                                  "Office Supplies",
                                                  "Gifts",
                                                  "Clearance"};
const std::array<std::string, 10> kItems = {
    "Paperback novels", "Hardcover novels", "Computer manuals", "Magazines by the year",
    "Comics",           "Maps and atlases", "Cookbooks",        "Travel guides",
    "Dictionaries",     "Used books"};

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
  const std::string rule(76, kH);
  const Case cases[] = {
      {"a rule of 76", cp437, {{1, 3, 3, rule}}, {"\x1b[75b"}},
      {"one run per colour", cp437, {{1, 1, 3, std::string(10, kH)}, {1, 11, 6, std::string(10, kH)}},
       {"\x1b[9b", "\x1b[9b"}},
      {"five glyphs are no shorter as REP", cp437, {{1, 1, 3, "xxxxx"}}, {}},
      {"six are", cp437, {{1, 1, 3, "yyyyyy"}}, {"\x1b[5b"}},
      {"two box glyphs on UTF-8 are no shorter", utf8, {{1, 1, 3, std::string(2, kH)}}, {}},
      {"three are", utf8, {{1, 1, 3, std::string(3, kH)}}, {"\x1b[2b"}},
      {"never past the row's end", cp437, {{1, 71, 3, std::string(20, kH)}}, {"\x1b[9b", "\x1b[9b"}},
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

TEST(PlainCaller, GetsLinesWithoutEscapesOrBoxGlyphs) {
  ScreenWriter writer({false, Charset::Cp437, true, 24});
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  std::string out = writer.StartBytes();
  out += writer.TakeOutput();
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  for (char ch : out) {
    const auto byte = static_cast<unsigned char>(ch);
    EXPECT_TRUE(byte == '\r' || byte == '\n' || (byte >= 0x20 && byte < 0x7F)) << int(byte);
  }
  // The lines in order, as the caller reads them.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(out.substr(start, end - start));
  }
  lines.push_back(out.substr(start));
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], " +" + std::string(76, '=') + "+");
  EXPECT_EQ(lines[1], " | The Vendaric Shop" + std::string(58, ' ') + "|");
  EXPECT_EQ(lines[3], " | A | Books and Magazines" + std::string(52, ' ') + "|");
  EXPECT_EQ(lines[13], " |===|" + std::string(63, '=') + "+========|");
  EXPECT_EQ(lines[14], " | 1 | Ordering Section" + std::string(46, ' ') + "|[ 45  ] |");
  EXPECT_EQ(lines[17], " +" + std::string(76, '=') + "+");

  // The cursor stands behind the minutes, above the head: what is written
  // there goes on where the head stands, and echo and backspace follow it.
  writer.Write("a");
  EXPECT_EQ(writer.TakeOutput(), "\r\na");
  writer.Write("b");
  EXPECT_EQ(writer.TakeOutput(), "b");
  writer.Backspace();
  EXPECT_EQ(writer.TakeOutput(), "\b \b");
  // The next screen starts on a new line.
  writer.Clear();
  writer.Write("Thank you");
  EXPECT_EQ(writer.TakeOutput(), "\r\nThank you");
}

// A teletype is only ever sent LF right after CR, so a board's CR LF for
// every LF changes nothing.
TEST(PlainCaller, EveryLineFeedFollowsACarriageReturn) {
  for (unsigned seed : {1u, 2u}) {
    ScreenWriter writer({false, Charset::Cp437, true, 24});
    RandomSession session(seed);
    std::string out = writer.StartBytes();
    for (int op = 0; op < 5000; ++op) {
      if (session.Step(writer)) out += writer.TakeOutput();
    }
    out += writer.FinishBytes();
    ASSERT_GT(out.size(), 1000u);
    for (std::size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1)) {
      ASSERT_TRUE(at > 0 && out[at - 1] == '\r') << "seed " << seed << " byte " << at;
    }
  }
}

TEST(Utf8Caller, GlyphsDecodeToTheirPictures) {
  ScreenWriter writer({true, Charset::Utf8, true, 24});
  VtermScreen term(24, 80, VtermScreen::Wire::Utf8);
  term.Feed(writer.StartBytes());
  writer.Clear();
  writer.SetColour(3);
  writer.Write("\xC9\xCD\xBB \xB0\xB1\xB2\xDB \x82t\xE9 \x9C");
  writer.MoveTo(2, 1);
  writer.Write("\x01\x03\x1b\x07");  // control bytes show as the PC's pictures
  const std::string out = writer.TakeOutput();
  term.Feed(out);
  EXPECT_EQ(term.Row(1).substr(0, 15), "\xC9\xCD\xBB \xB0\xB1\xB2\xDB \x82t\xE9 \x9C ");
  EXPECT_EQ(term.Row(2).substr(0, 4), "\x01\x03\x1b\x07");
  EXPECT_NE(out.find("\xE2\x95\x94"), std::string::npos);  // U+2554 for 0xC9
  EXPECT_EQ(out.find('\x07'), std::string::npos);
}

/// The one byte a plain wire sends for a glyph; -1 (a failure) when it sends
/// none or more, which would shift every cell after it.
int OneWireByte(int glyph, Charset wire) {
  std::string out;
  AppendWireGlyph(out, static_cast<std::uint8_t>(glyph), wire);
  EXPECT_EQ(out.size(), 1u) << glyph;
  return out.size() == 1 ? static_cast<unsigned char>(out[0]) : -1;
}

// An 8-bit terminal that takes 0x80-0x9F as C1 controls: no glyph ever goes
// out as such a byte; letters arrive as their ISO 8859-1 selves, the frame
// in plain glyphs, and an 8-bit libvterm that follows ECMA-48 shows it so.
TEST(Latin1Caller, NoGlyphIsAC1ByteAndTheFrameIsPlain) {
  for (int glyph = 0; glyph < 256; ++glyph) {
    const int byte = OneWireByte(glyph, Charset::Latin1);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) << glyph;
    // A letter sent as itself is read back as the same CP437 glyph.
    if (byte >= 0xA0) {
      EXPECT_EQ(UnicodeToCp437(byte), glyph) << glyph;
    }
  }
  ScreenWriter writer({true, Charset::Latin1, true, 24});
  VtermScreen term(24, 80, VtermScreen::Wire::Latin1);
  term.Feed(writer.StartBytes());
  writer.Clear();
  writer.SetColour(3);
  writer.Write("\xC9\xCD\xBB \xB3 \xB0\xDB Ren\x82" "e 3\xAB-inch \x9C \xE3");
  const std::string out = writer.TakeOutput();
  term.Feed(out);
  EXPECT_EQ(term.Row(1).substr(0, 27), "+=+ | ## Ren\x82" "e 3\xAB-inch \x9C ? ");
}

// The 7-bit wire, for a terminal the probe could not tell: every glyph is one
// byte from 0x20 to 0x7E, so the model's columns hold; letters lose their
// accents, the frame is the Latin-1 wire's plain one, the rest is '?'.
TEST(AsciiCaller, EveryGlyphIsOnePrintableAsciiByte) {
  for (int glyph = 0; glyph < 256; ++glyph) {
    const int byte = OneWireByte(glyph, Charset::Ascii);
    EXPECT_TRUE(byte >= 0x20 && byte <= 0x7E) << glyph;
    if (glyph >= 0x20 && glyph < 0x7F) {
      EXPECT_EQ(byte, glyph);
    }
  }
  const struct {
    std::uint8_t glyph;
    char sent;
  } letters[] = {{0x80, 'C'}, {0x81, 'u'}, {0x82, 'e'}, {0x8E, 'A'}, {0x90, 'E'}, {0x94, 'o'}, {0x98, 'y'},
                 {0x9A, 'U'}, {0xA4, 'n'}, {0xA5, 'N'}, {0x91, '?'}, {0xE1, '?'}, {0x9C, '?'}, {0xAB, '?'}};
  for (const auto& l : letters) EXPECT_EQ(AsciiGlyph(l.glyph), l.sent) << static_cast<int>(l.glyph);
  ScreenWriter writer({true, Charset::Ascii, true, 24});
  VtermScreen term;
  term.Feed(writer.StartBytes());
  writer.Clear();
  writer.SetColour(3);
  writer.Write("\xC9\xCD\xBB \xB3 \xB0\xDB J\x94rg M\x81ller 3\xAB-inch \x9C \xE3");
  term.Feed(writer.TakeOutput());
  EXPECT_EQ(term.Row(1).substr(0, 33), "+=+ | ## Jorg Muller 3?-inch ? ? ");
}

TEST(Cp437Caller, ControlBytesInTextNeverReachTheWire) {
  ScreenWriter writer;
  writer.Clear();
  writer.Write("a\x1b[2Jb\x07\x0d\x0a\x08z\x7f");
  const std::string out = writer.TakeOutput();
  VtermScreen term;
  term.Feed(out);
  EXPECT_EQ(term.Row(1).substr(0, 13), "a.[2Jb....z. ");
  EXPECT_EQ(out.find('\x07'), std::string::npos);
  EXPECT_EQ(out.find('\x7f'), std::string::npos);
}

TEST(RawAnsiCodes, AnUnfollowedCodeForcesAFullRepaintAtTheNextClear) {
  ScreenWriter writer;
  VtermScreen term;
  term.Feed(writer.StartBytes());
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  term.Feed(writer.TakeOutput());

  // A file with a code the reader does not follow (underline): it goes out
  // raw, in place, after the text before it.
  writer.Clear();
  writer.ShowFileBytes("Art\x1b[4munder\x1b[0m\r\nnext");
  std::string out = writer.TakeOutput();
  const auto raw = out.find("\x1b[4m");
  ASSERT_NE(raw, std::string::npos);
  EXPECT_LT(out.find("Art"), raw);
  EXPECT_GT(out.find("under"), raw);
  term.Feed(out);
  EXPECT_EQ(term.Row(1).substr(0, 9), "Artunder ");
  EXPECT_EQ(term.Row(2).substr(0, 5), "next ");

  // The same menu again: not a difference but a full clear and paint.
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  out = writer.TakeOutput();
  EXPECT_NE(out.find(ClearAll()), std::string::npos);
  term.Feed(out);
  EXPECT_TRUE(ShowsModel(term, writer.Model()));
  EXPECT_FALSE(term.ReverseAt(4, 4));

  // From then on differences again.
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  EXPECT_LE(writer.TakeOutput().size(), 20u);
}

TEST(RawAnsiCodes, ASequenceWithItsBytesOutOfOrderIsDroppedWhole) {
  // Parameter bytes after an intermediate byte: no terminal reads it alike,
  // so it never goes out raw; a well-formed unfollowed code still does.
  ScreenWriter writer;
  writer.Clear();
  writer.ShowFileBytes("a\x1b[ -25tb\x1b[?25l");
  const std::string out = writer.TakeOutput();
  EXPECT_EQ(out.find("\x1b[ -"), std::string::npos);
  EXPECT_EQ(out.find("25t"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
  VtermScreen term;
  term.Feed(out);
  EXPECT_EQ(term.Row(1).substr(0, 3), "ab ");
}

TEST(RawAnsiCodes, APlainCallerNeverGetsThem) {
  ScreenWriter writer({false, Charset::Cp437, true, 24});
  writer.Clear();
  writer.ShowFileBytes(
      "\x1b[1;33mTitle\x1b[?25l\x1b[4m\x1b"
      "7 text\r\n\x1b[2Cend");
  const std::string out = writer.TakeOutput();
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out, "Title text\r\n  end");
}

// Shown text files with LF-only or CR LF line ends, indented lines and tabs
// land where the file puts them, also behind a board that sends LF as CR LF.
TEST(ShownTextFile, IndentedLinesKeepTheirColumnBehindEveryBoard) {
  const std::string lines[] = {"Heron Modem", "    four in", "\tone tab", "  two in", "", "      six"};
  for (const char* end : {"\n", "\r\n"}) {
    std::string file;
    for (const std::string& line : lines) file += line + end;
    for (bool crlf : {false, true}) {
      SCOPED_TRACE(std::string(end[0] == '\n' ? "LF-only file" : "CR LF file") +
                   (crlf ? ", LF as CR LF" : ", LF as sent"));
      auto wire = [crlf](const std::string& bytes) { return crlf ? LineFeedsAsCrLf(bytes) : bytes; };
      ScreenWriter writer;
      VtermScreen term;
      term.Feed(wire(writer.StartBytes()));
      // A screen the file then paints over, so the painter sends differences.
      writer.Clear();
      writer.Write(std::string(40, 'x'));
      term.Feed(wire(writer.TakeOutput()));
      writer.Clear();
      writer.ShowFileBytes(file);
      term.Feed(wire(writer.TakeOutput()));
      EXPECT_TRUE(ShowsModel(term, writer.Model()));
      EXPECT_EQ(term.Row(2).substr(0, 11), "    four in");
      EXPECT_EQ(term.Row(3).substr(0, 16), "        one tab ");
      EXPECT_EQ(term.Row(6).substr(0, 10), "      six ");
      term.Feed(wire(writer.FinishBytes()));
      EXPECT_EQ(term.CursorRow(), 7);
      EXPECT_EQ(term.CursorCol(), 1);
    }
  }
}

TEST(Finish, LeavesPlainAttributesAndTheCursorBelowThePicture) {
  ScreenWriter writer;
  VtermScreen term(25, 80);
  term.Feed(writer.StartBytes());
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  term.Feed(writer.FinishBytes());
  EXPECT_EQ(term.CursorRow(), 19);
  EXPECT_EQ(term.CursorCol(), 1);
  term.Feed("x");
  EXPECT_EQ(term.ForegroundAt(19, 1), 7);
  EXPECT_FALSE(term.BoldAt(19, 1));
}

}  // namespace
}  // namespace vendaric
