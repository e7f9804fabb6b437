// The department menus: refusals, the title, where the key is read, the key
// table, and the display of an item's file.
#include "screens/department_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/base/field_file.h"
#include "screens/menu_frame.h"
#include "support/screens_fixture.h"

namespace vendaric {
namespace {

// A catalogue whose every department and item has a distinct name and file.
void FillCatalogue(CatalogueConfig& cfg) {
  cfg.CatalogueTitle = "Heron";
  // Departments and items are both counted from 1. Department 4, item 10 becomes "Item 4.10" with
  // the file d4i10.txt, so a mixed-up index shows in the text.
  for (int d = 1; d <= 10; ++d) {
    cfg.Departments[d].Name = "Dept" + std::to_string(d);
    for (int i = 1; i <= 10; ++i) {
      CatalogueItem& item = cfg.Departments[d].Items[i];
      item.Name = "Item " + std::to_string(d) + "." + std::to_string(i);
      item.File = "d" + std::to_string(d) + "i" + std::to_string(i) + ".txt";
    }
  }
}

struct DepartmentSession : ScreenSession {
  DepartmentSession() { FillCatalogue(config); }
  // Runs the menu once with these keys waiting. The first answers the menu, a second answers a
  // pause if one follows, and the outcome is left in door.next and door.next_department.
  void Pass(int d, std::initializer_list<std::string> keys) {
    kit.keys = keys;
    DepartmentMenu(door, d);
  }
};

TEST(DepartmentMenuTest, TitleItemNamesAndMinutesLandInTheFrame) {
  DepartmentSession s;
  s.Pass(4, {"x"});
  // Rows and columns count from 1 but substr counts from 0, so the title that begins at offset 3
  // stands in column 4, behind the left border (\xB3, the upright line of code page 437).
  EXPECT_EQ(s.kit.Row(2).substr(0, 15), " \xB3 Heron-Dept4 ");
  EXPECT_EQ(s.kit.ColourAt(2, 4), 7);
  for (int i = 1; i <= 10; ++i) {
    const std::string name = "Item 4." + std::to_string(i);
    // The blank compared after the name proves that it ends there. Without it "Item 4.1" would
    // also match a row that shows "Item 4.10".
    EXPECT_EQ(s.kit.Row(3 + i).substr(7, name.size() + 1), name + " ") << i;
    EXPECT_EQ(s.kit.ColourAt(3 + i, 8), 2) << i;
  }
  // Offset 70 is column 71. The box's bracket opens there and the frame's right border stands in
  // column 79.
  EXPECT_EQ(s.kit.Row(15).substr(70, 9), "[ 45  ] \xB3");
  std::vector<std::string> prepared;
  for (const KitCall& call : s.kit.calls) {
    if (call.prepared) prepared.push_back(call.text);
  }
  // Two texts of the frame come first, then the title at index 2 and the ten item names at 3 to
  // 12, which makes 13. The minutes are not among them.
  ASSERT_EQ(prepared.size(), 13u);
  EXPECT_EQ(prepared[2], "Heron-Dept4");
  EXPECT_EQ(prepared[12], "Item 4.10");
}

TEST(DepartmentMenuTest, TitleJoinsWithTheSeparatorAndNoBlanks) {
  struct Case {
    const char* catalogue;
    const char* department;
    const char* title;
  };
  // The hyphen is written even when one side is empty, and blanks in the configured names are
  // kept: "Heron " and " Modems" give "Heron - Modems".
  const Case cases[] = {{"Heron", "Modems", "Heron-Modems"},
                        {"Heron", "", "Heron-"},
                        {"", "Modems", "-Modems"},
                        {"Heron ", " Modems", "Heron - Modems"}};
  for (const Case& c : cases) {
    DepartmentSession s;
    s.config.CatalogueTitle = c.catalogue;
    s.config.Departments[2].Name = c.department;
    s.Pass(2, {"x"});
    const std::string title = c.title;
    EXPECT_EQ(s.kit.Row(2).substr(3, title.size() + 1), title + " ") << title;
  }
}

TEST(DepartmentMenuTest, KeyIsReadBehindTheMinutesInDepartmentsOneAndEightElseOnRowTwentyTwo) {
  for (int d = 1; d <= 10; ++d) {
    DepartmentSession s;
    s.vars.DoorColour = 3;  // whatever came before must not decide the key's colour
    s.Pass(d, {"x"});
    const std::vector<KitCall> reads = s.kit.CallsOf("GetItemKey");
    ASSERT_EQ(reads.size(), 1u) << d;
    const bool at_cursor = d == 1 || d == 8;
    EXPECT_EQ(ReadsKeyAtCursor(d), at_cursor) << d;
    // Row and column 0 mean that no position was given, so the key is read wherever the cursor
    // stands. The other eight departments name row 22, column 1.
    EXPECT_EQ(reads[0].row, at_cursor ? 0 : 22) << d;
    EXPECT_EQ(reads[0].col, at_cursor ? 0 : 1) << d;
    EXPECT_EQ(reads[0].colour, 7) << d;
    EXPECT_EQ(reads[0].text, "") << "nothing is shown with the key read, department " << d;
    // The cursor the key is read at: just behind " 45" on row 15.
    EXPECT_EQ(s.kit.CursorRow(), 15) << d;
    // The minutes begin in column 72 and " 45" is three characters long, so the cursor stops in
    // column 75.
    EXPECT_EQ(s.kit.CursorCol(), 75) << d;
  }
}

TEST(DepartmentMenuTest, EveryKeyLeadsWhereTheKeyTableSays) {
  struct Case {
    const char* key;
    bool order_form;
    Screen next;
    int item;  // the item whose file is shown, 0 for none
  };
  // Letters count only in upper case here, and "Q" leads back to the main menu. The main menu
  // takes both cases, so the two tables can't be merged.
  const Case cases[] = {
      {"1", true, Screen::MainMenu, 0},     {"Q", false, Screen::MainMenu, 0},
      {"A", false, Screen::Department, 1},  {"B", false, Screen::Department, 2},
      {"C", false, Screen::Department, 3},  {"D", false, Screen::Department, 4},
      {"E", false, Screen::Department, 5},  {"F", false, Screen::Department, 6},
      {"G", false, Screen::Department, 7},  {"H", false, Screen::Department, 8},
      {"I", false, Screen::Department, 9},  {"J", false, Screen::Department, 10},
      // Lower case, "q", letters past J, the empty text and longer texts redraw.
      {"a", false, Screen::Department, 0},  {"j", false, Screen::Department, 0},
      {"q", false, Screen::Department, 0},  {"", false, Screen::Department, 0},
      {"K", false, Screen::Department, 0},  {"Z", false, Screen::Department, 0},
      {"AB", false, Screen::Department, 0}, {"QQ", false, Screen::Department, 0},
      {" A", false, Screen::Department, 0}, {"11", false, Screen::Department, 0},
      {"0", false, Screen::Department, 0},  {"2", false, Screen::Department, 0},
  };
  for (const Case& c : cases) {
    DepartmentSession s;
    // "any" is there for a pause. A key that only redraws the menu leaves it in the queue, which
    // is how the check on kit.keys below tells the two apart.
    s.Pass(6, {c.key, "any"});
    const std::string key = std::string("\"") + c.key + "\"";
    EXPECT_EQ(s.door.next, c.next) << key;
    // next_department has a meaning only when the next screen is a department, so it is not
    // checked for the main menu.
    if (c.next == Screen::Department) {
      EXPECT_EQ(s.door.next_department, 6) << key;
    }
    // The choice is checked on its own as well as through the screen, so a failure shows whether
    // the table or the menu that acts on it is wrong.
    EXPECT_EQ(ChooseFromDepartmentMenu(c.key).order_form, c.order_form) << key;
    EXPECT_EQ(s.OrderFormRan(), c.order_form) << key;
    const std::vector<KitCall> files = s.kit.CallsOf("ShowFile");
    if (c.item == 0) {
      EXPECT_TRUE(files.empty()) << key;
      // Only the order form's refusal waits for a key.
      EXPECT_EQ(s.kit.keys.size(), c.order_form ? 0u : 1u) << "key waits after " << key;
    } else {
      ASSERT_EQ(files.size(), 1u) << key;
      EXPECT_EQ(files[0].text, "d6i" + std::to_string(c.item) + ".txt") << key;
      // The exact list of calls after the key: the screen is cleared before the file and the
      // caller is held after it. Without that pause the next redraw would wipe the text unread.
      EXPECT_EQ(s.OpsFrom(FindCall(s.kit, "GetItemKey") + 1),
                (std::vector<std::string>{"ClearScreen", "ShowFile", "PressAnyKey"}))
          << key;
    }
  }
}

TEST(DepartmentMenuTest, ItemFileIsShownWithNoPositionSetAndTheMenuComesBack) {
  DepartmentSession s;
  s.config.Departments[9].Items[3].Name.clear();  // an unnamed item still shows its file
  // "C" shows item 3 and "any" ends its pause. "Q" leaves the department, "q" leaves the main
  // menu, and the last key answers the support screen, which ends the run.
  s.kit.keys = {"C", "any", "Q", "q", "any"};
  s.RunScreens(Screen::Department, 9);
  const std::vector<KitCall> files = s.kit.CallsOf("ShowFile");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].text, "d9i3.txt");
  // Row and column 0 again mean that no position was set, so the file starts where the cleared
  // screen left the cursor.
  EXPECT_EQ(files[0].row, 0);
  EXPECT_EQ(files[0].col, 0);
  // After the item the department menu is drawn again, then Q goes to the main menu.
  EXPECT_EQ(s.kit.CallsOf("GetItemKey").size(), 2u);
  EXPECT_EQ(s.kit.CallsOf("GetMenuKey").size(), 1u);
}

