// `vendaric check`: the example shop is clean, every field is listed with its
// line and name, and each kind of broken configuration gives its warning on
// the line where the fault is.
#include "tools/check_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "doorkit/base/cp437.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

// Line n (1-based) of a CR LF file replaced by `text`.
std::string ReplaceLine(const std::string& file, std::size_t n, const std::string& text) {
  // SplitCrLfLines drops the empty element after the last CR LF, so writing every line back with
  // CR LF gives a well-formed file its own bytes again, apart from the replaced line. A file
  // without a final line end gains one here.
  std::vector<std::string> lines = SplitCrLfLines(file);
  // The number must name a line that is there: n of 0 wraps round to a huge index, and at() throws
  // for that as for a line past the end, which fails the test instead of editing the wrong place.
  lines.at(n - 1) = text;
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// Cuts a file after a whole line, as if it had been saved too early. A count past the end gives
// the whole file. For the example shop, 342 lines end at the ordering switch, and 354 end at
// question 6's prompt, one line before its answer type.
std::string FirstLines(const std::string& file, std::size_t count) {
  std::vector<std::string> lines = SplitCrLfLines(file);
  std::string out;
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) out += lines[i] + "\r\n";
  return out;
}

bool HasWarning(const CheckReport& report, std::size_t line, const std::string& words) {
  for (const CheckWarning& w : report.warnings) {
    if (w.line == line && w.text.find(words) != std::string::npos) return true;
  }
  return false;
}

// The report as the sysop would read it. The tests search it for wording and also print it when an
// expectation fails, so a failure shows the complete set of warnings.
std::string Listing(const CheckReport& report) {
  std::ostringstream out;
  PrintCheckReport(report, out);
  return out.str();
}

TEST(CheckConfiguration, ExampleShopIsClean) {
  TempFolder folder;
  const CheckReport report = CheckConfiguration(CopyExampleShop(folder));
  // The statuses these tests rely on: 0 for a configuration without warnings, 1 when there are
  // warnings but the door would start, 2 when it could not start.
  EXPECT_EQ(report.Status(), 0) << Listing(report);
  EXPECT_TRUE(report.warnings.empty());
  // Four head fields, then the program's fields up to question 6's answer type.
  ASSERT_EQ(report.fields.size(), 4u + 340u + 2u * 6u - 1u);
}

// The head's connection word may be followed by the activity log's name.
// Code page 437's own letters, box-drawing beside words and a sharp s are
// code page 437 as meant: no Latin-1 warning.
TEST(CheckConfiguration, CodePage437LettersAndBoxesAreNoLatin1) {
  // The byte alone does not decide: C9 opens a box corner here, followed by CD, and is a capital E
  // acute in the Latin-1 titles below, followed by letters. Some literals are split in two because
  // a hex escape takes in each hex digit after it, so \xE1 followed directly by an e would be read
  // as one escape.
  for (const char* title : {"M\x81nchner Stra\xE1" "e", "\xC9\xCD\xCD Sale \xCD\xCD\xBB", "Caf\x82 \x90lan",
                            "5\xE6m at 20\xF8" "C"}) {
    TempFolder folder;
    const std::string path = CopyExampleShop(folder);
    folder.Write("vendaric.cfg", ReplaceLine(folder.Read("vendaric.cfg"), 5, title));
    const CheckReport report = CheckConfiguration(path);
    EXPECT_EQ(report.Status(), 0) << title << "\n" << Listing(report);
  }
  // The same sort of words with their accents in Latin-1 places: E9 for e acute, where code page
  // 437 has it at 82, and FC for u umlaut, where it has it at 81.
  for (const char* title : {"Caf\xE9 \xC9lan", "Gr\xFCn", "Stra\xDF" "e", "\xC9lan"}) {
    TempFolder folder;
    const std::string path = CopyExampleShop(folder);
    folder.Write("vendaric.cfg", ReplaceLine(folder.Read("vendaric.cfg"), 5, title));
    const CheckReport report = CheckConfiguration(path);
    EXPECT_TRUE(HasWarning(report, 5, "looks like text saved as Windows-1252 or Latin-1")) << title << "\n"
                                                                                          << Listing(report);
  }
}

