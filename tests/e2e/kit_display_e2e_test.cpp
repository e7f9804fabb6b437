// The built door in a pseudo-terminal, for what the kit's display operations
// put on the caller's screen: minutes past the 16-bit seconds from a board's
// DOOR.SYS in the minutes box and at the key read, and the order form's
// introduction file in the colour the form sets.
#include <gtest/gtest.h>

#include <string>

#include "support/caller_view.h"

namespace vendaric {
namespace {

constexpr int kAnsiCyan = 6;

bool ShowsOpeningScreen(const VtermScreen& term) {
  return ShowsAnywhere(term, "Press any key to continue...");
}

bool ShowsMainMenu(const VtermScreen& term) {
  return ShowsAt(term, 2, 4, "Blue Heron Computer Supply ") &&
         ShowsAt(term, 10, 8, "Gifts & Shirts") && term.GlyphAt(18, 79) == 0xBE &&
         term.GlyphAt(15, 74) != ' ';
}

// Department 1 reads its key at the cursor, just after the minutes: a box cut
// at 546 minutes put the key read a column early.
TEST(KitDisplayEndToEnd, MinutesFromADoorSysShowWholeAndTheKeyReadFollowsThem) {
  const struct {
    int minutes;
    const char* box;  // columns 71 to 79 of row 15
    int key_col;
  } cases[] = {
      {1234, "[ 1234] \xB3", 77},
      {12345, "[ 12345 \xB3", 78},  // five digits run over the box's bracket
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minutes);
    ShopCopy shop("CP437");
    shop.Write("DOOR.SYS", SampleDoorSys("JANE DOE", "503-555-0199", c.minutes));
    PtyCaller caller({"-D", shop.Path("DOOR.SYS"), shop.Config()}, shop.Folder());
    const VtermScreen& term = caller.Screen();
    ASSERT_TRUE(caller.WaitFor(ShowsOpeningScreen)) << Dump(term);
    caller.Send(" ");
    ASSERT_TRUE(caller.WaitFor(ShowsMainMenu)) << Dump(term);
    EXPECT_EQ(Span(term, 15, 71, 79), c.box) << Dump(term);
    caller.Send("A");
    ASSERT_TRUE(caller.WaitFor([](const VtermScreen& t) {
      return ShowsAt(t, 2, 4, "Blue Heron Computer Supply-Modems & Communications") &&
             t.CursorRow() == 15 && t.GlyphAt(15, 74) != ' ';
    })) << Dump(term);
    EXPECT_EQ(Span(term, 15, 71, 79), c.box) << Dump(term);
    EXPECT_EQ(term.CursorCol(), c.key_col);
    caller.Pty().HangUp();
    EXPECT_EQ(caller.Pty().WaitExit(), 0);
  }
}

// The order form sets colour 3 before it shows its introduction file, a
// plain text file: its cells are bright cyan, not the terminal's white.
TEST(KitDisplayEndToEnd, TheOrderFormsIntroductionShowsInTheFormsColour) {
  ShopCopy shop("CP437");
  PtyCaller caller({"-L", shop.Config()}, shop.Folder());
  const VtermScreen& term = caller.Screen();
  ASSERT_TRUE(caller.WaitFor(ShowsOpeningScreen)) << Dump(term);
  caller.Send(" ");
  ASSERT_TRUE(caller.WaitFor(ShowsMainMenu)) << Dump(term);
  caller.Send("1");
  ASSERT_TRUE(caller.WaitForText("Please have the catalogue numbers ready.")) << Dump(term);
  int checked = 0;
  for (int row = 1; row <= term.Rows(); ++row) {
    for (const char* text : {"Welcome to the Blue Heron order desk!", "We will ask you six"}) {
      if (!ShowsAt(term, row, 1, text)) continue;
      for (int col = 1; col <= 10; ++col) {
        EXPECT_EQ(term.ForegroundAt(row, col), kAnsiCyan) << row << "," << col;
        EXPECT_TRUE(term.BoldAt(row, col)) << row << "," << col;
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 2) << Dump(term);
  caller.Pty().HangUp();
  EXPECT_EQ(caller.Pty().WaitExit(), 0);
}

}  // namespace
}  // namespace vendaric
