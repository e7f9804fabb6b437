// `vendaric show`: the screens it names, the caller's bytes it writes against
// what the built door sends a caller in a pty, its picture against an
// independent terminal and an independent PNG reader, and its mistakes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "doorkit/screen/ansi_codes.h"
#include "doorkit/screen/screen_writer.h"
#include "support/caller_view.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"
#include "tools/screen_picture.h"
#include "tools/show.h"
#include "tools/show_png.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;
using Keys = std::vector<std::string>;

struct NamedScreen {
  Keys words;
  Keys keys;
};

TEST(ShowScreens, WordsNameTheKeysThatLeadToTheScreen) {
  const NamedScreen cases[] = {
      {{"opening"}, {}},
      {{"main"}, {" "}},
      {{"MAIN"}, {" "}},
      {{"department", "b"}, {" ", "B"}},
      {{"department", "J"}, {" ", "J"}},
      {{"item", "G", "1"}, {" ", "G", "A"}},
      {{"item", "g", "10"}, {" ", "G", "J"}},
      {{"item", "A", "c"}, {" ", "A", "C"}},
      {{"order"}, {" ", "1"}},
      {{"support"}, {" ", "Q"}},
  };
  for (const auto& c : cases) {
    std::string error;
    auto keys = KeysToScreen(c.words, error);
    ASSERT_TRUE(keys.has_value()) << c.words[0] << ": " << error;
    EXPECT_EQ(*keys, c.keys) << c.words[0];
  }
}

TEST(ShowScreens, WordsThatNameNoScreenSaySo) {
  const Keys cases[] = {
      {},
      {"menu"},
      {"department"},
      {"department", "K"},
      {"department", "1"},
      {"item", "B"},
      {"item", "B", "0"},
      {"item", "B", "11"},
      {"item", "B", "K"},
      {"main", "extra"},
  };
  for (const auto& words : cases) {
    std::string error;
    EXPECT_FALSE(KeysToScreen(words, error).has_value()) << (words.empty() ? "" : words[0]);
    EXPECT_FALSE(error.empty());
  }
}

// The screens of the example shop a sysop most wants to see, with the keys
// that lead there.
const NamedScreen kShopScreens[] = {
    {{"opening"}, {}},
    {{"main"}, {" "}},
    {{"department", "B"}, {" ", "B"}},
    {{"department", "F"}, {" ", "F"}},  // switched off: its refusal
    {{"item", "G", "1"}, {" ", "G", "A"}},
    {{"order"}, {" ", "1"}},
    {{"support"}, {" ", "Q"}},
};

// The built door in a raw pty (so the bytes arrive as the door wrote them),
// its start-up probe answered as a CP437 terminal answers it. Each key is
// pressed once the door has painted the screen before it, as a caller does.
TEST(ShowScreens, TheCallersBytesAreWhatTheDoorSendsACaller) {
  ShopCopy shop;
  for (const auto& screen : kShopScreens) {
    const CallerView view = CallerViewAt(shop.Config(), screen.keys);
    ASSERT_TRUE(view.reached) << screen.words[0];
    PtySession pty({"-L", shop.Config()}, shop.Folder(), false);
    for (std::size_t k = 0; k < screen.keys.size(); ++k) {
      const CallerView before = CallerViewAt(shop.Config(), Keys(screen.keys.begin(), screen.keys.begin() + k));
      ASSERT_TRUE(pty.ReadUntil([&](const std::string& out) { return out.size() >= before.bytes.size(); },
                                milliseconds(15000)));
      pty.Send(screen.keys[k]);
    }
    pty.ReadUntil([&](const std::string& out) { return out.size() >= view.bytes.size(); }, milliseconds(15000));
    pty.ReadUntil([](const std::string&) { return false; }, milliseconds(300));
    EXPECT_EQ(pty.Output(), view.bytes) << screen.words[0];
    pty.HangUp();
    pty.WaitExit();
  }
}

int AnsiColour(const VtermScreen& term, int r, int c) { return term.ForegroundAt(r, c); }