// LOG= is a known word after the connection, and LOGG= is not. The misspelling is no mere warning:
// the head is then refused and the status is 2, the one for a door that cannot start.
TEST(CheckConfiguration, AConnectionThatNamesTheActivityLogIsClean) {
  TempFolder folder;
  const std::string path = CopyExampleShop(folder);
  folder.Write("vendaric.cfg", ReplaceLine(folder.Read("vendaric.cfg"), 2, "AUTO LOG=activity.log"));
  const CheckReport report = CheckConfiguration(path);
  EXPECT_EQ(report.Status(), 0) << Listing(report);
  folder.Write("vendaric.cfg", ReplaceLine(folder.Read("vendaric.cfg"), 2, "AUTO LOGG=activity.log"));
  EXPECT_EQ(CheckConfiguration(path).Status(), 2);
}

// Each field is listed on its own line with the sysop's name for it, also
// where several fields share a line.
TEST(CheckConfiguration, ListsEveryFieldWithItsLineAndName) {
  TempFolder folder;
  const std::string path = CopyExampleShop(folder);
  // Item 5 of department A (fields 37 to 39, lines 41 to 43) on one line.
  std::string text = ReplaceLine(folder.Read("vendaric.cfg"), 41, "Modem Manual, items/manual.txt ,\"1\"");
  text = ReplaceLine(text, 42, "");
  text = ReplaceLine(text, 43, "");
  text = ReplaceLine(text, 347, "1");  // question 2: a line of one character
  folder.Write("vendaric.cfg", text);
  const CheckReport report = CheckConfiguration(path);
  ASSERT_FALSE(report.failure);
  const auto& f = report.fields;
  EXPECT_EQ(f[0].place.line, 1u);
  EXPECT_EQ(FieldName(f[0]), "drop file");
  EXPECT_EQ(FieldName(f[3 + 8]), "department C, name");
  EXPECT_EQ(f[3 + 8].text, "Software");
  EXPECT_EQ(f[3 + 8].place.line, 12u);
  for (int k = 37; k <= 39; ++k) EXPECT_EQ(f[3 + k].place.line, 41u) << k;
  EXPECT_EQ(FieldName(f[3 + 38]), "department A, item 5, file");
  // The line has blanks on both sides of this value, before its comma too, and they are not part
  // of the field. The quotes around the 1 that follows are dropped as well.
  EXPECT_EQ(f[3 + 38].text, "items/manual.txt");
  EXPECT_EQ(f[3 + 39].text, "1");
  EXPECT_EQ(FieldName(f[3 + 341]), "question 1, answer type");
  const std::string listing = Listing(report);
  // The first number is the line and the second the program's own field number, 38, not the index
  // in the report, which is 41. The spaces are part of the match, so a change to the column widths
  // breaks this test.
  EXPECT_NE(listing.find("   41  38     department A, item 5, file         \"items/manual.txt\""),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("\"107\" (a card number of up to 23 characters, Luhn-checked)"), std::string::npos);
  EXPECT_NE(listing.find("\"1\" (a line of one character)"), std::string::npos) << listing;
}

// One warning that must be in the report. The words are only a part of its text, picked to tell it
// from the other warnings that may stand on the same line.
struct Expected {
  std::size_t line;
  std::string words;
};

// One row of the table. The edit may put files into the folder and may change the configuration's
// text, which the test writes back afterwards; a vendaric.cfg that the edit wrote itself would be
// lost. The description also becomes part of the test's name.
struct BrokenCase {
  std::string what;
  std::function<void(const TempFolder&, std::string&)> edit;
  std::vector<Expected> warnings;
};

// Takes and changes the text in place, so a row can make several edits in turn. One line is
// replaced by one line, hence the numbers used by later edits still hold.
void Set(std::string& text, std::size_t line, const std::string& value) { text = ReplaceLine(text, line, value); }

// The file's code page 437 bytes written as UTF-8, as a modern editor saves them.
std::string InUtf8(const std::string& cp437) {
  std::string out;
  // The unsigned type matters: where char is signed, bytes from 0x80 would be negative, pass the
  // test for less than 0x80 and be copied raw.
  for (unsigned char c : cp437) {
    // ASCII goes through unchanged, CR and LF with it, so the text keeps its lines and their
    // numbers. A byte such as 82, e acute, becomes the two bytes C3 A9.
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else AppendUtf8(out, Cp437ToUnicode(c));
  }
  return out;
}

