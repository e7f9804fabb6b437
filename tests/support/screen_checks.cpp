// What the screen tests share (screen_checks.h).
#include "support/screen_checks.h"

#include "doorkit/screen/ansi_codes.h"

namespace vendaric {

namespace {

// One run of text in a single colour; ends_line asks for a new line after it, so a row can be made
// of several runs.
struct FramePiece {
  int colour;
  std::string text;
  bool ends_line;
};

// Lists the frame's 18 rows from top to bottom. The pieces of each row add up to 79 columns, the
// first of them blank, so changing the width of one piece means adjusting its neighbours.
std::vector<FramePiece> FramePieces() {
  const std::string h76(76, kRuleGlyph);
  std::vector<FramePiece> pieces = {
      {3, std::string(" \xD5") + h76 + "\xB8", true},
      {3, std::string(" ") + kBarGlyph + std::string(76, ' ') + kBarGlyph, true},
      {3, std::string(" \xC6") + std::string(3, kRuleGlyph) + "\xD1" + std::string(72, kRuleGlyph) + "\xB5", true},
  };
  // Ten rows, 4 to 13 on the screen. Each has bars in columns 2, 6 and 79, with the key letter in
  // column 4.
  for (char key = 'A'; key <= 'J'; ++key) {
    pieces.push_back({3, std::string(" ") + kBarGlyph + " ", false});
    pieces.push_back({5, std::string(1, key), false});
    pieces.push_back({3, std::string(" ") + kBarGlyph + std::string(72, ' ') + kBarGlyph, true});
  }
  // The upper tee falls in column 70 (1 + 1 + 3 + 1 + 63 + 1), where the minutes box begins; the
  // bars of the next two rows must meet it there.
  pieces.push_back({3,
                    std::string(" ") + kBarGlyph + std::string(3, kRuleGlyph) + kBarGlyph + std::string(63, kRuleGlyph) + "\xD1" +
                        std::string(8, kRuleGlyph) + kBarGlyph,
                    true});
  pieces.push_back({3, std::string(" ") + kBarGlyph + " ", false});
  pieces.push_back({5, "1", false});
  pieces.push_back({3, std::string(" ") + kBarGlyph + " ", false});
  pieces.push_back({4, "Ordering Section          ", false});
  // Column 33 is the last one filled so far, so 36 blanks put the bar in column 70.
  pieces.push_back({3, std::string(36, ' ') + kBarGlyph, false});
  pieces.push_back({6, "[     ]", false});
  pieces.push_back({3, std::string(" ") + kBarGlyph, true});
  pieces.push_back({3, std::string(" ") + kBarGlyph + " ", false});
  pieces.push_back({1, "Q", false});
  pieces.push_back({3, std::string(" ") + kBarGlyph + " ", false});
  pieces.push_back({1, "Quit     ", false});
  // The shorter label ends in column 16, hence 53 blanks to reach the same bar.
  pieces.push_back({3, std::string(53, ' ') + kBarGlyph, false});
  pieces.push_back({6, "MINLEFT", false});
  pieces.push_back({3, std::string(" ") + kBarGlyph, true});
  pieces.push_back({3,
                    std::string(" \xC6") + std::string(3, kRuleGlyph) + "\xCF" + std::string(63, kRuleGlyph) +
                        "\xCF" + std::string(8, kRuleGlyph) + "\xB5",
                    true});
  pieces.push_back({3, std::string(" \xD4") + h76 + "\xBE", true});
  return pieces;
}

}  // namespace

// Every charset other than UTF-8 is read on the CP437 wire.
VtermScreen::Wire WireOf(Charset charset) {
  return charset == Charset::Utf8 ? VtermScreen::Wire::Utf8 : VtermScreen::Wire::Cp437;
}

// Compares cell by cell, row by row, and stops at the first mismatch, giving its position and both
// rows. The cursor is compared only after all the cells agree.
testing::AssertionResult ShowsModel(const VtermScreen& term, const ScreenModel& model) {
  for (int r = 1; r <= model.Rows(); ++r) {
    for (int c = 1; c <= ScreenModel::kCols; ++c) {
      const Cell cell = model.At(r, c);
      const auto where = [&] {
        return " at row " + std::to_string(r) + " col " + std::to_string(c) +
               "\nterminal: " + term.Row(r) + "\nmodel:    ";
      };
      // The model's row is kept as raw glyph bytes, one per column, for the failure text.
      std::string model_row;
      for (int k = 1; k <= ScreenModel::kCols; ++k)
        model_row.push_back(static_cast<char>(model.At(r, k).glyph));
      if (term.GlyphAt(r, c) != cell.glyph)
        return testing::AssertionFailure() << "glyph" << where() << model_row;
      // The background is compared before blanks are skipped, because a blank on a coloured
      // background is still visible.
      if (term.BackgroundAt(r, c) != AnsiColourIndex(BackgroundOf(cell.attr)))
        return testing::AssertionFailure() << "background" << where() << model_row;
      // Foreground, bold and blink don't show on a blank, so the terminal may hold other values
      // there than the model.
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

// Draws the empty frame first and then writes the title, names and minutes over it, so the
// positions below must agree with the rows and columns of FramePieces.
void DrawMenu(ScreenWriter& w, const std::string& title, const std::array<std::string, 10>& names) {
  w.Clear();
  w.Clear();
  for (const FramePiece& piece : FramePieces()) {
    w.SetColour(piece.colour);
    w.Write(piece.text);
    if (piece.ends_line) w.NewLine();
  }
  w.MoveTo(2, 4);
  w.SetColour(7);
  w.Write(title);
  for (int d = 0; d < 10; ++d) {
    // Names start in column 8, one blank after the bar in column 6; d = 0 is the row of key A and
    // d = 9 that of key J.
    w.MoveTo(4 + d, 8);
    w.SetColour(2);
    w.Write(names[static_cast<std::size_t>(d)]);
  }
  // Row 15 is the ordering row. Its box spans columns 71 to 77, so the three characters written
  // from column 72 stay inside the brackets.
  w.MoveTo(15, 72);
  w.SetColour(7);
  w.Write(" 45");
}

// The header's extern declaration gives this const array external linkage; without it other test
// sources couldn't link to it.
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

// One draw from 0 to 99 picks the operation, each threshold being the running total of the shares:
// 3 in 100 clear, 15 move, 12 set a colour, 25 write and so on. The last 19 are waits, which leave
// the writer untouched. Changing the number or order of draws changes what a given seed replays.
bool RandomSession::Step(ScreenWriter& w) {
  const int op = Pick(100);
  if (op < 3) {
    w.Clear();
  } else if (op < 18) {
    // Rows run from -1 to 26 and columns from -2 to 83, so positions before the first row and
    // column are tried too.
    w.MoveTo(Pick(28) - 1, Pick(86) - 2);
  } else if (op < 30) {
    w.SetColour(Pick(10));
  } else if (op < 55) {
    // One write in four may be up to 90 characters long, more than a frame row; the others have at
    // most 12.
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

// About half the characters are printable ASCII, a fifth extra spaces and the rest high bytes. No
// byte below 0x20 can come out, so this text never starts an escape sequence by itself.
std::string RandomSession::Text(int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    const int kind = Pick(10);
    if (kind < 5) {
      // Pick(0x5F) gives at most 0x5E, so the range ends at 0x7E and leaves out DEL.
      text.push_back(static_cast<char>(0x20 + Pick(0x5F)));  // printable ASCII
    } else if (kind < 7) {
      text.push_back(' ');
    } else {
      text.push_back(static_cast<char>(0x80 + Pick(0x80)));  // high CP437 glyphs
    }
  }
  return text;
}

// A quarter of the results are empty, which leaves the parameter out of the sequence. The others
// are mostly 0 to 29, with one in five drawn from 0 to 199.
std::string RandomSession::Number() { return Pick(4) == 0 ? "" : std::to_string(Pick(Pick(5) == 0 ? 200 : 30)); }

// Joins 1 to 12 pieces, each a control, a cursor move, a position, an erase, an attribute sequence
// or plain text with equal chance. A new kind of sequence belongs here only if the model's reader
// follows it.
std::string RandomSession::FileBytes() {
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
        // The parameter is 0, 1 or 2: erase to the end, from the start, or all of the screen (J)
        // or line (K).
        bytes += "\x1b[" + std::to_string(Pick(3)) + (Pick(2) ? 'J' : 'K');
        break;
      case 4: {
        bytes += "\x1b[";
        // One to three codes share a sequence, as in ESC[1;34;47m for bold, blue on white.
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

}  // namespace vendaric