// The picture is drawn from a small terminal of its own; libvterm, fed the
// same bytes, must hold the same glyphs and colours in every cell.
TEST(ShowScreens, ThePicturesTerminalHoldsWhatAnIndependentTerminalHolds) {
  ShopCopy shop;
  for (const auto& screen : kShopScreens) {
    const CallerView view = CallerViewAt(shop.Config(), screen.keys);
    ScreenPicture picture;
    picture.Feed(view.bytes);
    VtermScreen term;
    term.Feed(view.bytes);
    for (int r = 1; r <= 24; ++r) {
      ASSERT_EQ(picture.RowText(r), term.Row(r)) << screen.words[0] << " row " << r;
      for (int c = 1; c <= 80; ++c) {
        const auto& cell = picture.At(r, c);
        if (cell.glyph != ' ') {
          EXPECT_EQ(cell.fg, AnsiColour(term, r, c)) << screen.words[0] << " " << r << "," << c;
          EXPECT_EQ(cell.bright, term.BoldAt(r, c)) << screen.words[0] << " " << r << "," << c;
        }
        EXPECT_EQ(cell.bg, term.BackgroundAt(r, c)) << screen.words[0] << " " << r << "," << c;
      }
    }
    EXPECT_EQ(picture.CursorRow(), term.CursorRow()) << screen.words[0];
    EXPECT_EQ(picture.CursorCol(), term.CursorCol()) << screen.words[0];
  }
}

struct PictureCase {
  const char* what;
  std::string bytes;
  int row;
  std::string text;  ///< row `row` from column 1
  int cursor_row, cursor_col;
};

TEST(ScreenPicture, ReadsThePaintersSequencesAsATerminalDoes) {
  const PictureCase cases[] = {
      {"a line feed keeps the column", "ab\ncd", 2, "  cd", 2, 5},
      {"carriage return and backspace", "abc\rX\b\bY", 1, "Ybc", 1, 2},
      {"position, moves forward and back", "\x1b[3;5Hx\x1b[2Cy\x1b[4Dz", 3, "    z  y", 3, 6},
      {"a position out of range is held to the screen", "\x1b[99;99Hq", 24, std::string(79, ' ') + "q", 24, 80},
      {"the wrap waits for the next glyph", std::string(80, '-') + "w", 2, "w", 2, 2},
      {"erase to the line's end", "abcdef\x1b[1;3H\x1b[K", 1, "ab    ", 1, 3},
      {"a full clear", "abc\x1b[H\x1b[2Jd", 1, "d  ", 1, 2},
      {"a line feed on the region's last row scrolls", "\x1b[1;24r\x1b[2;1Htop\x1b[24;1H\n", 1, "top", 24, 1},
      {"a question to the terminal draws nothing", "a\x1b[6nb", 1, "ab", 1, 3},
      {"a sequence broken by a line feed is dropped, the line feed kept", "ab\x1b[3\ncd", 2,
       "  cd", 2, 5},
  };
  for (const auto& c : cases) {
    ScreenPicture picture;
    picture.Feed(c.bytes);
    EXPECT_EQ(picture.RowText(c.row).substr(0, c.text.size()), c.text) << c.what;
    EXPECT_EQ(picture.CursorRow(), c.cursor_row) << c.what;
    EXPECT_EQ(picture.CursorCol(), c.cursor_col) << c.what;
  }
  // The door's bytes come in pieces: a sequence cut anywhere reads the same.
  const std::string bytes = "x\x1b[0;1;33;44m\x1b[2;5Hy";
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    ScreenPicture picture;
    picture.Feed(bytes.substr(0, cut));
    picture.Feed(bytes.substr(cut));
    EXPECT_EQ(picture.RowText(2).substr(0, 5), "    y") << "cut at " << cut;
    EXPECT_EQ(picture.At(2, 5), (ScreenPicture::Cell{'y', 3, 4, true, false})) << "cut at " << cut;
  }
}

TEST(ScreenPicture, ColoursAndErasesKeepThePensBackground) {
  ScreenPicture picture;
  picture.Feed("\x1b[0;1;33;44mA\x1b[22;31mB\x1b[K\x1b[mC");
  EXPECT_EQ(picture.At(1, 1), (ScreenPicture::Cell{'A', 3, 4, true, false}));
  EXPECT_EQ(picture.At(1, 2), (ScreenPicture::Cell{'B', 1, 4, false, false}));
  // The erase filled with blue; the plain C then overwrote one of those cells.
  EXPECT_EQ(picture.At(1, 3), (ScreenPicture::Cell{'C', 7, 0, false, false}));
  EXPECT_EQ(picture.At(1, 4).bg, 4);
  EXPECT_EQ(picture.At(1, 80).bg, 4);
  // The plain form sets the colours again for each change and reaches every row.
  const std::string plain = picture.PlainAnsi();
  EXPECT_NE(plain.find("\x1b[0;1;33;44mA"), std::string::npos) << plain;
  EXPECT_NE(plain.find("\x1b[24;1H"), std::string::npos);
}

