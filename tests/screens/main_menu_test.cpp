// The main menu: what it writes into the frame, the minutes box, and where
// every key leads.
#include "screens/main_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "screens/menu_frame.h"
#include "support/screens_fixture.h"

namespace vendaric {
namespace {

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.config.CatalogueTitle = "Blue Heron Computer Supply";
    for (int d = 1; d <= 10; ++d) s.config.Departments[d].Name = "Department " + std::to_string(d);
  }
  // One pass with one key.
  void Pass(const std::string& key) {
    // A single key is enough for those that redraw or change the screen. "1" needs a second one
    // for the order form's pause, so it can't be tried through this helper.
    s.kit.keys = {key};
    MainMenu(s.door);
  }
  ScreenSession s;
};

TEST_F(MainMenuTest, TitleNamesAndMinutesLandInTheFrameInTheirColours) {
  Pass("x");
  // The title starts in column 4, offset 3, and the blank after its 26 characters shows that
  // nothing of the frame's row is left behind it.
  EXPECT_EQ(s.kit.Row(2).substr(0, 30), " \xB3 Blue Heron Computer Supply ");
  EXPECT_EQ(s.kit.ColourAt(2, 4), 7);
  for (int d = 1; d <= 10; ++d) {
    const std::string name = "Department " + std::to_string(d);
    const std::string row = s.kit.Row(3 + d);
    // Department d answers to the letter 'A' + d - 1, so 10 is J. The letter stands in column 4
    // and the name starts in column 8.
    EXPECT_EQ(row.substr(3, 1), std::string(1, static_cast<char>('A' + d - 1))) << d;
    EXPECT_EQ(row.substr(7, name.size()), name) << d;
    EXPECT_EQ(row[6], ' ') << "column 7 stays blank, row " << 3 + d;
    EXPECT_EQ(s.kit.ColourAt(3 + d, 8), 2) << d;
    EXPECT_EQ(row[78], '\xB3') << "right border, row " << 3 + d;
  }
  EXPECT_EQ(s.kit.Row(15).substr(70, 9), "[ 45  ] \xB3");
  EXPECT_EQ(s.kit.ColourAt(15, 72), 7);
  // Columns 72 and 73 hold the blank and the 4 of " 45", in the colour of the minutes. Column 77
  // is the closing bracket, in the frame's colour.
  EXPECT_EQ(s.kit.ColourAt(15, 73), 7);
  EXPECT_EQ(s.kit.ColourAt(15, 77), 6);
}

TEST_F(MainMenuTest, TitleAndNamesArePreparedAndTheMinutesAreNot) {
  Pass("x");
  std::vector<std::string> prepared;
  for (const KitCall& call : s.kit.calls) {
    if (call.prepared) prepared.push_back(call.text);
  }
  // The frame's two texts come first, with blanks at their ends that belong to them, then the
  // title and the names in order. A change in the order of writing shows here.
  std::vector<std::string> expected = {"Ordering Section          ", "Quit     ",
                                       "Blue Heron Computer Supply"};
  for (int d = 1; d <= 10; ++d) expected.push_back("Department " + std::to_string(d));
  EXPECT_EQ(prepared, expected);
  // The minutes are the last thing written before the key is read, so the call just before
  // GetMenuKey is theirs.
  const auto minutes = s.kit.calls[FindCall(s.kit, "GetMenuKey") - 1];
  EXPECT_EQ(minutes.text, " 45");
  EXPECT_FALSE(minutes.prepared);
}

TEST_F(MainMenuTest, LongestTitleAndNamesEndInsideTheRightBorder) {
  s.config.CatalogueTitle = std::string(75, 'T');
  s.config.Departments[4].Name = std::string(71, 'N');
  Pass("x");
  // 75 characters from column 4 end in column 78, and the border in column 79 must survive. A name
  // starts in column 8 and so has room for 71.
  EXPECT_EQ(s.kit.Row(2).substr(3, 76), std::string(75, 'T') + "\xB3");
  EXPECT_EQ(s.kit.Row(7).substr(7, 72), std::string(71, 'N') + "\xB3");
}

TEST_F(MainMenuTest, EmptyDepartmentNameShowsOnlyTheKeyLetterAndStillOpensIt) {
  s.config.Departments[3].Name.clear();
  Pass("C");
  // Only the name is missing. The 72 blanks run from column 7 to column 78, and the letter and
  // both borders stay.
  EXPECT_EQ(s.kit.Row(6).substr(0, 80), " \xB3 C \xB3" + std::string(72, ' ') + "\xB3 ");
  EXPECT_EQ(s.door.next, Screen::Department);
  EXPECT_EQ(s.door.next_department, 3);
}

