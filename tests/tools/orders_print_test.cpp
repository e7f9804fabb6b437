// `vendaric orders`' forms: text, CSV and JSON read by an independent reader,
// card numbers and long digit runs shown by their last four digits unless
// asked in full, --since.
#include "tools/orders_tool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ordering/record_json.h"
#include "ordering/record_layout.h"
#include "support/record_logs.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

const std::string kRule(kOrderRuleLine);
std::string Printed(const std::string& bytes, OrdersOptions options) {
  std::ostringstream out;
  PrintOrders(ReadOrderRecords(bytes), options, out);
  return out.str();
}

TEST(OrdersOutput, CardNumbersShowTheirLastFourDigitsUnlessFull) {
  const std::string log = SavedRecord("Ada", "12 Main Street");
  for (OrdersFormat format : {OrdersFormat::Text, OrdersFormat::Csv, OrdersFormat::Json}) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::string masked = Printed(log, {format, false, 0});
    EXPECT_NE(masked.find("**** **** **** 1111"), std::string::npos) << masked;
    EXPECT_EQ(masked.find("4111"), std::string::npos) << masked;
    EXPECT_NE(Printed(log, {format, true, 0}).find("4111 1111 1111 1111"), std::string::npos);
  }
}

TEST(OrdersOutput, FormsForASpreadsheetAndAScript) {
  const std::string log = SavedRecord("Ada \"the first\", Lovelace", "12 Main Street") + AbortedRecord("Bob");
  const std::string csv = Printed(log, {OrdersFormat::Csv, false, 0});
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "line,date,time,caller,phone,ended,card_check,glued,damage,prompt_1,answer_1,prompt_2,answer_2");
  EXPECT_NE(csv.find("\r\n1,2026-12-23,18:05:09,\"Ada \"\"the first\"\", Lovelace\",555-0199,saved,passed,,,"
                     "Ship to?,12 Main Street,Card number?,**** **** **** 1111\r\n"),
            std::string::npos)
      << csv;
  const std::string json = Printed(log, {OrdersFormat::Json, false, 0});
  EXPECT_NE(json.find("\"caller\": \"Ada \\\"the first\\\", Lovelace\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"ended\": \"aborted\", \"card_check\": null"), std::string::npos) << json;
  EXPECT_EQ(json.front(), '[');
}

// Python's json and csv modules read what the tool printed: one line per
// record, "ended|caller|first answer", from each form. json.load takes the
// bytes as strict UTF-8, so a code page 437 byte sent raw or a control byte
// left unescaped fails the read.
std::string ReadByPython(const std::string& bytes) {
  TempFolder folder;
  const std::string json = folder.Write("orders.json", Printed(bytes, {OrdersFormat::Json, false, 0}));
  const std::string csv = folder.Write("orders.csv", Printed(bytes, {OrdersFormat::Csv, false, 0}));
  const std::string script = folder.Write("read.py",
                                          "import csv, json, sys\n"
                                          "out = []\n"
                                          "for r in json.load(open(sys.argv[1], 'rb')):\n"
                                          "  first = r['answers'][0]['answer'] if r['answers'] else ''\n"
                                          "  out.append('json %s|%s|%s' % (r['ended'], r['caller'], first))\n"
                                          "with open(sys.argv[2], newline='', encoding='utf-8') as f:\n"
                                          "  for r in csv.DictReader(f):\n"
                                          "    out.append('csv %s|%s|%s' % (r['ended'], r['caller'], r.get('answer_1') or ''))\n"
                                          "sys.stdout.buffer.write(('\\n'.join(out) + '\\n').encode('utf-8'))\n");
  return PythonOutput(script, {json, csv});
}

TEST(OrdersOutput, AnIndependentReaderTakesTheJsonAndCsv) {
  // A caller's name and answer with quotes, a comma, a backslash, code page
  // 437 letters and the control bytes a log may hold.
  const std::string log = SavedRecord("Jos\x82 \"M\x81ller\", \\ Jr.", "12 Main\tStreet\x01") +
                          CutBefore(SavedRecord("B", "y"), "Card number?") + AbortedRecord("C");
  EXPECT_EQ(ReadByPython(log),
            "json saved|Jos\u00e9 \"M\u00fcller\", \\ Jr.|12 Main\u25cbStreet\u263a\n"
            "json cut|B|y\n"
            "json aborted|C|\n"
            "csv saved|Jos\u00e9 \"M\u00fcller\", \\ Jr.|12 Main\u25cbStreet\u263a\n"
            "csv cut|B|y\n"
            "csv aborted|C|\n");
  for (const DamagedLog& damaged : DamagedLogs()) {
    SCOPED_TRACE(damaged.what);
    const std::string read = ReadByPython(damaged.bytes);
    EXPECT_EQ(static_cast<std::size_t>(std::count(read.begin(), read.end(), '\n')), 2 * damaged.records.size())
        << read;
  }
}

TEST(OrdersOutput, SinceLeavesOutEarlierDaysButNeverDamage) {
  OrderLines old = OrderRecordHeader({2026, 11, 30, 8, 0, 0}, "Old", "");
  for (const std::string& l : AbortedRecordEnd()) old.push_back(l);
  const std::string log = "stray line\r\n" + OrderLogBytes(old) + AbortedRecord("New");
  const std::string text = Printed(log, {OrdersFormat::Text, false, 20261201});
  EXPECT_EQ(text.find("Old"), std::string::npos) << text;
  EXPECT_NE(text.find("New"), std::string::npos) << text;
  EXPECT_NE(text.find("damaged: lines 1 to 1 belong to no record"), std::string::npos) << text;
}

