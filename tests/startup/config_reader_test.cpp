// Reading the configuration file through start-up: every field lands in its
// place, and a file that ends anywhere leaves a working catalogue.
#include "startup/config_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/run_door.h"
#include "support/fake_door_kit.h"

namespace vendaric {
namespace {

// Counted from 1, the layout is: 1 title, 4 to 23 ten department name and flag pairs, 25 to 333
// the items, 335 to 337 the order files, 338 the ordering switch, 340 to 379 twenty question
// pairs. Fields such as 24 and 339 only separate the parts.
constexpr int kFieldCount = 379;

// The odd fields 5 to 23 are the department flags and 338 is the ordering switch. Item flags are
// not listed because they are read as text.
bool IsIntegerField(int k) { return (k >= 5 && k <= 23 && k % 2 == 1) || k == 338; }

// A complete file whose every field names its own number: texts "T<k>",
// integer fields 2 to 8 (never the 1 that switches something off).
std::vector<std::string> NumberedFields() {
  // Field k sits at index k - 1. Field 5, for example, becomes 5 % 7 + 2 = 7.
  std::vector<std::string> fields;
  for (int k = 1; k <= kFieldCount; ++k) {
    fields.push_back(IsIntegerField(k) ? std::to_string(k % 7 + 2) : "T" + std::to_string(k));
  }
  // A 0 keeps ordering open, so the questions after the switch are read.
  fields[338 - 1] = "0";
  return fields;
}

// A count beyond the list is cut to its size. The tail goes on as it stands, without a line end.
std::string Join(const std::vector<std::string>& fields, std::size_t count,
                 const std::string& tail = "") {
  std::string text;
  for (std::size_t i = 0; i < count && i < fields.size(); ++i) text += fields[i] + "\r\n";
  return text + tail;
}

// Runs start-up over the text as file 1; the opening screen's key wait ends the call.
struct Startup {
  // Members are built in this order, and the kit and the door take the ones above them, so the
  // order must stay.
  DoorVars vars;
  FakeDoorKit kit{vars};
  CatalogueConfig config;
  AnswerSlots answers;
  Door door{kit, vars, config, answers};
  int exit_code = -1;