TEST(DepartmentMenuTest, DepartmentFlagIsAnIntegerAndOnlyOneRefuses) {
  // The configuration reader turns the text of the flag into a number first.
  FieldFile file;
  file.OpenText("01\n");
  // The text "01" is read as the number 1 and so refuses the department. The same text as an
  // item's flag does not refuse, because that flag is compared as text.
  const std::int16_t written_01 = file.ReadInteger();
  struct Case {
    std::int16_t disabled;
    bool refused;
  };
  // Only the value 1 refuses. 2 and -1 leave the department open, so the flag must not be tested
  // as a plain true or false.
  const Case cases[] = {{0, false}, {2, false}, {-1, false}, {1, true}, {written_01, true}};
  for (const Case& c : cases) {
    DepartmentSession s;
    s.config.Departments[5].Disabled = c.disabled;
    s.vars.DoorColour = 7;
    // A refused department uses "x" for its pause and never reads a menu key. An open one takes
    // "x" as an unknown key and leads back to itself.
    s.Pass(5, {"x", "y"});
    if (c.refused) {
      EXPECT_EQ(s.kit.Row(1).substr(0, 19), "Disabled by SysOp! ") << c.disabled;
      EXPECT_EQ(s.kit.clears, 1) << "nothing of the department is drawn";
      EXPECT_EQ(s.OpsFrom(0), (std::vector<std::string>{"ClearScreen", "ShowLine", "PressAnyKey"}));
      EXPECT_EQ(s.door.next, Screen::MainMenu);
    } else {
      EXPECT_EQ(s.kit.CallsOf("GetItemKey").size(), 1u) << c.disabled;
      EXPECT_EQ(s.door.next, Screen::Department) << c.disabled;
    }
  }
}

