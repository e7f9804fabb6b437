// The main menu and the department menus as the caller's terminal shows them:
// the real kit's bytes for the example shop, read back through libvterm and
// compared with the frame's picture, its colours, and one write per wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorkit/dropfiles/drop_file.h"
#include "support/caller_view.h"
#include "support/kit_session.h"
#include "support/pty_session.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

using Wire = VtermScreen::Wire;

// Colour numbers as an ANSI terminal reports them.
constexpr int kAnsiRed = 1;
constexpr int kAnsiGreen = 2;
constexpr int kAnsiYellow = 3;
constexpr int kAnsiBlue = 4;
constexpr int kAnsiMagenta = 5;
constexpr int kAnsiCyan = 6;
constexpr int kAnsiWhite = 7;

constexpr char kTitle[] = "Blue Heron Computer Supply";

// The frame's 18 rows as they should stand on the screen, all 80 columns:
// column 1 blank, borders in 2 and 79, nothing in 80.
std::vector<std::string> FramePicture() {
  auto rule = [](int n) { return std::string(static_cast<std::size_t>(n), '\xCD'); };
  const std::string v = "\xB3";  // the single vertical
  auto keyed = [&](char key, const std::string& words) {
    std::string row = " " + v + " " + key + " " + v + " " + words;
    row.resize(78, ' ');
    return row + v + " ";
  };
  std::vector<std::string> rows;
  rows.push_back(" \xD5" + rule(76) + "\xB8 ");
  rows.push_back(" " + v + std::string(76, ' ') + v + " ");
  rows.push_back(" \xC6" + rule(3) + "\xD1" + rule(72) + "\xB5 ");
  for (char key = 'A'; key <= 'J'; ++key) rows.push_back(keyed(key, ""));
  rows.push_back(" " + v + rule(3) + v + rule(63) + "\xD1" + rule(8) + v + " ");
  std::string ordering = keyed('1', "Ordering Section");
  ordering.replace(69, 9, v + "[     ] ");
  rows.push_back(ordering);
  std::string quit = keyed('Q', "Quit");
  quit.replace(69, 9, v + "MINLEFT ");
  rows.push_back(quit);
  rows.push_back(" \xC6" + rule(3) + "\xCF" + rule(63) + "\xCF" + rule(8) + "\xB5 ");
  rows.push_back(" \xD4" + rule(76) + "\xBE ");
  return rows;
}

// A menu: the frame with its title, ten names and the minutes written in.
std::vector<std::string> MenuPicture(const std::string& title,
                                     const std::vector<std::string>& names,
                                     const std::string& minutes) {
  std::vector<std::string> rows = FramePicture();
  rows[1].replace(3, title.size(), title);
  for (std::size_t n = 0; n < names.size(); ++n) rows[3 + n].replace(7, names[n].size(), names[n]);
  rows[14].replace(71, minutes.size(), minutes);
  rows.resize(24, std::string(80, ' '));
  return rows;
}

testing::AssertionResult ShowsRows(const VtermScreen& term, const std::vector<std::string>& rows) {
  for (int r = 1; r <= 24; ++r) {
    if (term.Row(r) != rows[r - 1]) {
      VtermScreen expected(24, 80, Wire::Cp437);
      for (int k = 1; k <= 24; ++k) expected.Feed(rows[k - 1] + (k < 24 ? "\r\n" : ""));
      return testing::AssertionFailure() << "row " << r << " differs\nscreen:\n"
                                         << Dump(term) << "expected:\n"
                                         << Dump(expected);
    }
  }
  return testing::AssertionSuccess();
}

const std::vector<std::string> kDepartmentNames = {"Modems & Communications",
                                                   "Disks & Storage",
                                                   "Software",
                                                   "Cables & Adapters",
                                                   "Books & Manuals",
                                                   "Clearance Corner",
                                                   "Gifts & Shirts",
                                                   "",
                                                   "",
                                                   ""};

// The terminal after a whole scripted call: every byte the kit sent, in order.
void FeedAll(VtermScreen& term, KitSession& session) { term.Feed(session.Line().Output()); }

class MenuScreenTest : public ::testing::Test {
 protected:
  // Runs a call of the keys on a shop whose wire is code page 437; the call
  // ends when the keys run out, while the last screen waits.
  KitSession& Call(const std::vector<std::string>& keys, const std::string& charset = "CP437") {
    shop_ = std::make_unique<ShopCopy>(charset);
    session_ = std::make_unique<KitSession>(std::vector<std::string>{"-L", shop_->Config()});
    session_->Keys(keys);
    EXPECT_EQ(session_->Run(), 0);
    return *session_;
  }

