// The notice of a stored record: which records the program hears of, the JSON
// and environment it gets (the record's line found in its file, a side file
// named), and the line found however the file is laid out.
#include "ordering/order_notify.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ordering/record_json.h"
#include "ordering/record_layout.h"
#include "support/notify_programs.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

std::string Header(const std::string& name) {
  // The time and number are fixed, so two records built here differ just by name and by how they
  // end.
  return OrderLogBytes(OrderRecordHeader({2026, 12, 24, 20, 16, 41}, name, "555-0100"));
}

// A record with two answers, one of them a card number, so that the masked and whole forms of its
// JSON have something to differ in.
std::string Saved(const std::string& name) {
  return Header(name) +
         OrderLogBytes(SavedRecordEnd(
             {{"Ship to?", "12 Main Street"}, {"Card number?", "4111 1111 1111 1111!!! - OK"}}));
}
std::string Aborted(const std::string& name) {
  return Header(name) + OrderLogBytes(AbortedRecordEnd());
}
std::string CallEnded(const std::string& name) {
  return Header(name) + OrderLogBytes(CallEndedRecordEnd());
}

// Counts line ends, so a record placed right after these bytes starts on line Lines(bytes) + 1.
std::size_t Lines(const std::string& bytes) {
  std::size_t n = 0;
  for (char c : bytes) n += c == '\n' ? 1 : 0;
  return n;
}

TEST(RecordLineInFile, TheLastPlaceThatHoldsTheRecordWhole) {
  TempFolder folder;
  const std::string record = Saved("Ada");
  const std::string other = Saved("Bob");
  // Big enough that records cross the reader's pieces.
  std::string filler;
  while (filler.size() < 200000) filler += other;
  // The line counts from 1, and 0 means the whole record was not found.
  struct Case {
    const char* what;
    std::string file;
    std::size_t line;
  };
  const Case cases[] = {
      {"alone", record, 1},
      {"after another", other + record, Lines(other) + 1},
      {"after a cut line made whole", other + "12 Ma\r\n" + record, Lines(other) + 2},
      {"deep in a large log, others after it", filler + "x\r\n" + record + filler,
       Lines(filler) + 2},
      {"twice: the later", record + other + record, Lines(record + other) + 1},
      {"cut in the file", record.substr(0, record.size() - 3), 0},
      {"not there (the log moved aside)", other, 0},
      {"an empty file", "", 0},
  };
  for (const Case& c : cases) {
    folder.Write("orders.log", c.file);
    EXPECT_EQ(RecordLineInFile(folder.File("orders.log"), record), c.line) << c.what;
  }
  // A path that can't be read as a file gives the same 0 as a record that isn't there.
  EXPECT_EQ(RecordLineInFile(folder.File("missing.log"), record), 0u);
  EXPECT_EQ(RecordLineInFile(folder.Path(), record), 0u) << "a folder";
}

// The flags all and full go into the notification's choice, and side_file picks the log's name.
// The flag told is the expected outcome, and ended is the expected VENDARIC_RECORD value, left
// empty where no program should run. Setting all is not enough by itself: bytes that hold no
// record still expect silence.
struct NoticeCase {
  const char* what;
  std::string record;
  bool all, full, side_file;
  bool told;
  const char* ended;
};
// GoogleTest finds this by its name and prints the case's label on failure instead of the struct's
// raw bytes.
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.what; }

class Notice : public testing::TestWithParam<NoticeCase> {};