std::string MoreQuestions(int count) {
  std::string text;
  for (int q = 0; q < count; ++q) text += "Extra question:\r\n101\r\n";
  return text;
}

// Built at the first call and kept, so an index means the same row to the suite's range, the test
// names and the test body. Limits are tried one past their end: a title of 76 characters against a
// frame of 75, and a heading of 26 for the shop's title, 1 for the dash and 49 for the department,
// again 76.
const std::vector<BrokenCase>& BrokenCases() {
  static const std::vector<BrokenCase> cases = {
      {"an unquoted comma in an item's name",
       [](const TempFolder&, std::string& t) { Set(t, 29, "Heron 2400, External Modem"); },
       {{29, "an unquoted comma splits \"Heron 2400, External Modem\", so \"External Modem\" is read "
             "as department A, item 1, file and every later field moves 1 place"},
        {29, "department A, item 1, file: names the file \"External Modem\", which looks like a title"}}},
      {"three unquoted commas: the order log is named by a separator",
       [](const TempFolder&, std::string& t) {
         Set(t, 29, "Heron 2400, External Modem");
         Set(t, 60, "Heron Utilities, Vol. 1");
         Set(t, 91, "Serial Cable, 6 ft");
       },
       {{29, "the fields most likely moved here"},
        {29, "the ordering section is off: the fields most likely moved at line 29 (an unquoted comma splits "
             "it), before the ordering fields"},
        {36, "66 more warnings from here on"},
        {355, "question 8 has a prompt"}}},
      {"a department's switch that is not a number",
       [](const TempFolder&, std::string& t) { Set(t, 9, "off"); },
       {{9, "department A, switch: reads \"off\", which is not a number: the door reads 0, so it is on"}}},
      {"an item's switch written Y",
       [](const TempFolder&, std::string& t) { Set(t, 31, "Y"); },
       {{31, "department A, item 1, switch: \"Y\" is not exactly 1, so the item is on"}}},
      {"an item's switch written 01",
       [](const TempFolder&, std::string& t) { Set(t, 31, "01"); },
       {{31, "\"01\" is not exactly 1, so the item is on"}}},
      {"an answer type typed 160 instead of 106",
       [](const TempFolder&, std::string& t) { Set(t, 353, "160"); },
       {{353, "question 5, answer type: reads \"160\", which is none of the answer types (101 to 108, or a "
              "line length from 1 to 79): the caller gets a line of up to 60 characters; a card number is "
              "106, 107 or 108"}}},
      {"an item file that does not exist",
       [](const TempFolder&, std::string& t) { Set(t, 30, "items/modem-2401.txt"); },
       {{30, "items/modem-2401.txt\" does not exist"}}},
      {"an item file that is a folder",
       [](const TempFolder&, std::string& t) { Set(t, 30, "items"); },
       {{30, "is a folder, not a file"}}},
      {"an item file that is a copy of an order log",
       [](const TempFolder& f, std::string&) {
         // Only the item's file changes, not the configuration. Its first line is the 74 asterisks
         // that open an order record, and that opening is what gets it refused, whatever the file
         // is called.
         f.Write("items/modem-2400.txt", std::string(74, '*') + "\r\n 01-03-2027 / (15:40:00)  | Ada\r\n");
       },
       {{30, "items/modem-2400.txt\" to a caller: it opens as an order record does (a copy of an order log); "
             "the caller is told that the file is not available"}}},
      {"an item file that is the order log's side file",
       [](const TempFolder& f, std::string& t) {
         // Here the name counts: the order log's name with .node2 after it marks a side file of
         // the log. The expected words therefore differ from those for a copy under an ordinary
         // name.
         f.Write("orders.log.node2", std::string(74, '*') + "\r\n");
         Set(t, 30, "orders.log.node2");
       },
       {{30, "orders.log.node2\" to a caller: it is the order log's side file "}}},
      {"an enabled item without a file",
       [](const TempFolder&, std::string& t) { Set(t, 30, "\"\""); },
       {{30, "is on but names no file"}}},
      {"an order log in a folder that does not exist",
       [](const TempFolder&, std::string& t) { Set(t, 341, "nowhere/orders.log"); },
       {{341, "nowhere\" does not exist: the first order ends the door (error 76)"}}},
      {"an order log others can read",
       [](const TempFolder& f, std::string&) {
         f.Write("orders.log", "");
         // Sets the mode outright, so the result does not hang on the umask of whoever runs the
         // tests. The log is empty, which leaves its mode as the thing to warn about.
         chmod(f.File("orders.log").c_str(), 0644);
       },
       {{341, "can be read by others"}}},
      {"an order log that is some other file",
       [](const TempFolder& f, std::string&) {
         f.Write("orders.log", "Thank you for your order!\r\n");
         chmod(f.File("orders.log").c_str(), 0600);
       },
       {{341, "orders.log\": not an order log (its first line is not the line of 74 asterisks that opens "
              "every order record), so no order is written to it (error 75 at the first order)"}}},
      {"an order log that is a FIFO",
       [](const TempFolder& f, std::string&) { mkfifo(f.File("orders.log").c_str(), 0600); },
       {{341, "is not a plain file: the first order ends the door (error 75)"}}},
      {"an order log that is a dangling link",
       [](const TempFolder& f, std::string&) {
         // The target is relative, so it is looked up beside the link, where no gone.log exists.
         // ADD_FAILURE records the trouble and lets the lambda go on to its end.
         if (symlink("gone.log", f.File("orders.log").c_str()) != 0) ADD_FAILURE();
       },
       {{341, "creates no file through a link: the first order ends the door (error 53)"}}},
      {"an order log that is a link loop",
       [](const TempFolder& f, std::string&) {
         // The link points to its own full path, so following it can never reach a file and the
         // system gives up with the error quoted in the warning.
         if (symlink(f.File("orders.log").c_str(), f.File("orders.log").c_str()) != 0) ADD_FAILURE();
       },
       {{341, "is a link loop: Too many levels of symbolic links: the first order ends the door (error 75)"}}},
      {"an order log that is a folder",
       [](const TempFolder&, std::string& t) { Set(t, 341, "items"); },
       {{341, "is a folder: the first order ends the door (error 75)"}}},
      {"no order log named",
       [](const TempFolder&, std::string& t) { Set(t, 341, "\"\""); },
       {{341, "names no order log"}}},
      {"more than twenty questions",
       [](const TempFolder&, std::string& t) { t += MoreQuestions(15); },
       {{356 + 2 * 14, "more than twenty questions"}}},
      {"a file that ends inside the items",
       [](const TempFolder&, std::string& t) { t = FirstLines(t, 100); },
       {{100, "the file ends early, after department C, item 4, name"}}},
      {"a question without its answer type",
       [](const TempFolder&, std::string& t) { t = FirstLines(t, 354); },
       {{354, "question 6 has a prompt, but the file ends before its answer type"}}},
      {"ordering on, but the file ends at its switch",
       [](const TempFolder&, std::string& t) { t = FirstLines(t, 342); },
       {{342, "the ordering section is on, but no complete question follows"}}},
      {"a byte-order mark",
       [](const TempFolder&, std::string& t) { t = "\xEF\xBB\xBF" + t; },
       {{1, "byte-order mark"}}},
      {"a title in UTF-8",
       [](const TempFolder&, std::string& t) { Set(t, 5, "Blue H\xC3\xA9ron Computer Supply"); },
       {{5, "catalogue title: is written in UTF-8 (\"Blue H\xC3\xA9ron Computer Supply\")"}}},
      {"a title wider than the frame",
       [](const TempFolder&, std::string& t) { Set(t, 5, std::string(76, 'T')); },
       {{5, "the title is 76 characters; the menu's frame holds 75"}}},
      {"a department's menu heading wider than the frame",
       [](const TempFolder&, std::string& t) { Set(t, 12, std::string(49, 'S')); },
       {{12, "the department menu's heading \"Blue Heron Computer Supply-SSS"}}},
      {"a prompt longer than a line",
       [](const TempFolder&, std::string& t) { Set(t, 344, std::string(80, 'P')); },
       {{344, "the prompt is 80 characters"}}},
      {"a field longer than 255 characters",
       [](const TempFolder&, std::string& t) { Set(t, 6, std::string(300, 'n')); },
       {{6, "is longer than 255 characters"}}},
      {"a configuration saved in UTF-8, with a character code page 437 lacks",
       [](const TempFolder&, std::string& t) {
         // Converted first, then edited. The other way round, the three UTF-8 bytes of the trade
         // mark sign would each be taken for a code page 437 character and encoded a second time.
         t = InUtf8(t);
         Set(t, 5, "Blue Heron\xE2\x84\xA2");
       },
       {{0, "the file is saved in UTF-8: the door reads each character as its code page 437 glyph"},
        {5, "holds characters that code page 437 lacks; the caller sees \"Blue Heron?\""}}},
      {"an item file saved in UTF-8",
       [](const TempFolder& f, std::string&) { f.Write("items/modem-2400.txt", "Caf\xC3\xA9 modem\r\n"); },
       {{30, "is saved in UTF-8; the door shows its bytes as code page 437, so the caller sees \"Caf\xE2\x94\x9C\xE2\x8C\x90 modem\""}}},
      {"an activity log in a folder that does not exist",
       [](const TempFolder&, std::string& t) { Set(t, 2, "AUTO LOG=logs/vendaric.log"); },
       {{2, "connection: the activity log's folder"}}},
      {"an activity log that is a link",
       [](const TempFolder& f, std::string& t) {
         Set(t, 2, "AUTO LOG=act.log");
         // ASSERT_EQ returns from this lambda only, which it may do because the lambda returns
         // nothing; the test that called it would still go on to check the report.
         ASSERT_EQ(symlink(f.File("notes.txt").c_str(), f.File("act.log").c_str()), 0);
       },
       {{2, "is a link, which the door never follows: the door keeps none"}}},
      {"a notification program that is not there",
       [](const TempFolder&, std::string& t) { Set(t, 2, "AUTO NOTIFY=notify/mail.sh"); },
       {{2, "notify/mail.sh\" cannot be started (No such file or directory)"}}},
      {"a notification program that is not executable",
       [](const TempFolder& f, std::string& t) {
         // The file is there but has not been made executable, so the refusal is for permission
         // and not for a missing file as in the row before.
         f.Write("mail.sh", "#!/bin/sh\n");
         Set(t, 2, "AUTO LOG=activity.log NOTIFY ALL=mail.sh");
       },
       {{2, "cannot be started (Permission denied): no program hears of the orders"}}},
      {"a line missing from the department list",
       [](const TempFolder&, std::string& t) { Set(t, 9, ""); },
       {{10, "department A, switch: reads \"Disks & Storage\""},
        {10, "a field is most likely missing or extra before it"},
        {10, "the ordering section is off: the fields most likely moved at line 10, before the ordering fields"}}},
      {"the switch of department J's last item missing",
       [](const TempFolder&, std::string& t) { Set(t, 337, ""); },
       {{338, "department J, item 10, switch: reads \"----- Ordering"},
        {338, "the ordering section is off: the fields most likely moved at line 338, before the ordering fields"}}},
      {"the order log is the closing file",
       [](const TempFolder&, std::string& t) { Set(t, 341, "order-thanks.txt"); },
       {{341, "the ordering section is off: the order log at line 341 is the same file as the order closing "
              "file at line 340, which callers are shown"}}},
      {"an ordering switch that is not a number",
       [](const TempFolder&, std::string& t) { Set(t, 342, "off"); },
       {{342, "the ordering section is off: the ordering switch at line 342 does not hold a number"}}},
  };
  return cases;
}