  std::unique_ptr<ShopCopy> shop_;
  std::unique_ptr<KitSession> session_;
};

TEST_F(MenuScreenTest, TheMainMenuStandsInItsFrame) {
  KitSession& session = Call({" "});
  VtermScreen term(24, 80, Wire::Cp437);
  FeedAll(term, session);
  EXPECT_TRUE(ShowsRows(term, MenuPicture(kTitle, kDepartmentNames, " 60")));
  // The key is read just behind the minutes.
  EXPECT_EQ(term.CursorRow(), 15);
  EXPECT_EQ(term.CursorCol(), 75);
}

TEST_F(MenuScreenTest, TheFrameAndItsWordsHaveTheirColours) {
  KitSession& session = Call({" "});
  VtermScreen term(24, 80, Wire::Cp437);
  FeedAll(term, session);
  struct Area {
    const char* what;
    int row_from, row_to, col_from, col_to;
    int colour;
  };
  const Area areas[] = {
      {"left borders", 1, 18, 2, 2, kAnsiCyan},
      {"right borders", 1, 18, 79, 79, kAnsiCyan},
      {"top and bottom", 1, 1, 2, 79, kAnsiCyan},
      {"rule under the title", 3, 3, 2, 79, kAnsiCyan},
      {"rules around the box", 14, 14, 2, 79, kAnsiCyan},
      {"rule under the box", 17, 17, 2, 79, kAnsiCyan},
      {"bottom", 18, 18, 2, 79, kAnsiCyan},
      {"key dividers", 4, 16, 6, 6, kAnsiCyan},
      {"box divider", 15, 16, 70, 70, kAnsiCyan},
      {"keys A to J", 4, 13, 4, 4, kAnsiMagenta},
      {"key 1", 15, 15, 4, 4, kAnsiMagenta},
      {"key Q", 16, 16, 4, 4, kAnsiBlue},
      {"Quit", 16, 16, 8, 11, kAnsiBlue},
      {"Ordering Section", 15, 15, 8, 23, kAnsiRed},
      {"minutes brackets", 15, 15, 71, 77, kAnsiYellow},
      {"MINLEFT", 16, 16, 71, 77, kAnsiYellow},
      {"title", 2, 2, 4, 29, kAnsiWhite},
      {"department names", 4, 10, 8, 30, kAnsiGreen},
  };
  for (const Area& a : areas) {
    int glyphs = 0;
    for (int r = a.row_from; r <= a.row_to; ++r) {
      for (int c = a.col_from; c <= a.col_to; ++c) {
        if (term.GlyphAt(r, c) == ' ') continue;
        // The minutes inside the box are the menu's, in white.
        const bool minutes = r == 15 && c >= 72 && c <= 76;
        ++glyphs;
        EXPECT_EQ(term.ForegroundAt(r, c), minutes ? kAnsiWhite : a.colour)
            << a.what << " at row " << r << " col " << c;
        EXPECT_TRUE(term.BoldAt(r, c)) << a.what << " at row " << r << " col " << c;
      }
    }
    EXPECT_GT(glyphs, 0) << a.what;
  }
}

struct DepartmentCase {
  const char* key;
  std::string title;
  std::vector<std::string> items;
  int key_row, key_col;  // where the department reads its key
};

TEST_F(MenuScreenTest, ADepartmentShowsItsJoinedTitleAndItsItems) {
  const DepartmentCase cases[] = {
      // Department A reads its key where the minutes left the cursor.
      {"A",
       "Blue Heron Computer Supply-Modems & Communications",
       {"Heron 2400 External Modem", "Heron 9600 V.32 External Modem",
        "Heron 14.4 V.32bis Internal Modem", "Null-Modem Cable Kit"},
       15,
       75},
      // The configured code page 437 fractions reach the screen as they are.
      {"B",
       "Blue Heron Computer Supply-Disks & Storage",
       {"3\xAB-inch HD Diskettes, box of 10", "5\xAC-inch DS/DD Diskettes, box of 10",
        "Heron 40 MB IDE Hard Drive", "Lockable Disk File for 100 Diskettes"},
       22,
       1},
      // The main menu takes lower-case letters too.
      {"g",
       "Blue Heron Computer Supply-Gifts & Shirts",
       {"Blue Heron T-Shirt (ANSI picture)", "Heron Coffee Mug"},
       22,
       1},
  };
  for (const DepartmentCase& c : cases) {
    SCOPED_TRACE(c.key);
    KitSession& session = Call({" ", c.key});
    VtermScreen term(24, 80, Wire::Cp437);
    FeedAll(term, session);
    EXPECT_TRUE(ShowsRows(term, MenuPicture(c.title, c.items, " 60")));
    EXPECT_EQ(term.CursorRow(), c.key_row);
    EXPECT_EQ(term.CursorCol(), c.key_col);
  }
}