TEST(DepartmentMenuTest, RefusedDepartmentKeepsTheMainMenusColourAndReturnsThereAfterOneKey) {
  DepartmentSession s;
  s.config.Departments[2].Disabled = 1;
  // "B" picks the disabled department, "any" ends its refusal, "q" leaves the main menu and the
  // last key answers the support screen.
  s.kit.keys = {"B", "any", "q", "any"};
  EXPECT_EQ(s.RunScreens(Screen::MainMenu).reason, ExitReason::Normal);
  // The call right after the main menu's key read clears the screen, and the one after that writes
  // the refusal.
  const std::size_t refusal = FindCall(s.kit, "GetMenuKey") + 2;
  ASSERT_LT(refusal, s.kit.calls.size());
  const KitCall& line = s.kit.calls[refusal];
  EXPECT_EQ(line.op, "ShowLine");
  EXPECT_EQ(line.text, "Disabled by SysOp!");
  EXPECT_EQ(line.colour, 7);
  EXPECT_EQ(line.row, 0);
  EXPECT_EQ(line.col, 0);
  EXPECT_EQ(line.centre, 0);
  // One read for "B" and one for "q": the refusal leads back to the main menu and not out of the
  // door.
  EXPECT_EQ(s.kit.CallsOf("GetMenuKey").size(), 2u);
  EXPECT_TRUE(s.kit.CallsOf("GetItemKey").empty());
}

