// The bundled example shop: its configuration file read as the door reads it,
// field by field after the kit's head, and the files it names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "startup/config_reader.h"
#include "support/screens_fixture.h"

namespace vendaric {
namespace {

// VENDARIC_SOURCE_DIR has to be set by the build. The slash at the end lets file names be added
// directly.
const std::string kShop = std::string(VENDARIC_SOURCE_DIR) + "/examples/shop/";

std::string ReadBytes(const std::string& path) {
  // Binary mode keeps line ends and bytes above 127 as they are in the file. A file that can't be
  // opened gives an empty text, so callers check for that instead of an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

class ExampleShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.kit.config_text = ReadBytes(kShop + "vendaric.cfg");
    // A fatal failure in SetUp keeps GoogleTest from running the test's body, so no test goes on
    // with an empty configuration.
    ASSERT_FALSE(s.kit.config_text.empty());
    s.InstallTrap();
    s.kit.DoorStart();
    // The kit's head: drop file path, connection, idle minutes, character set.
    FieldFile& file = s.kit.ConfigFile();
    // These four fields have to be read first. ReadConfiguration goes on from the same place in
    // the file, so one left unread would shift every field after it.
    for (const char* expected : {"", "AUTO", "10", "AUTO"}) EXPECT_EQ(file.ReadText(), expected);
    s.door.ReadingConfig = 1;
    try {
      ReadConfiguration(s.door);
    } catch (const ConfigurationReadEnded&) {
      // The exception means the file ran out while a field was still wanted. It is turned into a
      // failure here so that the file is still closed below.
      ADD_FAILURE() << "the example ends before its last question";
    }
    // Taken before CloseConfiguration, since the file's position can't be asked for once it is
    // closed.
    ended_after_last_question = file.AtEnd();
    CloseConfiguration(s.door);
  }
  ScreenSession s;
  bool ended_after_last_question = false;
};

TEST_F(ExampleShopTest, DepartmentsAndTheirSwitchesReadInPlace) {
  const CatalogueConfig& cfg = s.config;
  EXPECT_EQ(cfg.CatalogueTitle, "Blue Heron Computer Supply");
  // Counted from 0 while departments count from 1, hence names[d - 1]. The last three departments
  // are unnamed and switched off.
  const char* names[10] = {"Modems & Communications", "Disks & Storage", "Software",
                           "Cables & Adapters", "Books & Manuals", "Clearance Corner",
                           "Gifts & Shirts", "", "", ""};
  // Department 6 has a name and items but is switched off. The caller's walk in the last test
  // meets its refusal there.
  const std::int16_t disabled[10] = {0, 0, 0, 0, 0, 1, 0, 1, 1, 1};
  for (int d = 1; d <= 10; ++d) {
    EXPECT_EQ(cfg.Departments[d].Name, names[d - 1]) << d;
    EXPECT_EQ(cfg.Departments[d].Disabled, disabled[d - 1]) << d;
    // Everything shown in the frame fits inside its right border.
    EXPECT_LE((cfg.CatalogueTitle + "-" + cfg.Departments[d].Name).size(), 75u) << d;
    // An item's name starts in column 8 and the border stands in column 79, which leaves 71
    // columns. The title starts in column 4 and so has 75.
    for (int i = 1; i <= 10; ++i) EXPECT_LE(cfg.Departments[d].Items[i].Name.size(), 71u);
  }
}

TEST_F(ExampleShopTest, ItemsReadInPlaceWithTheirFilesAndSwitches) {
  const CatalogueConfig& cfg = s.config;
  struct Case {
    int d, i;
    const char* name;
    const char* file;
    const char* disabled;
  };
  // \xAB and \xAC are the signs for one half and one quarter in code page 437. A slot without an
  // item has an empty name and file and the flag "1".
  const Case cases[] = {
      {1, 1, "Heron 2400 External Modem", "items/modem-2400.txt", "0"},
      {1, 4, "Null-Modem Cable Kit", "items/null-modem.txt", "0"},
      {1, 5, "", "", "1"},
      {2, 1, "3\xAB-inch HD Diskettes, box of 10", "items/disks-35.txt", "0"},
      {2, 2, "5\xAC-inch DS/DD Diskettes, box of 10", "items/disks-525.txt", "0"},
      {3, 2, "HeronTerm 3.0 (shipping this summer)", "items/heronterm3.txt", "1"},
      {5, 2, "The Modem Handbook", "items/book-modem.txt", "0"},
      {6, 1, "Heron 1200 Modem (last few)", "items/modem-1200.txt", "0"},
      {7, 1, "Blue Heron T-Shirt (ANSI picture)", "items/heron-shirt.ans", "0"},
      {7, 2, "Heron Coffee Mug", "items/mug.txt", "0"},
      {10, 10, "", "", "1"},
  };
  for (const Case& c : cases) {
    const CatalogueItem& item = cfg.Departments[c.d].Items[c.i];
    EXPECT_EQ(item.Name, c.name) << c.d << "." << c.i;
    EXPECT_EQ(item.File, c.file) << c.d << "." << c.i;
    EXPECT_EQ(item.Disabled, c.disabled) << c.d << "." << c.i;
  }
}

TEST_F(ExampleShopTest, OrderFormFilesAndSixQuestionsEndTheFile) {
  const CatalogueConfig& cfg = s.config;
  EXPECT_EQ(cfg.OrderIntroFile, "order-intro.txt");
  EXPECT_EQ(cfg.OrderClosingFile, "order-thanks.txt");
  EXPECT_EQ(cfg.OrderLogFile, "orders.log");
  EXPECT_EQ(cfg.OrderingDisabled, 0);
  EXPECT_EQ(cfg.QuestionCount, 6);
  // Fields are known only by their order, so one too many or too few shifts all that follow.
  // Ending exactly after question 6 shows that the count is right.
  EXPECT_TRUE(ended_after_last_question);
  const char* types[6] = {"101", "104", "70", "101", "107", "105"};
  // Answer types are kept as text and compared as text. Questions count from 1, the array from 0.
  for (int q = 1; q <= 6; ++q) EXPECT_EQ(cfg.Questions[q].AnswerType, types[q - 1]) << q;
  EXPECT_EQ(cfg.Questions[3].Prompt, "Shipping address (street, city, state and ZIP):");
  EXPECT_EQ(cfg.Questions[5].Prompt, "Card number (Visa, MasterCard or Discover):");
}

TEST_F(ExampleShopTest, EveryNamedFileIsInTheShopFolder) {
  const CatalogueConfig& cfg = s.config;
  std::vector<std::string> names = {cfg.OrderIntroFile, cfg.OrderClosingFile};
  for (int d = 1; d <= 10; ++d) {
    for (int i = 1; i <= 10; ++i) {
      const CatalogueItem& item = cfg.Departments[d].Items[i];
      // Only a slot that is both switched off and without a file is left out. A disabled item that
      // names a file, such as items/heronterm3.txt, must still have it in the folder.
      if (item.Disabled != "1" || !item.File.empty()) names.push_back(item.File);
    }
  }
  // Keeps the loop below from passing on a nearly empty list.
  EXPECT_GE(names.size(), 15u);
  for (const std::string& name : names) {
    EXPECT_FALSE(ReadBytes(kShop + name).empty()) << name;
  }
}

TEST_F(ExampleShopTest, TheShirtIsAnsiArtInCodePage437) {
  const std::string art = ReadBytes(kShop + "items/heron-shirt.ans");
  EXPECT_NE(art.find("\x1B[1;34m"), std::string::npos);
  // Corners, edges, blocks and shades, each a single byte in code page 437.
  for (const char glyph : {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC', '\xDB', '\xDC', '\xDF', '\xB0',
                           '\xB1', '\xB2'}) {
    // char may be signed, so without the mask \xC9 would be printed as ffffffc9.
    EXPECT_NE(art.find(glyph), std::string::npos) << std::hex << (static_cast<int>(glyph) & 0xFF);
  }
  // The double horizontal line is the one byte CD in code page 437 but E2 95 90 in UTF-8, so these
  // two bytes show that the file was saved in the wrong encoding.
  EXPECT_EQ(art.find("\xE2\x95"), std::string::npos) << "UTF-8 box drawing instead of CP437";
}

TEST_F(ExampleShopTest, CallerBrowsesTheShopAndMeetsItsRefusals) {
  // "f" meets the closed department. In department 3 "B" is refused and "A" shows its file; in
  // department 7 "A" shows the shirt. Each "any" ends a pause, the last one on the support screen.
  // Item keys must be in upper case, while the main menu's need not be.
  s.kit.keys = {"f", "any", "c", "B", "any", "A", "any", "Q", "g", "A", "any", "Q", "q", "any"};
  EXPECT_EQ(s.RunScreens(Screen::MainMenu).reason, ExitReason::Normal);
  std::vector<std::string> shown;
  for (const KitCall& call : s.kit.calls) {
    if (call.op == "ShowFile") shown.push_back(call.text);
    // Only lines with "SysOp!" are kept, so other lines written on the way don't disturb the list.
    if (call.op == "ShowLine" && call.text.find("SysOp!") != std::string::npos) shown.push_back(call.text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Disabled by SysOp!", "This selection is disabled by SysOp!",
                                             "items/heronterm.txt", "items/heron-shirt.ans"}));
}

}  // namespace
}  // namespace vendaric