// The picture reads a shown file's colours as the door's own reader does:
// what the door paints of a file, and the codes it passes on raw, leave the
// picture's cells in the colours of the door's screen model.
TEST(ScreenPicture, ReadsAShownFilesColoursAsTheDoorDoes) {
  const std::string files[] = {
      "\x1b[1;33;44mbright\x1b[7m reversed\x1b[27m back\x1b[0;5;32m blink\x1b[25;22;39;49m plain",
      // Underline is no code the door follows: the whole code goes out raw,
      // reverse video with it.
      "\x1b[36;41mbefore \x1b[4;7munder and reversed\x1b[0m after",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ScreenWriter writer;
    std::string bytes = writer.StartBytes();
    writer.Clear();
    writer.ShowFileBytes(file);
    bytes += writer.TakeOutput();
    ScreenPicture picture;
    picture.Feed(bytes);
    const ScreenModel& model = writer.Model();
    for (int col = 1; col <= kScreenColumns; ++col) {
      const Cell cell = model.At(1, col);
      if (cell.glyph == ' ') continue;
      const ScreenPicture::Cell& shown = picture.At(1, col);
      SCOPED_TRACE(col);
      EXPECT_EQ(shown.glyph, cell.glyph);
      EXPECT_EQ(shown.fg, AnsiColourIndex(ForegroundOf(cell.attr)));
      EXPECT_EQ(shown.bg, AnsiColourIndex(BackgroundOf(cell.attr)));
      EXPECT_EQ(shown.bright, IsBright(cell.attr));
      EXPECT_EQ(shown.blink, IsBlinking(cell.attr));
    }
  }
}

// Runs the built binary to its end; returns its exit status.
int RunBinary(const Keys& args, const std::string& cwd, std::string* output = nullptr) {
  PtySession run(args, cwd, false);
  run.ReadUntil([](const std::string&) { return false; }, milliseconds(200));
  const int status = run.WaitExit(milliseconds(30000));
  run.ReadUntil([](const std::string&) { return false; }, milliseconds(100));
  if (output) *output = run.Output();
  return status;
}

// Which of the picture's cells show anything, as an independent PNG reader
// sees them: '#' where a cell has a pixel that is not black.
std::string InkedCells(const ShopCopy& shop, const std::string& png_path) {
  const std::string script =
      "import png,sys\n"
      "w,h,rows,info=png.Reader(filename=sys.argv[1]).asRGB8()\n"
      "rows=[bytes(r) for r in rows]\n"
      "print(w,h)\n"
      "for cr in range(h//16):\n"
      "  line=''\n"
      "  for cc in range(w//9):\n"
      "    ink=any(any(rows[cr*16+y][(cc*9+x)*3:(cc*9+x)*3+3]) for y in range(16) for x in range(9))\n"
      "    line+='#' if ink else ' '\n"
      "  print(line)\n";
  shop.Write("inked.py", script);
  return PythonOutput(shop.Path("inked.py"), {png_path});
}

TEST(ShowScreens, ThePictureHasTheScreensSizeAndShowsItsCells) {
  ShopCopy shop;
  const NamedScreen pictured[] = {{{"main"}, {" "}}, {{"item", "G", "1"}, {" ", "G", "A"}}};
  for (const auto& screen : pictured) {
    Keys args = {"show", shop.Config()};
    args.insert(args.end(), screen.words.begin(), screen.words.end());
    args.insert(args.end(), {"--png", shop.Path("screen.png")});
    ASSERT_EQ(RunBinary(args, shop.Folder()), 0) << screen.words[0];

    ScreenPicture picture;
    picture.Feed(CallerViewAt(shop.Config(), screen.keys).bytes);
    std::string expected = std::to_string(kPngCols * kPngCellWidth) + " " +
                           std::to_string(kPngRows * kPngCellHeight) + "\n";
    for (int r = 1; r <= kPngRows; ++r) {
      for (int c = 1; c <= kPngCols; ++c) {
        const auto& cell = picture.At(r, c);
        expected += (cell.glyph != ' ' && cell.glyph != 0xFF) || cell.bg != 0 ? '#' : ' ';
      }
      expected += '\n';
    }
    EXPECT_EQ(InkedCells(shop, shop.Path("screen.png")), expected) << screen.words[0];
  }
}