TEST(DepartmentMenuTest, ItemFlagIsATextAndOnlyExactlyOneRefuses) {
  struct Case {
    const char* disabled;
    bool refused;
  };
  // The flag is compared whole and as text, so a blank before or after the 1, or a zero in front,
  // leaves the item open.
  const Case cases[] = {{"1", true},    {"0", false},  {"01", false}, {"Y", false},
                        {"", false},    {"1 ", false}, {" 1", false}, {"11", false}};
  for (const Case& c : cases) {
    DepartmentSession s;
    s.config.Departments[7].Items[10].Disabled = c.disabled;
    // A colour other than 7, so the check for 7 on the refusal below can't pass merely because the
    // starting colour was kept.
    s.vars.DoorColour = 3;
    s.Pass(7, {"J", "any"});
    const std::string flag = std::string("\"") + c.disabled + "\"";
    // A refused item leads back to its own department, while a refused department leads to the
    // main menu.
    EXPECT_EQ(s.door.next, Screen::Department) << flag;
    EXPECT_EQ(s.door.next_department, 7) << flag;
    const std::size_t after_key = FindCall(s.kit, "GetItemKey") + 1;
    if (c.refused) {
      EXPECT_EQ(s.OpsFrom(after_key), (std::vector<std::string>{"ClearScreen", "ShowLine", "PressAnyKey"}));
      EXPECT_EQ(s.kit.Row(1).substr(0, 37), "This selection is disabled by SysOp! ");
      EXPECT_EQ(s.kit.ColourAt(1, 1), 7);
    } else {
      EXPECT_EQ(s.OpsFrom(after_key), (std::vector<std::string>{"ClearScreen", "ShowFile", "PressAnyKey"}))
          << flag;
    }
  }
}

TEST(DepartmentMenuTest, MissingItemFileIsAnnouncedByTheKitAndTheMenuComesBack) {
  DepartmentSession s;
  s.InstallTrap();
  // The kit treats this name as a file that isn't there. Item 2 of department 3 carries it, and
  // "B" below picks that item.
  s.kit.missing_files = {"d3i2.txt"};
  s.Pass(3, {"B", "any"});
  EXPECT_EQ(s.kit.Row(1).substr(0, 25), "File not found: d3i2.txt ");
  EXPECT_EQ(s.vars.ExpectedError, 1) << "the trap withdrew the kit's announcement";
  // The pause follows a missing file just as it follows one that was shown, so the caller can read
  // the message before the menu is drawn over it.
  EXPECT_EQ(s.kit.CallsOf("PressAnyKey").size(), 1u);
  EXPECT_EQ(s.door.next, Screen::Department);
  EXPECT_EQ(s.door.next_department, 3);
}

TEST(DepartmentMenuTest, OrderKeyFromADepartmentEndsAtTheMainMenu) {
  DepartmentSession s;
  // "1" opens the order form and "any" answers its refusal. "q" and the last key then leave by way
  // of the main menu.
  s.kit.keys = {"1", "any", "q", "any"};
  EXPECT_EQ(s.RunScreens(Screen::Department, 10).reason, ExitReason::Normal);
  EXPECT_TRUE(s.OrderFormRan());
  // One read in each menu shows that the order form does not come back to department 10, where it
  // was called.
  EXPECT_EQ(s.kit.CallsOf("GetItemKey").size(), 1u);
  EXPECT_EQ(s.kit.CallsOf("GetMenuKey").size(), 1u);
}

TEST(DepartmentMenuTest, NumberOutsideOneToTenGoesToTheMainMenuWithoutTouchingTheScreen) {
  for (int d : {0, 11, -1}) {
    DepartmentSession s;
    // A key is supplied but must not be read: the empty list of calls shows that the menu left
    // before any clear, write or key read.
    s.Pass(d, {"A"});
    EXPECT_EQ(s.door.next, Screen::MainMenu) << d;
    EXPECT_TRUE(s.kit.calls.empty()) << d;
  }
}

}  // namespace
}  // namespace vendaric
