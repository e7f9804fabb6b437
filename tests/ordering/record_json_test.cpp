// A record's JSON read back, as a notification program gets it: the same
// text as `vendaric orders` prints, anything else refused with the reason.
#include "ordering/record_json.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ordering/printed_record.h"
#include "support/record_logs.h"
#include "tools/orders_tool.h"

namespace vendaric {
namespace {

// The text of one record as `vendaric orders` prints it.
std::string TextOf(const PrintedRecord& r) {
  std::ostringstream out;
  PrintRecordText(r, out);
  return out.str();
}

// What a notification program gets, read back: the same text as `orders`
// prints of the record itself, for every kind of record, damaged ones
// included, masked or whole as the JSON is.
TEST(RecordJsonRead, PrintsWhatOrdersPrintsOfTheRecord) {
  std::vector<OrderRecord> records;
  for (const DamagedLog& log : DamagedLogs()) {
    for (OrderRecord& r : ReadOrderRecords(log.bytes)) records.push_back(std::move(r));
  }
  // A side file's record, and a name in code page 437 beyond ASCII.
  OrderRecord side = ReadOrderRecords(SavedRecord("Zo\x91 M\x81ller", "12 Main Street"))[0];
  side.file = "orders.log.node7";
  records.push_back(side);
  for (const OrderRecord& r : records) {
    for (bool full : {false, true}) {
      std::string why;
      const std::optional<PrintedRecord> read = ReadRecordJson(RecordJson(r, full), why);
      ASSERT_TRUE(read) << why << "\n" << RecordJson(r, full);
      EXPECT_EQ(TextOf(*read), TextOf(PrintedForm(r, full))) << RecordJson(r, full);
    }
  }
}

TEST(RecordJsonRead, AnythingButOneWholeRecordIsRefusedAndSaysWhy) {
  const std::string json = RecordJson(ReadOrderRecords(SavedRecord("Ada", "12 Main Street"))[0], false);
  std::string why;
  for (std::size_t cut = 0; cut < json.size(); ++cut) {
    EXPECT_FALSE(ReadRecordJson(json.substr(0, cut), why)) << json.substr(0, cut);
    EXPECT_FALSE(why.empty());
    why.clear();
  }
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"[]", "not a JSON object"},
      {"{}", "its \"line\" is missing"},
      {json + "\n" + json, "more after the record's end"},
      {std::string(json).replace(json.find("\"line\": "), 9, "\"line\": \"1\""),
       "its \"line\" is not of the kind the door writes"},
      {std::string(json).replace(json.find("\"passed\""), 8, "\"maybe\""),
       "its \"card_check\" is neither \"passed\" nor \"failed\""},
      {std::string(1000, '[') + std::string(1000, ']'), "nested deeper than a record is"},
  };
  for (const auto& [text, says] : refused) {
    why.clear();
    EXPECT_FALSE(ReadRecordJson(text, why)) << text;
    EXPECT_EQ(why.rfind(says, 0), 0u) << why;
  }
}

// A JSON line from anywhere but the door may hold what drives a terminal:
// control characters, escaped or not, and bytes that are not UTF-8.
TEST(RecordJsonRead, NothingInItDrivesATerminal) {
  std::string json = RecordJson(ReadOrderRecords(SavedRecord("Ada", "12 Main Street"))[0], false);
  json.replace(json.find("\"Ada\""), 5, "\"Ada\\u001b[2J\\u0007\\u009b1m\xff\xc3\"");
  std::string why;
  const std::optional<PrintedRecord> read = ReadRecordJson(json, why);
  ASSERT_TRUE(read) << why;
  EXPECT_EQ(read->caller, "Ada?[2J??1m??");
  EXPECT_EQ(TextOf(*read).find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace vendaric