TEST(OrdersOutput, LongDigitRunsAreMaskedToTheirLastFour) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"4111 1111 1111 1111", "**** **** **** 1111"},
      {"4111-1111-1111-1111!!! - O", "****-****-****-1111!!! - O"},
      {"card 4111111111111111 exp 12/27", "card ************1111 exp 12/27"},
      {"4111\t1111.1111  1111", "****\t****.****  1111"},
      {"12345678901", "12345678901"},       // eleven digits: a phone number stays
      {"555-0100 and 12-22-2026", "555-0100 and 12-22-2026"},  // two runs, not one
      {"123456789012", "********9012"},
      {"4111/1111_1111,1111", "****/****_****,1111"},
      {"4111\x82\xff" "1111)(1111\\1111", "****\x82\xff" "****)(****\\1111"},
      {"4111 1111 x 1111 1111", "4111 1111 x 1111 1111"},  // a letter ends a run
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskDigitRuns(c.text), c.shown) << c.text;
  // Texts that follow each other are read as one; a letter still ends a run.
  std::string first = "12 Main St 4111 1111", second = "1111 1111 thanks", third = "x 1234567";
  MaskDigitRunsAcross({&first, &second, &third});
  EXPECT_EQ(first, "12 Main St **** ****");
  EXPECT_EQ(second, "**** 1111 thanks");
  EXPECT_EQ(third, "x 1234567");
  std::string phone_a = "555-0100", phone_b = "555";
  MaskDigitRunsAcross({&phone_a, &phone_b});
  EXPECT_EQ(phone_a + phone_b, "555-0100555");  // eleven digits stay
}

// The record's last line is a cut line whichever field it is: the caller's
// name, the phone, a prompt or an answer (also one glued to the next record).
TEST(OrdersOutput, TheLineARecordWasCutInShowsNoFiveDigits) {
  const std::string header = OrderLogBytes(OrderRecordHeader({2026, 12, 23, 18, 5, 9}, "Ada 4111 1111 1", "4111 1111 1"));
  struct Case {
    const char* what;
    std::string log;
  };
  const Case cases[] = {
      {"the caller's name", header.substr(0, header.find("\r\n", kRule.size() + 2))},
      {"the phone", header.substr(0, header.rfind(" \r\n"))},
      {"a prompt", header + "4111 1111 1"},
      {"an answer", header + "Card number?\r\n4111 1111 1"},
      {"an answer glued to the next record", header + "Card number?\r\n4111 1111 1" + AbortedRecord("B")},
  };
  for (const Case& c : cases) {
    const std::vector<OrderRecord> records = ReadOrderRecords(c.log);
    ASSERT_FALSE(records.empty()) << c.what;
    const PrintedRecord p = PrintedForm(records[0], false);
    std::string texts = p.caller + "|" + p.phone;
    for (const PrintedAnswer& a : p.answers) texts += "|" + a.prompt + "|" + a.answer;
    EXPECT_NE(texts.find("**** *111 1"), std::string::npos) << c.what << ": " << texts;
    EXPECT_NE(PrintedForm(records[0], true).caller.find("4111 1111 1"), std::string::npos) << c.what;
  }
}

// A card number's answer shows its own last four: it ends a run of answers,
// so neither it nor a date after it loses digits (the door's own sample
// order is a card and then a date).
TEST(OrdersOutput, ACardNumbersAnswerEndsARunOfAnswers) {
  OrderLines lines = OrderRecordHeader({2026, 12, 23, 18, 5, 9}, "Ada", "555-0100");
  const OrderLines end = SavedRecordEnd({{"Ship to?", "4111 1111 1111"},
                                         {"Card number?", "4111 1111 1111 1111!!! - OK"},
                                         {"Expires?", "01/03/2027"},
                                         {"Gift note?", "ring 555 0100"}});
  lines.insert(lines.end(), end.begin(), end.end());
  const PrintedRecord p = PrintedForm(ReadOrderRecords(OrderLogBytes(lines)).at(0), false);
  ASSERT_EQ(p.answers.size(), 4u);
  EXPECT_EQ(p.answers[0].answer, "**** **** 1111");
  EXPECT_EQ(p.answers[1].answer, "**** **** **** 1111");
  EXPECT_EQ(p.answers[2].answer, "01/03/2027");
  EXPECT_EQ(p.answers[3].answer, "ring 555 0100");
}

TEST(OrdersOutput, EveryCsvRowHasTheHeadersFields) {
  const std::string log = "a stray line\r\n" + SavedRecord("A", "x") + AbortedRecord("B") +
                          CutBefore(SavedRecord("C", "y"), "Card number?");
  TempFolder folder;
  const std::string csv = folder.Write("orders.csv", Printed(log, {OrdersFormat::Csv, false, 0}));
  const std::string script = folder.Write("count.py",
                                          "import csv, sys\n"
                                          "rows = list(csv.reader(open(sys.argv[1], newline='')))\n"
                                          "print(' '.join(str(len(r)) for r in rows))\n");
  EXPECT_EQ(PythonOutput(script, {csv}), "13 13 13 13 13\n");
}

TEST(OrdersCommand, RecordJsonIsTheObjectOrdersPrints) {
  const std::string log = SavedRecord("Ada", "12 Main Street");
  const std::vector<OrderRecord> records = ReadOrderRecords(log);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Printed(log, {OrdersFormat::Json, false, 0}), "[\n " + RecordJson(records[0], false) + "\n]\n");
  EXPECT_NE(RecordJson(records[0], true).find("4111 1111 1111 1111"), std::string::npos);
}

}  // namespace
}  // namespace vendaric
