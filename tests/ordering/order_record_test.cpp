// The order record's layout on its own, as a reader of the log relies on it;
// whole records through the order form are in order_log_test.
#include "ordering/order_record.h"

#include <gtest/gtest.h>

#include <string>

namespace vendaric {
namespace {

// The parentheses matter: with braces this would be a text of two characters, 'J' (code 74) and
// '*'.
const std::string kRule(74, '*');

TEST(OrderRecordLayout, EveryLineEndsInCrLfAndEmptyTextsKeepTheirLines) {
  const LocalDateTime at{2026, 12, 22, 9, 30, 0};
  // An empty name still leaves the bar and the blank after it, and the header closes with a line
  // of one space, not an empty line.
  std::string expected = kRule + "\r\n 12-22-2026 / (09:30:00)  | \r\n Phone: \r\n \r\n";
  EXPECT_EQ(OrderLogBytes(OrderRecordHeader(at, "", "")), expected);
  // The empty question and the empty answer each leave a bare CR LF, so a reader can still pair
  // the lines two by two.
  EXPECT_EQ(OrderLogBytes(SavedRecordEnd({{"", ""}, {"Card?", "59!!! - OK"}})),
            "\r\n\r\nCard?\r\n59!!! - OK\r\n" + kRule + "\r\n");
  EXPECT_EQ(OrderLogBytes({}), "");
}

TEST(OrderRecordLayout, StampFieldsAreCutToTheirWidth) {
  // A clock that reports a five-digit year keeps the stamp's fixed width.
  const OrderLines header = OrderRecordHeader({12027, 3, 4, 5, 6, 7}, "Ada", "555");
  // 12027 keeps its last four digits, 2027. The other fields are filled with a zero to two digits.
  EXPECT_EQ(header[1], " 03-04-2027 / (05:06:07)  | Ada");
  EXPECT_EQ(header[2], " Phone: 555");
}

TEST(OrderLogVerdict, OnlyANewLogOrOneThatReadsAsOrderRecordsTakesOrders) {
  struct Case {
    const char* what;
    std::string start;
    bool order_log;
  };
  // A short rule passes only when the log ends inside it: 30 asterisks and nothing more are a
  // record cut off, while 73 asterisks with a line end are some other file's line.
  const Case cases[] = {
      {"a new or emptied log", "", true},
      {"only line ends", "\r\n\n", true},
      {"a whole record", kRule + "\r\n 12-22-2026 / (09:30:00)  | Ada\r\n", true},
      {"line ends before the first record", "\r\n" + kRule + "\r\n", true},
      {"a rule ended by LF alone", kRule + "\n", true},
      {"a rule ended by CR alone", kRule + "\r", true},
      {"the only record cut inside its rule", kRule.substr(0, 30), true},
      {"the only record cut right after its rule", kRule, true},
      {"a text file", "Thank you for your order!\r\n", false},
      {"a rule one asterisk short", kRule.substr(1) + "\r\n", false},
      {"a rule one asterisk long", kRule + "*\r\n", false},
      {"a rule with text after it", kRule + " note\r\n", false},
      {"a blank line of spaces first", " \r\n" + kRule + "\r\n", false},
      {"a byte-order mark first", "\xEF\xBB\xBF" + kRule + "\r\n", false},
      {"an ANSI screen", "\x1B[2J\x1B[1;1H", false},
  };
  for (const Case& c : cases) {
    // An empty result accepts the log; otherwise it holds the reason, which is the same sentence
    // for every refusal here.
    const auto why = NotOrderRecords(c.start);
    EXPECT_EQ(!why.has_value(), c.order_log) << c.what;
    if (why) {
      EXPECT_EQ(*why, "its first line is not the line of 74 asterisks that opens every order record");
    }
  }
}

}  // namespace
}  // namespace vendaric