// The parameter is a row's index and not the row, which keeps it cheap to copy and lets the test
// name and the body look up the same entry.
class BrokenConfiguration : public testing::TestWithParam<std::size_t> {};

TEST_P(BrokenConfiguration, GivesItsWarning) {
  const BrokenCase& c = BrokenCases()[GetParam()];
  TempFolder folder;
  const std::string path = CopyExampleShop(folder);
  std::string text = folder.Read("vendaric.cfg");
  c.edit(folder, text);
  folder.Write("vendaric.cfg", text);
  const CheckReport report = CheckConfiguration(path);
  // Exactly 1, so a row has to leave the head acceptable: an edit that stops the door from
  // starting gives 2 and belongs in DoorCouldNotStart.
  EXPECT_EQ(report.Status(), 1);
  // The listed warnings must be present, but others are allowed, since one moved field can set off
  // many. Tests that need a warning to stand alone count them, as AHeadWordOutOfPlaceIsNoShift
  // does.
  for (const Expected& e : c.warnings) {
    EXPECT_TRUE(HasWarning(report, e.line, e.words)) << "line " << e.line << ": " << e.words << "\n"
                                                     << Listing(report);
  }
}

// The range stops before size(), so a new row becomes a test without a change here. The index is
// part of the name: a row put in the middle renames the ones after it.
INSTANTIATE_TEST_SUITE_P(Table, BrokenConfiguration, testing::Range<std::size_t>(0, BrokenCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return CaseName(info.param, BrokenCases()[info.param].what);
                         });