// A head that puts UTF-8 on the wire changes the caller's bytes, not the
// picture: the glyphs are drawn in the PC font all the same.
TEST(ShowScreens, AUtf8WireGivesTheSamePictureAsACp437One) {
  ShopCopy cp437("CP437"), utf8("UTF8");
  ASSERT_EQ(RunBinary({"show", cp437.Config(), "main", "--png", cp437.Path("main.png")}, cp437.Folder()), 0);
  ASSERT_EQ(RunBinary({"show", utf8.Config(), "main", "--png", utf8.Path("main.png")}, utf8.Folder()), 0);
  EXPECT_NE(CallerViewAt(utf8.Config(), {" "}).bytes, CallerViewAt(cp437.Config(), {" "}).bytes);
  EXPECT_FALSE(cp437.Read("main.png").empty());
  EXPECT_EQ(utf8.Read("main.png"), cp437.Read("main.png"));
}

// The README's pictures must be what the example shop looks like today.
TEST(ShowScreens, TheReadmePicturesAreTheExampleShopAsItIs) {
  TempFolder out;
  const std::string config = std::string(VENDARIC_SOURCE_DIR) + "/examples/shop/vendaric.cfg";
  const std::pair<Keys, std::string> pictures[] = {{{"main"}, "main-menu.png"},
                                                   {{"item", "G", "1"}, "t-shirt.png"}};
  for (const auto& [words, name] : pictures) {
    Keys args = {"show", config};
    args.insert(args.end(), words.begin(), words.end());
    args.insert(args.end(), {"--png", out.File(name)});
    ASSERT_EQ(RunBinary(args, out.Path()), 0) << name;
    EXPECT_EQ(out.Read(name), ReadFileBytes(std::string(VENDARIC_SOURCE_DIR) + "/docs/pictures/" + name))
        << "docs/pictures/" << name << " is out of date; make it again as docs/tools.md says";
  }
}

TEST(ShowScreens, TheAnsiFileHoldsTheCallersBytes) {
  ShopCopy shop;
  ASSERT_EQ(RunBinary({"show", "--ansi", shop.Path("main.ans"), shop.Config(), "main"}, shop.Folder()), 0);
  EXPECT_EQ(shop.Read("main.ans"), CallerViewAt(shop.Config(), {" "}).bytes);
}

TEST(ShowScreens, WithoutAFileTheScreenIsPaintedHereWithTheCursorBelowIt) {
  ShopCopy shop;
  // The sysop's terminal speaks UTF-8, so the CP437 glyphs reach it as UTF-8.
  setenv("LC_ALL", "C.UTF-8", 1);
  PtyCaller sysop({"show", shop.Config(), "department", "G"}, shop.Folder(), VtermScreen::Wire::Utf8);
  sysop.KeepBytes(true);
  ASSERT_TRUE(sysop.WaitForText("Blue Heron Computer Supply-Gifts & Shirts")) << Dump(sysop.Screen());
  EXPECT_TRUE(ShowsAt(sysop.Screen(), 4, 8, "Blue Heron T-Shirt (ANSI picture)")) << Dump(sysop.Screen());
  EXPECT_EQ(sysop.Pty().WaitExit(milliseconds(30000)), 0);
  sysop.WaitFor([](const VtermScreen&) { return false; }, milliseconds(200));
  // Only the screen itself is painted: nothing of the opening screen or the main menu.
  EXPECT_EQ(sysop.Bytes().find("Press any key"), std::string::npos);
  EXPECT_EQ(sysop.Bytes().find("Modems"), std::string::npos);
  // Plain colours, and the prompt on a fresh line below the picture.
  EXPECT_NE(sysop.Bytes().find("\x1b[m\x1b[19;1H"), std::string::npos);
  EXPECT_EQ(sysop.Screen().CursorRow(), 19);
}

struct MistakeCase {
  Keys args;
  int status;
  std::string says;
};

TEST(ShowScreens, MistakesAreToldWithTheirExitStatus) {
  ShopCopy shop;
  const MistakeCase cases[] = {
      {{"show", shop.Config(), "menu"}, 2, "no such screen: menu"},
      {{"show", shop.Config()}, 2, "no screen named"},
      {{"show", "--png"}, 2, "option --png needs a file name"},
      {{"show", "--colour", "main"}, 2, "unknown option --colour"},
      {{"show", shop.Path("missing.cfg"), "main"}, 1, "the door ended before that screen"},
      {{"show", shop.Config(), "item", "F", "1"}, 1, "department F is switched off"},
      {{"show", shop.Config(), "main", "--ansi", shop.Path("no/such/folder/main.ans")}, 2, "cannot write"},
      {{"show", shop.Config(), "main", "--png", shop.Path("no/such/folder/main.png")}, 2, "cannot write"},
      {{"show", "-h"}, 0, "usage: vendaric show"},
  };
  for (const auto& c : cases) {
    std::string output;
    EXPECT_EQ(RunBinary(c.args, shop.Folder(), &output), c.status) << c.says;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace vendaric
