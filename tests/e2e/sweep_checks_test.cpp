// The sweeps' reading of the order log: whole records pass, and each way a log
// can be spoiled is named, so a sweep that finds no fault really had none.
#include <gtest/gtest.h>

#include <string>

#include "support/order_log_records.h"

namespace vendaric {
namespace {

// Namespace-scope strings in one file are initialised from top to bottom, so the rule and header
// must stay above the records built from them.
const std::string kRule(74, '*');
const std::string kHeader = " 12-22-2026 / (09:30:00)  | Ada Lovelace\r\n Phone: 555-0100\r\n \r\n";
const std::string kSaved =
    kRule + "\r\n" + kHeader + "Ship to?\r\n12 Main Street\r\n" + kRule + "\r\n";
const std::string kEnded =
    kRule + "\r\n" + kHeader + "Call ended before the order was saved...\r\n" + kRule + "\r\n";

TEST(ReadOrderLog, WholeRecordsAreReadWithTheirKindNameAndLines) {
  // Starts non-empty, so the check below passes only if the reader itself clears it for a good
  // log.
  std::string fault = "unset";
  const auto records = ReadOrderLog(kSaved + kEnded, &fault);
  EXPECT_EQ(fault, "");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].kind, LogRecord::Kind::Saved);
  EXPECT_EQ(records[0].name, "Ada Lovelace");
  EXPECT_EQ(records[0].phone, "555-0100");
  // Only the body is expected here, without rules, header or line ends.
  EXPECT_EQ(records[0].lines, (std::vector<std::string>{"Ship to?", "12 Main Street"}));
  EXPECT_EQ(records[1].kind, LogRecord::Kind::CallEnded);
  ReadOrderLog("", &fault);
  EXPECT_EQ(fault, "");
}

TEST(ReadOrderLog, EverySpoiledLogIsNamed) {
  // The cuts count bytes: the rule with its CR LF takes 76 and the header 63. So 120 stops inside
  // the phone line, and 150 keeps just the "1" of "12 Main Street", onto which the next rule runs.
  // Changing either string moves them.
  const struct {
    const char* what;
    std::string log;
  } cases[] = {
      {"a record cut short", kSaved + kEnded.substr(0, 120)},
      {"a record without its closing rule", kSaved + kRule + "\r\n" + kHeader + "Ship to?\r\n"},
      {"a rule glued to a cut line", kSaved.substr(0, 150) + kEnded},
      {"a line end without CR", kSaved + kEnded.substr(0, 80) + "\n" + kEnded.substr(82)},
      {"a control byte in an answer",
       kRule + "\r\n" + kHeader + "Ship to?\r\n12 Main\x1b[2J\r\n" + kRule + "\r\n"},
      {"an odd number of question lines",
       kRule + "\r\n" + kHeader + "Ship to?\r\n" + kRule + "\r\n"},
      {"a header without its time",
       kRule + "\r\n 12-22-2026 | Ada\r\n Phone: \r\n \r\nx\r\ny\r\n" + kRule + "\r\n"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so an earlier fault cannot satisfy the check.
    std::string fault;
    ReadOrderLog(c.log, &fault);
    EXPECT_NE(fault, "") << c.what;
  }
}

}  // namespace
}  // namespace vendaric