// The activity log after the connection word is the kit's, not a misspelt word.
TEST(CheckConfiguration, AnActivityLogInTheHeadIsClean) {
  TempFolder folder;
  const std::string path = CopyExampleShop(folder);
  // The connection word is in small letters and followed by two blanks, and both are accepted.
  folder.Write("vendaric.cfg", ReplaceLine(folder.Read("vendaric.cfg"), 2, "auto  LOG=activity.log"));
  const CheckReport report = CheckConfiguration(path);
  EXPECT_EQ(report.Status(), 0) << Listing(report);
  EXPECT_NE(Listing(report).find("(activity log \"activity.log\")"), std::string::npos);
}

// The notification program beside the activity log, read as the kit reads it.
TEST(CheckConfiguration, ANotificationProgramInTheHeadIsClean) {
  TempFolder folder;
  const std::string path = CopyExampleShop(folder);
  folder.Write("mail.sh", "#!/bin/sh\n");
  // The execute bits are what separates this from the table's row that expects Permission denied.
  chmod(folder.File("mail.sh").c_str(), 0755);
  folder.Write("vendaric.cfg",
               ReplaceLine(folder.Read("vendaric.cfg"), 2, "AUTO LOG=activity.log NOTIFY ALL FULL=mail.sh"));
  const CheckReport report = CheckConfiguration(path);
  EXPECT_EQ(report.Status(), 0) << Listing(report);
  // The listing spells out how the options were understood: ALL as every record, FULL as whole
  // card numbers.
  EXPECT_NE(Listing(report).find("(activity log \"activity.log\", notification program \"mail.sh\", every "
                                 "record, whole card numbers)"),
            std::string::npos)
      << Listing(report);
}