// Every wait brings the screen up to date in one write, or in none when
// nothing changed (an unknown key redraws the same menu).
TEST_F(MenuScreenTest, EachWaitSendsItsScreenInOneWrite) {
  const std::vector<std::string> keys = {" ", "A", "A", " ", "Z", "Q", "F", " ",
                                         "C", "B", " ", "Q", "b", "x", "D", "Q"};
  KitSession& session = Call(keys);
  for (std::size_t k = 0; k <= keys.size(); ++k) {
    EXPECT_EQ(session.WritesBefore(k), session.PaintBefore(k).empty() ? 0 : 1) << "wait " << k;
  }
  // The screens that change are sent: the opening screen, the menus, the item.
  for (std::size_t k : {0u, 1u, 2u, 3u, 4u, 6u}) {
    EXPECT_FALSE(session.PaintBefore(k).empty()) << "wait " << k;
  }
}

// Whether the bytes are well-formed UTF-8 throughout.
bool IsUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const int more = b < 0x80             ? 0
                     : (b & 0xE0) == 0xC0 ? 1
                     : (b & 0xF0) == 0xE0 ? 2
                     : (b & 0xF8) == 0xF0 ? 3
                                          : -1;
    if (more < 0 || b == 0xC0 || b == 0xC1) return false;
    for (int k = 1; k <= more; ++k) {
      if (i + k >= bytes.size() || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// A UTF-8 wire shows the very same menus, sent as UTF-8 throughout.
TEST_F(MenuScreenTest, AUtf8WireShowsTheSameMenus) {
  for (const std::vector<std::string>& keys :
       {std::vector<std::string>{" "}, std::vector<std::string>{" ", "B"}}) {
    SCOPED_TRACE(testing::PrintToString(keys));
    VtermScreen cp437(24, 80, Wire::Cp437);
    FeedAll(cp437, Call(keys, "CP437"));
    VtermScreen utf8(24, 80, Wire::Utf8);
    const std::string bytes = Call(keys, "UTF8").Line().Output();
    EXPECT_TRUE(IsUtf8(bytes));
    EXPECT_NE(bytes.find("\xE2\x95\x90"), std::string::npos);  // the double horizontal
    utf8.Feed(bytes);
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(utf8.Row(r), cp437.Row(r)) << "row " << r;
    EXPECT_EQ(utf8.CursorRow(), cp437.CursorRow());
    EXPECT_EQ(utf8.CursorCol(), cp437.CursorCol());
  }
}

// A caller without ANSI: plain lines, no escape sequence, the frame drawn
// with + - = |, and the menu still leads where its keys say.
TEST_F(MenuScreenTest, ACallerWithoutAnsiGetsPlainLinesAndAWorkingMenu) {
  if (!FormatFromFileName("DOOR.SYS")) {
    GTEST_SKIP() << "the drop-file readers are not merged yet: a caller without ANSI is told "
                    "by a DOOR.SYS whose line 20 says NG";
  }
  ShopCopy shop("CP437");
  std::string door_sys = SampleDoorSys("Pat Smith", "555-0142", 30);
  const std::size_t at = door_sys.find("\r\nGR\r\n");
  ASSERT_NE(at, std::string::npos);
  door_sys.replace(at + 2, 2, "NG");
  shop.Write("DOOR.SYS", door_sys);
  KitSession session({"-D", shop.Path("DOOR.SYS"), shop.Config()});
  session.Keys({" ", "B", "A", " ", "Q"});
  EXPECT_EQ(session.Run(), 0);
  const std::string& bytes = session.Line().Output();
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    EXPECT_FALSE(b >= 0xB3 && b <= 0xDA) << "a box-drawing byte " << static_cast<int>(b);
  }
  EXPECT_NE(bytes.find(" +" + std::string(76, '=') + "+"), std::string::npos);
  EXPECT_NE(bytes.find(" | A | Modems & Communications"), std::string::npos);
  // B leads to the department, and its item A to the item's file.
  EXPECT_NE(session.PaintBefore(2).find("Blue Heron Computer Supply-Disks & Storage"),
            std::string::npos);
  EXPECT_NE(session.PaintBefore(3).find("Catalogue no. DK-35HD"), std::string::npos);
}

}  // namespace
}  // namespace vendaric