  explicit Startup(const std::string& text) {
    // The text must be in place before RunDoor, which reads it during the call.
    kit.config_text = text;
    exit_code = RunDoor(door);
  }
  bool ReachedOpeningScreen() const { return !kit.CallsOf("PressAnyKey").empty(); }
};

// k counts from 1 and cut is the number of fields written, so field k is present exactly when k <=
// cut.
std::string Expected(const std::vector<std::string>& fields, int k, int cut) {
  return k <= cut ? fields[k - 1] : "";
}
std::int16_t ExpectedInt(const std::vector<std::string>& fields, int k, int cut) {
  return k <= cut ? static_cast<std::int16_t>(std::stoi(fields[k - 1])) : 0;
}

// Cut the file after every field in turn: the read ends quietly, earlier
// fields are set, later ones keep their empty values.
TEST(ReadConfiguration, FileCutAfterEveryField) {
  const auto fields = NumberedFields();
  // Cut 0 is the empty file and cut 379 the complete one.
  for (int cut = 0; cut <= kFieldCount; ++cut) {
    SCOPED_TRACE("cut after field " + std::to_string(cut));
    Startup s(Join(fields, cut));
    ASSERT_TRUE(s.ReachedOpeningScreen());
    EXPECT_EQ(s.exit_code, 0);
    EXPECT_EQ(s.door.ReadingConfig, 0);
    EXPECT_FALSE(s.kit.ConfigFile().IsOpen());
    const CatalogueConfig& c = s.config;
    EXPECT_EQ(c.CatalogueTitle, Expected(fields, 1, cut));
    for (int d = 1; d <= 10; ++d) {
      EXPECT_EQ(c.Departments[d].Name, Expected(fields, 4 + 2 * (d - 1), cut));
      EXPECT_EQ(c.Departments[d].Disabled, ExpectedInt(fields, 5 + 2 * (d - 1), cut));
      for (int i = 1; i <= 10; ++i) {
        // Ten items of three fields plus one separator make a stride of 31 for each department.
        // Department 2, item 3 starts at 25 + 31 + 6 = 62.
        int k = 25 + 31 * (d - 1) + 3 * (i - 1);
        EXPECT_EQ(c.Departments[d].Items[i].Name, Expected(fields, k, cut));
        EXPECT_EQ(c.Departments[d].Items[i].File, Expected(fields, k + 1, cut));
        EXPECT_EQ(c.Departments[d].Items[i].Disabled, Expected(fields, k + 2, cut));
      }
    }
    EXPECT_EQ(c.OrderIntroFile, Expected(fields, 335, cut));
    EXPECT_EQ(c.OrderClosingFile, Expected(fields, 336, cut));
    EXPECT_EQ(c.OrderLogFile, Expected(fields, 337, cut));
    int complete = 0;
    for (int q = 1; q <= 20; ++q) {
      EXPECT_EQ(c.Questions[q].Prompt, Expected(fields, 340 + 2 * (q - 1), cut));
      EXPECT_EQ(c.Questions[q].AnswerType, Expected(fields, 341 + 2 * (q - 1), cut));
      // A question counts once its answer type is in the file. With cut 342 the second prompt is
      // there but its type, field 343, is not, so complete stays 1.
      if (341 + 2 * (q - 1) <= cut) complete = q;
    }
    EXPECT_EQ(c.QuestionCount, complete);
    // Without one complete question the read closes ordering itself; otherwise the 0 of field 338
    // stands.
    EXPECT_EQ(c.OrderingDisabled, complete == 0 ? 1 : 0);
  }
}

struct FileCase {
  const char* what;
  std::string text;
  std::int16_t question_count;
  std::int16_t ordering_disabled;
};

// The first 337 fields are kept, so the flag lands in field 338 and rest begins with the
// separator, field 339.
std::string WithOrderPart(const std::string& ordering_flag, const std::string& rest) {
  return Join(NumberedFields(), 337) + ordering_flag + "\r\n" + rest;
}

TEST(ReadConfiguration, EndOfReadRules) {
  const auto f = NumberedFields();
  // The switch is compared as a number, so 01 closes ordering, while 2 is stored as it is and the
  // questions are still read.
  const FileCase cases[] = {
      {"ordering switched off: the questions are not read",
       WithOrderPart("1", "sep\r\nQ1\r\n101\r\n"), 0, 1},
      {"ends right after the switch", WithOrderPart("0", ""), 0, 1},
      {"ends right after the separator", WithOrderPart("0", "sep\r\n"), 0, 1},
      {"three questions", WithOrderPart("0", "sep\nA\n101\nB\n102\nC\n103\n"), 3, 0},
      {"three questions then blank lines",
       WithOrderPart("0", "sep\nA\n101\nB\n102\nC\n103\n\n\n   \n"), 3, 0},
      {"a prompt without its answer type does not count",
       WithOrderPart("0", "sep\nA\n101\nB\n"), 1, 0},
      {"more than twenty questions", Join(f, kFieldCount) + "Q21\r\n101\r\nQ22\r\n101\r\n", 20, 0},
      {"switch written as 01 is on", WithOrderPart("01", "sep\nA\n101\n"), 0, 1},
      {"switch 2 leaves ordering open", WithOrderPart("2", "sep\nA\n101\n"), 1, 2},
      {"file ends inside the department list", Join(f, 12), 0, 1},
      {"empty file", "", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Startup s(c.text);
    ASSERT_TRUE(s.ReachedOpeningScreen());
    EXPECT_EQ(s.config.QuestionCount, c.question_count);
    EXPECT_EQ(s.config.OrderingDisabled, c.ordering_disabled);
  }
}

TEST(ReadConfiguration, MoreThanTwentyQuestionsLeaveTheRestUnread) {
  // Question 20 fills fields 378 and 379, so an overrun that wrote over the last slot would show
  // here.
  Startup s(Join(NumberedFields(), kFieldCount) + "Q21\r\n101\r\n");
  EXPECT_EQ(s.config.Questions[20].Prompt, "T378");
  EXPECT_EQ(s.config.Questions[20].AnswerType, "T379");
}

TEST(ReadConfiguration, FlagsWrittenAsZeroOne) {
  auto f = NumberedFields();
  f[5 - 1] = "01";   // department 1: an integer flag, so 01 is 1
  f[27 - 1] = "01";  // department 1, item 1: a text flag, so 01 is not "1"
  f[30 - 1] = "1";
  Startup s(Join(f, kFieldCount));
  EXPECT_EQ(s.config.Departments[1].Disabled, 1);
  EXPECT_EQ(s.config.Departments[1].Items[1].Disabled, "01");
  EXPECT_EQ(s.config.Departments[1].Items[2].Disabled, "1");
}

TEST(ReadConfiguration, UnquotedCommaShiftsEveryLaterField) {
  auto f = NumberedFields();
  // The comma splits the title into two fields, and each later value moves up one place: field 4
  // receives T3 and field 5 receives T4.
  f[0] = "Hats, Caps";
  Startup s(Join(f, kFieldCount));
  EXPECT_EQ(s.config.CatalogueTitle, "Hats");
  EXPECT_EQ(s.config.Departments[1].Name, "T3");       // the separator moved into the name
  EXPECT_EQ(s.config.Departments[1].Disabled, 0);      // "T4" read as a number
  f[0] = "\"Hats, Caps\"";
  Startup quoted(Join(f, kFieldCount));
  EXPECT_EQ(quoted.config.CatalogueTitle, "Hats, Caps");
  EXPECT_EQ(quoted.config.Departments[1].Name, "T4");
}

TEST(ReadConfiguration, SeveralFieldsOnOneLine) {
  auto f = NumberedFields();
  // A comma and a line end both separate fields, so this grouping must give the same numbering as
  // one field per line.
  std::string text = f[0] + "," + f[1] + "," + f[2] + "\n";
  for (int d = 1; d <= 10; ++d) text += f[4 + 2 * (d - 1) - 1] + "," + f[5 + 2 * (d - 1) - 1] + "\n";
  // Field 24, the separator after the departments, starts the part with one field per line.
  for (int k = 24; k <= kFieldCount; ++k) text += f[k - 1] + "\n";
  Startup s(text);
  EXPECT_EQ(s.config.Departments[10].Name, "T22");
  EXPECT_EQ(s.config.Departments[10].Disabled, 23 % 7 + 2);
  EXPECT_EQ(s.config.QuestionCount, 20);
}

}  // namespace
}  // namespace vendaric