// A mistake in the kit's head is that field's alone: the program's fields
// after it are read as they should be, so no move is reported.
TEST(CheckConfiguration, AHeadWordOutOfPlaceIsNoShift) {
  TempFolder folder;
  const std::string path = CopyExampleShop(folder);
  std::string text = folder.Read("vendaric.cfg");
  Set(text, 3, "ten");
  folder.Write("vendaric.cfg", text);
  const CheckReport report = CheckConfiguration(path);
  EXPECT_TRUE(HasWarning(report, 3, "idle minutes: reads \"ten\", which is not a whole number: no idle limit"))
      << Listing(report);
  // The count is the real check: a reader that took the bad word for a sign of moved fields would
  // add warnings on later lines.
  EXPECT_EQ(report.warnings.size(), 1u) << Listing(report);
  EXPECT_EQ(Listing(report).find("every later field has moved"), std::string::npos) << Listing(report);
}

// A log that holds foreign text in an unchanged shop is that file's fault
// alone: the one warning about it, and no word of moved fields or of the
// ordering section being off.
TEST(CheckConfiguration, AForeignOrderLogIsNoShift) {
  TempFolder folder;
  const std::string path = CopyExampleShop(folder);
  folder.Write("orders.log", "Thank you for your order!\r\n");
  // Closed to others, so that the warning about a log others can read does not join the one
  // expected here and upset the count.
  chmod(folder.File("orders.log").c_str(), 0600);
  const CheckReport report = CheckConfiguration(path);
  EXPECT_TRUE(HasWarning(report, 341, "not an order log")) << Listing(report);
  EXPECT_EQ(report.warnings.size(), 1u) << Listing(report);
  EXPECT_EQ(Listing(report).find("moved"), std::string::npos) << Listing(report);
}

