// The order record's layout on its own, as a reader of the log relies on it;
// whole records through the order form are in order_log_test.
#include "ordering/record_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace vendaric {
namespace {

// Built here by count, so a rule line of any other length in the code under test fails the
// comparisons below; cases that need a shorter or longer rule cut or extend this one.
const std::string kRule(74, '*');

TEST(OrderRecordLayout, EveryLineEndsInCrLfAndEmptyTextsKeepTheirLines) {
  const LocalDateTime at{2026, 12, 22, 9, 30, 0};
  // Four lines: the rule, the stamp as month-day-year, the phone and a line of one space. The
  // spaces after the bar and after "Phone:" stay even when the texts are empty.
  std::string expected = kRule + "\r\n 12-22-2026 / (09:30:00)  | \r\n Phone: \r\n \r\n";
  EXPECT_EQ(OrderLogBytes(OrderRecordHeader(at, "", "")), expected);
  // Each pair gives two lines, prompt then answer, so the pair of empty texts becomes two bare
  // line ends. The closing rule comes once, after the last pair.
  EXPECT_EQ(OrderLogBytes(SavedRecordEnd({{"", ""}, {"Card?", "59!!! - OK"}})),
            "\r\n\r\nCard?\r\n59!!! - OK\r\n" + kRule + "\r\n");
  EXPECT_EQ(OrderLogBytes({}), "");
}

TEST(OrderRecordLayout, StampFieldsAreCutToTheirWidth) {
  // A clock that reports a five-digit year keeps the stamp's fixed width.
  const OrderLines header = OrderRecordHeader({12027, 3, 4, 5, 6, 7}, "Ada", "555");
  // The year keeps its last four digits, 12027 becoming 2027, while short fields are padded with a
  // zero, 3 becoming 03.
  EXPECT_EQ(header[1], " 03-04-2027 / (05:06:07)  | Ada");
  EXPECT_EQ(header[2], " Phone: 555");
}

TEST(OrderLogVerdict, OnlyANewLogOrOneThatReadsAsOrderRecordsTakesOrders) {
  struct Case {
    const char* what;
    std::string start;
    bool order_log;
  };
  // Length is judged once the rule's line has ended: 30 asterisks with nothing after them pass as
  // a record cut short, but 73 followed by CR LF are a finished line of the wrong length. Only
  // bare line ends may come before the rule.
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
    // The result is the reason for a refusal, so an empty optional means the log takes orders.
    const auto why = NotOrderRecords(c.start);
    EXPECT_EQ(!why.has_value(), c.order_log) << c.what;
    if (why) {
      EXPECT_EQ(*why, "its first line is not the line of 74 asterisks that opens every order record");
    }
  }
}

// What a file shown to callers must not be: bytes that open as a record,
// the rule line and then a stamp line. A picture framed by asterisks is not.
TEST(OrderRecordLayout, OnlyARuleAndAStampOpenARecord) {
  // Left without a line end, so the cases that end with it also show that a stamp needs none after
  // it.
  const std::string stamp = " 12-22-2026 / (09:30:00)  | Ada Lovelace";
  struct Case {
    const char* what;
    std::string start;
    bool opens;
  };
  // Stricter than the verdict on a log: a rule alone is not enough here. The very next line must
  // be a stamp complete up to its bar, though the name after it may be empty. Empty lines are
  // skipped before the rule but not between rule and stamp.
  const Case cases[] = {
      {"a record as the door writes it", OrderLogBytes(OrderRecordHeader({2026, 12, 22, 9, 30, 0}, "Ada", "1")), true},
      {"a stamp with an empty name", kRule + "\r\n 12-22-2026 / (09:30:00)  | ", true},
      {"LF line ends", kRule + "\n" + stamp + "\n", true},
      {"a rule ended by CR alone", kRule + "\r" + stamp, true},
      {"line ends before the record", "\r\n\r\n" + kRule + "\r\n" + stamp + "\r\n", true},
      {"a picture framed by asterisks", kRule + "\r\n   HERON 2400 - NOW ON SALE\r\n" + kRule + "\r\n", false},
      {"a rule and nothing after it", kRule + "\r\n", false},
      {"a rule one asterisk long", kRule + "*\r\n" + stamp, false},
      {"a rule one asterisk short", kRule.substr(1) + "\r\n" + stamp, false},
      {"a stamp cut inside its time", kRule + "\r\n 12-22-2026 / (09:3", false},
      {"a stamp with a letter for a digit", kRule + "\r\n 12-22-2O26 / (09:30:00)  | Ada", false},
      {"a stamp without its bar", kRule + "\r\n 12-22-2026 / (09:30:00)  Ada", false},
      {"a stamp on the third line", kRule + "\r\n\r\n" + stamp, false},
      {"a blank before the rule", " " + kRule + "\r\n" + stamp, false},
      {"nothing", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(OpensAsOrderRecord(c.start), c.opens) << c.what;
}

}  // namespace
}  // namespace vendaric