TEST_P(Notice, TheProgramHearsOfTheRecordsAskedForAsTheirJson) {
  const NoticeCase& c = GetParam();
  TempFolder folder;
  std::filesystem::create_directory(folder.File("got"));
  const std::string file = c.side_file ? "orders.log.node4" : "orders.log";
  // An earlier record comes first so that the expected line is not 1, which a count within the
  // record alone would also give.
  const std::string before = Saved("Earlier caller");
  folder.Write(file, before + c.record);
  Notification notify;
  notify.choice = {WriteRecorder(folder, "recorder.sh", folder.File("got")), c.all, c.full};
  notify.activity_log = folder.File("activity.log");
  notify.node = 4;
  NotifyRecordStored(notify, c.record, folder.File(file), c.side_file);
  // The exit is logged once the program has ended, so waiting for it comes before reading the
  // files it leaves.
  const auto told = [&] { return folder.Read("activity.log").find("exited") != std::string::npos; };
  if (!c.told) {
    // Nothing is started: no supervisor exists to write to the log.
    EXPECT_FALSE(WaitFor(told, milliseconds(500)));
    EXPECT_TRUE(FilesEndingIn(folder.File("got"), ".pid").empty());
    return;
  }
  // An assertion, not an expectation, because the checks below index into files that exist only if
  // the program ran.
  ASSERT_TRUE(WaitFor(told, milliseconds(20000)));
  const std::vector<std::string> json = FilesEndingIn(folder.File("got"), ".json");
  ASSERT_EQ(json.size(), 1u);
  // Parsed alone, the record doesn't know its place in the log, so the line is set by hand to the
  // one after the earlier record.
  OrderRecord expected = ReadOrderRecords(c.record).at(0);
  expected.line = Lines(before) + 1;
  if (c.side_file) expected.file = "orders.log.node4";
  EXPECT_EQ(json[0], RecordJson(expected, c.full) + "\n");
  // Checked as literal text too, since the comparison above builds both sides with RecordJson and
  // would pass if it dropped the name from both.
  if (c.side_file) {
    EXPECT_NE(json[0].find("\"file\": \"orders.log.node4\""), std::string::npos) << json[0];
  }
  const std::string env = FilesEndingIn(folder.File("got"), ".env").at(0);
  EXPECT_NE(env.find("VENDARIC_NODE=4\n"), std::string::npos) << env;
  // The environment carries the full path, while the JSON has just the side file's name.
  EXPECT_NE(env.find("VENDARIC_ORDER_LOG=" + folder.File(file) + "\n"), std::string::npos) << env;
  EXPECT_NE(env.find(std::string("VENDARIC_RECORD=") + c.ended + "\n"), std::string::npos) << env;
  EXPECT_NE(env.find(std::string("VENDARIC_CARDS=") + (c.full ? "whole" : "masked") + "\n"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Records, Notice,
    testing::Values(
        NoticeCase{"saved", Saved("Ada"), false, false, false, true, "saved"},
        NoticeCase{"saved, whole cards", Saved("Ada"), false, true, false, true, "saved"},
        NoticeCase{"saved, to a side file", Saved("Ada"), false, false, true, true, "saved"},
        NoticeCase{"aborted, not asked for", Aborted("Ada"), false, false, false, false, ""},
        NoticeCase{"aborted, every record asked for", Aborted("Ada"), true, false, false, true,
                   "aborted"},
        NoticeCase{"call ended, not asked for", CallEnded("Ada"), false, false, false, false, ""},
        NoticeCase{"call ended, every record asked for", CallEnded("Ada"), true, false, false, true,
                   "call ended"},
        NoticeCase{"bytes without a record", "not a record\r\n", true, false, false, false, ""}),
    [](const testing::TestParamInfo<NoticeCase>& info) {
      // Test names can't hold the spaces and commas of these labels and must be unique, so the
      // name is made from the index and the label.
      return CaseName(info.index, info.param.what);
    });

// The choice is left at its default, with no program named, so even a saved record leaves the
// activity log empty.
TEST(NoticeWithoutProgram, StartsNothing) {
  TempFolder folder;
  Notification notify;
  notify.activity_log = folder.File("activity.log");
  NotifyRecordStored(notify, Saved("Ada"), folder.File("orders.log"));
  EXPECT_EQ(folder.Read("activity.log"), "");
}

}  // namespace
}  // namespace vendaric