// Folders and files that refuse the door's user; root may write anywhere.
TEST(CheckConfiguration, OrderLogFolderTheDoorCannotWrite) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes every folder";
  TempFolder folder;
  const std::string path = CopyExampleShop(folder);
  // Mode 0500 lets the owner list and enter the folder but create nothing in it. The folder has to
  // exist, or the warning would be the one for a missing folder.
  mkdir(folder.File("locked").c_str(), 0500);
  folder.Write("vendaric.cfg", ReplaceLine(folder.Read("vendaric.cfg"), 341, "locked/orders.log"));
  const CheckReport report = CheckConfiguration(path);
  EXPECT_TRUE(HasWarning(report, 341, "the door cannot create the log in")) << Listing(report);
}

TEST(CheckConfiguration, DoorCouldNotStart) {
  TempFolder folder;
  const CheckReport missing = CheckConfiguration(folder.File("none.cfg"));
  EXPECT_EQ(missing.Status(), 2);
  EXPECT_EQ(missing.failure, 53);
  // The quoted empty value counts as a field, unlike an empty line, so this head has two of its
  // four fields. Running out of them gives error 62, where a file that is not there gives 53.
  const std::string path = folder.Write("short.cfg", "\"\"\r\nAUTO\r\n");
  const CheckReport short_head = CheckConfiguration(path);
  EXPECT_EQ(short_head.Status(), 2);
  EXPECT_EQ(short_head.failure, 62);
  EXPECT_NE(Listing(short_head).find("the door could not start: Error # 62"), std::string::npos);
  // A head word the kit does not know ends the door at start.
  for (const auto& [line, word] :
       {std::pair{2, "AOTU"}, std::pair{4, "UTF-16"}, std::pair{4, "AUTO REPEAT"}}) {
    const std::string misspelt = CopyExampleShop(folder);
    folder.Write("vendaric.cfg", ReplaceLine(folder.Read("vendaric.cfg"), line, word));
    const CheckReport report = CheckConfiguration(misspelt);
    EXPECT_EQ(report.Status(), 2) << word;
    EXPECT_EQ(report.failure, 64) << word;
    EXPECT_NE(Listing(report).find("line " + std::to_string(line) + ": the head's"), std::string::npos)
        << Listing(report);
  }
  // A spaced LOG = FILE is told its right form, in the kit's own words.
  const std::string spaced = CopyExampleShop(folder);
  // With blanks around it the equals sign no longer joins LOG to its file, so the head is refused
  // with error 64 like a misspelt word, and the message adds the form that works.
  folder.Write("vendaric.cfg", ReplaceLine(folder.Read("vendaric.cfg"), 2, "AUTO LOG = act.log"));
  const CheckReport report = CheckConfiguration(spaced);
  EXPECT_EQ(report.failure, 64);
  EXPECT_NE(Listing(report).find("line 2: the head's connection \"AUTO LOG = act.log\" is none of AUTO, STDIO, "
                                 "SOCKET or LOCAL; the activity log is named without blanks around '=': "
                                 "AUTO LOG=act.log\n"),
            std::string::npos)
      << Listing(report);
}

// Through the built binary: the subcommand, its help and its exit statuses.
TEST(CheckCommand, ExitStatusOfTheBinary) {
  TempFolder folder;
  const std::string path = CopyExampleShop(folder);
  const std::string binary = VENDARIC_BINARY;
  auto status = [&](const std::string& args) {
    // The arguments reach a shell as they stand, so a path with a blank in it would be split. The
    // output is thrown away because the status is all that is compared.
    const int raw = std::system((binary + " check " + args + " >/dev/null 2>&1").c_str());
    // system() returns a wait status, not the exit code, which has to be taken out of it. A run
    // ended by a signal gives -1, which matches none of the expected values.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(status("-h"), 0);
  EXPECT_EQ(status(path), 0);
  EXPECT_EQ(status(folder.File("none.cfg")), 2);
  // This edit comes after the clean run on purpose: the same path must first give 0 and then, with
  // one switch that is no number, give 1.
  folder.Write("vendaric.cfg", ReplaceLine(folder.Read("vendaric.cfg"), 9, "off"));
  EXPECT_EQ(status(path), 1);
}

}  // namespace
}  // namespace vendaric