TEST_F(MainMenuTest, MinutesOfEveryWidthStartInColumnSeventyTwo) {
  // Columns 71 to 79: up to four digits fit the box; five digits run over its bracket.
  struct Case {
    std::int16_t minutes;
    const char* box;
  };
  // The number keeps a place for its sign in front, so 45 is written as " 45" and -3 as "-3". 9999
  // fills columns 72 to 76 inside the brackets. 12345 needs six columns and overwrites the closing
  // bracket in column 77. The last two cases are the ends of the 16-bit range.
  const Case cases[] = {
      {0, "[ 0   ] \xB3"},      {45, "[ 45  ] \xB3"},     {-3, "[-3   ] \xB3"},
      {9999, "[ 9999] \xB3"},   {-999, "[-999 ] \xB3"},   {-1234, "[-1234] \xB3"},
      {12345, "[ 12345 \xB3"},  {32767, "[ 32767 \xB3"},  {-32768, "[-32768 \xB3"},
  };
  for (const Case& c : cases) {
    ScreenSession fresh;
    fresh.vars.MinutesLeft = c.minutes;
    fresh.kit.keys = {"x"};
    MainMenu(fresh.door);
    EXPECT_EQ(fresh.kit.Row(15).substr(70, 9), c.box) << c.minutes;
  }
}

TEST_F(MainMenuTest, EveryKeyLeadsWhereTheKeyTableSays) {
  struct Case {
    const char* key;
    bool order_form;
    Screen next;
    int department;
  };
  // Both cases of a letter work here, unlike in the department menu. The whole text has to match,
  // so "A " and "Qq" count as unknown.
  const Case cases[] = {
      {"1", true, Screen::MainMenu, 0},
      {"Q", false, Screen::Support, 0},     {"q", false, Screen::Support, 0},
      {"A", false, Screen::Department, 1},  {"B", false, Screen::Department, 2},
      {"C", false, Screen::Department, 3},  {"D", false, Screen::Department, 4},
      {"E", false, Screen::Department, 5},  {"F", false, Screen::Department, 6},
      {"G", false, Screen::Department, 7},  {"H", false, Screen::Department, 8},
      {"I", false, Screen::Department, 9},  {"J", false, Screen::Department, 10},
      {"a", false, Screen::Department, 1},  {"b", false, Screen::Department, 2},
      {"c", false, Screen::Department, 3},  {"d", false, Screen::Department, 4},
      {"e", false, Screen::Department, 5},  {"f", false, Screen::Department, 6},
      {"g", false, Screen::Department, 7},  {"h", false, Screen::Department, 8},
      {"i", false, Screen::Department, 9},  {"j", false, Screen::Department, 10},
      // Anything else redraws: the empty text, two characters, other letters and digits.
      {"", false, Screen::MainMenu, 0},     {"K", false, Screen::MainMenu, 0},
      {"k", false, Screen::MainMenu, 0},    {"Z", false, Screen::MainMenu, 0},
      {"AB", false, Screen::MainMenu, 0},   {"Qq", false, Screen::MainMenu, 0},
      {"qq", false, Screen::MainMenu, 0},   {"11", false, Screen::MainMenu, 0},
      {"A ", false, Screen::MainMenu, 0},   {" q", false, Screen::MainMenu, 0},
      {"0", false, Screen::MainMenu, 0},    {"2", false, Screen::MainMenu, 0},
  };
  for (const Case& c : cases) {
    ScreenSession fresh;
    fresh.door.next = Screen::Support;  // the pass must set it
    // A leftover number, so that a pass which sets the screen but forgets the department is
    // caught.
    fresh.door.next_department = 7;
    fresh.kit.keys = {c.key};
    if (c.order_form) fresh.kit.keys.push_back("any");  // the order form's refusal waits for a key
    MainMenu(fresh.door);
    EXPECT_EQ(fresh.OrderFormRan(), c.order_form) << '"' << c.key << '"';
    EXPECT_EQ(fresh.door.next, c.next) << '"' << c.key << '"';
    if (c.next == Screen::Department) {
      EXPECT_EQ(fresh.door.next_department, c.department) << c.key;
    }
    EXPECT_EQ(ChooseFromMainMenu(c.key).order_form, c.order_form) << '"' << c.key << '"';
    EXPECT_EQ(fresh.kit.CallsOf("GetMenuKey").size(), 1u) << c.key;
    // The pass takes just the keys it was given: one for the menu and, for "1", one more for the
    // order form. An unknown key is not asked for again inside the same pass.
    EXPECT_TRUE(fresh.kit.keys.empty()) << c.key;
  }
}

TEST_F(MainMenuTest, UnknownKeysRedrawTheWholeMenuUntilQuitLeads) {
  // Three unknown keys and then "q" make four passes of the menu. The last key answers the support
  // screen.
  s.kit.keys = {"", "AB", "z", "q", "any"};
  const DoorExited end = s.RunScreens(Screen::MainMenu);
  EXPECT_EQ(end.reason, ExitReason::Normal);
  EXPECT_EQ(s.kit.CallsOf("GetMenuKey").size(), 4u);
  // Each pass clears twice (the menu, then the frame); the support screen once.
  EXPECT_EQ(s.kit.clears, 4 * 2 + 1);
}

TEST_F(MainMenuTest, DisabledDepartmentIsListedAndItsKeyStillLeadsToItsMenu) {
  // The main menu lists the department and opens it whatever this flag says. The refusal belongs
  // to DepartmentMenu, so a check added here as well would change which screen the caller sees.
  s.config.Departments[2].Disabled = 1;
  Pass("b");
  EXPECT_NE(s.kit.Row(5).find("Department 2"), std::string::npos);
  EXPECT_EQ(s.door.next, Screen::Department);
  EXPECT_EQ(s.door.next_department, 2);
}

}  // namespace
}  // namespace vendaric
