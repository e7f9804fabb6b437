// The support screen: its rows and fields, the pause before the key, and the
// door's end whatever the key.
#include "screens/support_screen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/screens_fixture.h"

namespace vendaric {
namespace {

// Turns the exception that ends the door into a return value, so that tests can compare its reason
// and code. The key is queued first because the screen reads it before it ends.
DoorExited RunSupport(ScreenSession& s, const std::string& key) {
  s.kit.keys = {key};
  try {
    SupportScreen(s.door);
  } catch (const DoorExited& exited) {
    return exited;
  }
  ADD_FAILURE() << "the support screen came back";
  // Reached only if the screen returned. The failure above does not stop the function, so it still
  // needs a value, and -1 cannot be mistaken for the normal exit code 0.
  return {-1, ExitReason::CallEnded};
}

class SupportScreenTest : public ::testing::Test {
 protected:
  // The whole screen has run to its exit before a test body starts; the tests only read what the
  // kit recorded.
  void SetUp() override { end = RunSupport(s, "x"); }
  std::string Trimmed(int r) const {
    std::string row = s.kit.Row(r);
    // On an all-blank row the search returns npos, and npos + 1 wraps to 0, so the whole row is
    // erased and the result is empty.
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
  ScreenSession s;
  DoorExited end{-1, ExitReason::CallEnded};
};

TEST_F(SupportScreenTest, ScreenReadsTopDownFromRowOne) {
  EXPECT_EQ(Trimmed(1), "");
  EXPECT_EQ(Trimmed(2).substr(0, 1), " ");
  // The text before " Support:" may have any length, so its nine characters are taken from the end
  // of the row.
  EXPECT_EQ(Trimmed(2).substr(Trimmed(2).size() - 9), " Support:");
  // Columns count from 1, so the trimmed size is the column of the colon and size - 7 that of the
  // S. A row of 20 characters has the word in columns 13 to 20.
  EXPECT_EQ(s.kit.ColourAt(2, static_cast<int>(Trimmed(2).size()) - 7), 5);
  EXPECT_EQ(Trimmed(3), std::string(17, '\xCD'));
  EXPECT_EQ(Trimmed(4), "");
  EXPECT_EQ(Trimmed(5), " Name                                  Number         Sftwre       Type");
  EXPECT_EQ(Trimmed(6), std::string(34, '-') + " " + std::string(16, '-') + " " +
                            std::string(9, '-') + " " + std::string(14, '-'));
  for (int r = 10; r <= 12; ++r) EXPECT_EQ(Trimmed(r), "") << r;
  EXPECT_EQ(Trimmed(13), "WC!2 = Wildcat! 2.x     WC!3 = Wildcat! 3.x    PCB14 = PCBoard 14.x");
  EXPECT_EQ(Trimmed(14), "SPF3 = Spitfire 3.x     GAP5 = GAP 5.x         RBSPC = RBBS-PC 17.x");
  EXPECT_EQ(Trimmed(15), "OTHR = Other BBS Type");
  EXPECT_EQ(s.kit.ColourAt(3, 1), 7);
  EXPECT_EQ(s.kit.ColourAt(5, 2), 1);
  EXPECT_EQ(s.kit.ColourAt(6, 1), 3);
  EXPECT_EQ(s.kit.ColourAt(13, 1), 3);
  EXPECT_EQ(s.kit.ColourAt(14, 1), 2);
  EXPECT_EQ(s.kit.ColourAt(15, 1), 1);
  // The last empty line, then the key.
  EXPECT_EQ(s.kit.CursorRow(), 17);
  // All positions are zero, so the layout rests on the order of the pieces and their line ends
  // alone.
  for (const KitCall& call : s.kit.calls) {
    EXPECT_EQ(call.row, 0) << call.op;
    EXPECT_EQ(call.col, 0) << call.op;
    EXPECT_EQ(call.centre, 0) << call.op;
  }
}

TEST_F(SupportScreenTest, ThreeBoardRowsOfFourFieldsInTheirWidthsAndColours) {
  // The codes explained in legend rows 13 to 15; a board row with any other code would leave the
  // caller without its meaning.
  const std::set<std::string> codes = {"WC!2", "WC!3", "PCB14", "SPF3", "GAP5", "RBSPC", "OTHR"};
  for (int r = 7; r <= 9; ++r) {
    const std::string row = s.kit.Row(r);
    // Name, columns 1 to 34, left-aligned.
    EXPECT_NE(row[0], ' ') << r;
    EXPECT_EQ(s.kit.ColourAt(r, 1), 7) << r;
    EXPECT_EQ(s.kit.ColourAt(r, 34), 7) << r;
    // Number, columns 35 to 51: two blanks, a 555 number, at least one blank.
    EXPECT_EQ(row.substr(34, 2), "  ") << r;
    EXPECT_NE(row[36], ' ') << r;
    EXPECT_NE(row.substr(36, 14).find("555-"), std::string::npos) << r;
    EXPECT_EQ(row[50], ' ') << r;
    EXPECT_EQ(s.kit.ColourAt(r, 35), 6) << r;
    EXPECT_EQ(s.kit.ColourAt(r, 51), 6) << r;
    // Software, columns 52 to 59: two blanks and a code of the legend.
    EXPECT_EQ(row.substr(51, 2), "  ") << r;
    std::string code = row.substr(53, 6);
    // An all-blank field becomes an empty string, which is not in the set, so a missing code fails
    // as well.
    code.erase(code.find_last_not_of(' ') + 1);
    EXPECT_EQ(codes.count(code), 1u) << "code \"" << code << "\" on row " << r;
    EXPECT_EQ(s.kit.ColourAt(r, 52), 5) << r;
    EXPECT_EQ(s.kit.ColourAt(r, 59), 5) << r;
    // Role, columns 60 to 75: four blanks and the role.
    EXPECT_EQ(row.substr(59, 4), "    ") << r;
    EXPECT_NE(row[63], ' ') << r;
    EXPECT_EQ(s.kit.ColourAt(r, 60), 3) << r;
    EXPECT_EQ(s.kit.ColourAt(r, 75), 3) << r;
  }
  // Each row is its four pieces, the last one ending the line.
  std::vector<std::size_t> widths;
  std::vector<std::string> ops;
  for (std::size_t k = FindCall(s.kit, "ShowLine", 0); k < s.kit.calls.size(); ++k) {
    const KitCall& call = s.kit.calls[k];
    // A ShowText of 34 characters marks the name that opens a board row, and the three calls after
    // it are taken as its other fields. Those are 17, 8 and 16 wide, so the outer loop does not
    // take them for another name.
    if (call.text.size() == 34 && call.op == "ShowText") {
      for (std::size_t p = k; p < k + 4; ++p) {
        widths.push_back(s.kit.calls[p].text.size());
        ops.push_back(s.kit.calls[p].op);
      }
    }
  }
  EXPECT_EQ(widths, (std::vector<std::size_t>{34, 17, 8, 16, 34, 17, 8, 16, 34, 17, 8, 16}));
  EXPECT_EQ(ops[3], "ShowLine");
  EXPECT_EQ(ops[2], "ShowText");
}

TEST_F(SupportScreenTest, OnlyNamesAndNumbersArePrepared) {
  std::vector<std::size_t> prepared_widths;
  for (const KitCall& call : s.kit.calls) {
    if (call.prepared) prepared_widths.push_back(call.text.size());
  }
  // Two widths per board row: the software code (8) and the role (16) are shown without being
  // prepared.
  EXPECT_EQ(prepared_widths, (std::vector<std::size_t>{34, 17, 34, 17, 34, 17}));
}

TEST_F(SupportScreenTest, PauseComesAfterTheLegendAndBeforeTheLastEmptyLineAndTheKey) {
  // The last five calls are the final legend line, the delay, the empty line, the key and the
  // exit, so the legend line is found by counting back from the end.
  const std::size_t legend_end = s.kit.calls.size() - 5;
  EXPECT_EQ(s.kit.calls[legend_end].text, "OTHR = Other BBS Type");
  EXPECT_EQ(s.OpsFrom(legend_end + 1),
            (std::vector<std::string>{"Delay", "ShowLine", "PressAnyKey", "DoorExit"}));
  EXPECT_EQ(s.kit.calls[legend_end + 1].number, 3);
  EXPECT_EQ(s.vars.PauseLength, 3);
  EXPECT_EQ(s.kit.calls[legend_end + 2].text, "");
  EXPECT_EQ(s.kit.CallsOf("Delay").size(), 1u);
}

TEST(SupportScreenExitTest, AnyKeyEndsTheDoorNormally) {
  for (const char* key : {"x", "Q", "q", "1", "A", "", "AB"}) {
    // A new session for each key, since the previous one has already ended its door and holds its
    // calls.
    ScreenSession s;
    const DoorExited end = RunSupport(s, key);
    EXPECT_EQ(end.reason, ExitReason::Normal) << key;
    EXPECT_EQ(end.exit_code, 0) << key;
    EXPECT_EQ(s.kit.calls.back().op, "DoorExit") << key;
  }
}

TEST(SupportScreenExitTest, OnlyQuitKeysOfTheMainMenuLeadHere) {
  struct Case {
    const char* key;
    bool reaches_support;
  };
  const Case cases[] = {{"Q", true}, {"q", true}, {"QQ", false}, {"1", false}, {"", false}};
  for (const Case& c : cases) {
    ScreenSession s;
    // The second key is there for the support screen, which needs one to end normally.
    s.kit.keys = {c.key, "any"};
    const DoorExited end = s.RunScreens(Screen::MainMenu);
    EXPECT_EQ(end.reason, c.reaches_support ? ExitReason::Normal : ExitReason::CallEnded) << c.key;
    // The support screen pauses exactly once, so the number of Delay calls shows whether it was
    // reached.
    EXPECT_EQ(s.kit.CallsOf("Delay").size(), c.reaches_support ? 1u : 0u) << c.key;
  }
}

TEST(SupportFieldTest, PadsCutsAndKeepsTheTrailingBlank) {
  EXPECT_EQ(SupportField(0, "Board", 8), "Board   ");
  EXPECT_EQ(SupportField(2, "(503) 555-0147", 17, 1), "  (503) 555-0147 ");
  // Two leading blanks and one trailing blank leave 14 of the 17 columns for text, just enough for
  // the number, so " ext 9" is cut and the blank before the next field stays.
  EXPECT_EQ(SupportField(2, "(503) 555-0147 ext 9", 17, 1), "  (503) 555-0147 ");
  // Four blanks leave 12 columns, exactly the length of "Headquarters".
  EXPECT_EQ(SupportField(4, "Headquarters and more", 16), "    Headquarters");
  EXPECT_EQ(SupportField(4, "", 16), std::string(16, ' '));
}

}  // namespace
}  // namespace vendaric
