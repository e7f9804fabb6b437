// `vendaric orders`: every kind of record the door writes reads back as it
// was written, damaged records are reported as such without stopping the rest,
// and card numbers show only their last four digits unless asked in full.
#include "ordering/record_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ordering/printed_record.h"
#include "ordering/record_json.h"
#include "ordering/record_layout.h"
#include "support/order_session.h"
#include "support/temp_folder.h"
#include "tools/orders_tool.h"

namespace vendaric {
namespace {

const std::string kRule(kOrderRuleLine);
const std::string kAsterisks(74, '*');  // a caller's answer that looks like the rule


TEST(OrderRecords, EveryKindOfRecordTheDoorWritesReadsBack) {
  TempFolder folder;
  const std::string log = folder.File("orders.log");
  VisitOrderForm(log, "Ada Lovelace", {"Y", "12 Main Street", "4111 1111 1111 1111", "N", "Y"});
  VisitOrderForm(log, "Grace Hopper", {"Y", kAsterisks, "4111 1111 1111 1112", "Y", "Y"});
  VisitOrderForm(log, "Alan Turing", {"Y", "1 Bletchley Park", "5500 0000 0000 0004", "Y", "N"});
  VisitOrderForm(log, "Ken Thompson", {"Y", "Murray Hill"});  // hangs up during the card number

  const std::vector<OrderRecord> records = ReadOrderRecords(ReadFileBytes(log));
  ASSERT_EQ(records.size(), 4u);
  const RecordEnd ends[] = {RecordEnd::Saved, RecordEnd::Saved, RecordEnd::Aborted, RecordEnd::CallEnded};
  const char* callers[] = {"Ada Lovelace", "Grace Hopper", "Alan Turing", "Ken Thompson"};
  std::size_t line = 1;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const OrderRecord& r = records[i];
    SCOPED_TRACE(callers[i]);
    EXPECT_EQ(r.line, line);
    EXPECT_EQ(r.end, ends[i]);
    EXPECT_EQ(r.caller, callers[i]);
    EXPECT_EQ(r.phone, "555-0100");
    EXPECT_EQ(r.date, "12-22-2026");
    EXPECT_EQ(r.time, "09:30:00");
    EXPECT_FALSE(r.glued);
    EXPECT_FALSE(r.Damaged());
    line += r.end == RecordEnd::Saved ? 2 * 3 + 5 : 6;
  }
  const auto& ada = records[0].answers;
  ASSERT_EQ(ada.size(), 3u);
  EXPECT_EQ(ada[0].prompt, "Ship to?");
  EXPECT_EQ(ada[0].answer, "12 Main Street");
  EXPECT_EQ(ada[1].answer, "4111 1111 1111 1111");
  EXPECT_EQ(ada[1].card_passed, std::optional<bool>(true));
  EXPECT_FALSE(ada[2].card_passed);
  EXPECT_EQ(records[0].CardCheck(), std::optional<bool>(true));
  // The row of asterisks stays an answer, and the failed check is kept.
  const auto& grace = records[1].answers;
  ASSERT_EQ(grace.size(), 3u);
  EXPECT_EQ(grace[0].answer, kAsterisks);
  EXPECT_EQ(grace[1].card_passed, std::optional<bool>(false));
  EXPECT_EQ(records[1].CardCheck(), std::optional<bool>(false));
  EXPECT_TRUE(records[2].answers.empty());
  EXPECT_TRUE(records[3].answers.empty());
}

// Records built with the door's own layout functions, then damaged.
std::string Saved(const std::string& name, const std::string& answer) {
  OrderLines lines = OrderRecordHeader({2026, 12, 23, 18, 5, 9}, name, "555-0199");
  const OrderLines end = SavedRecordEnd({{"Ship to?", answer}, {"Card number?", "4111 1111 1111 1111!!! - OK"}});
  lines.insert(lines.end(), end.begin(), end.end());
  return OrderLogBytes(lines);
}
std::string Aborted(const std::string& name) {
  OrderLines lines = OrderRecordHeader({2026, 12, 23, 18, 6, 0}, name, "");
  const OrderLines end = AbortedRecordEnd();
  lines.insert(lines.end(), end.begin(), end.end());
  return OrderLogBytes(lines);
}
// The record's bytes up to (not including) the given text.
std::string CutBefore(const std::string& record, const std::string& text) {
  return record.substr(0, record.find(text));
}

struct Seen {
  RecordEnd end;
  bool glued = false;
  bool damaged = false;
  bool stamped = true;
};

struct DamagedLog {
  std::string what;
  std::string bytes;
  std::vector<Seen> records;
};

const std::vector<DamagedLog>& DamagedLogs() {
  static const std::vector<DamagedLog> logs = {
      {"the log ends inside a record", Saved("A", "x") + CutBefore(Saved("B", "y"), "11 1111!!!"),
       {{RecordEnd::Saved}, {RecordEnd::Cut}}},
      {"a cut record, then the next on a line of its own",
       CutBefore(Saved("A", "x"), "Card number?") + Saved("B", "y"),
       {{RecordEnd::Cut}, {RecordEnd::Saved}}},
      {"the next record glued to a cut line",
       CutBefore(Saved("A", "x"), "1111 1111!!!") + Saved("B", "y") + Aborted("C"),
       {{RecordEnd::Cut}, {RecordEnd::Saved, true}, {RecordEnd::Aborted}}},
      {"an answer of asterisks, then the record cut",
       CutBefore(Saved("A", kAsterisks), "Card number?") + Saved("B", "y"),
       {{RecordEnd::Cut}, {RecordEnd::Saved}}},
      {"an answer of asterisks closes nothing", Saved("A", kAsterisks) + Aborted("B"),
       {{RecordEnd::Saved}, {RecordEnd::Aborted}}},
      {"lines before the first record", "notes of the sysop\r\n\r\n" + Aborted("A"),
       {{RecordEnd::Cut, false, true, false}, {RecordEnd::Aborted}}},
      {"a stamp line that is not one", Aborted("A") + kRule + "\r\n 12/23/2026 18:00  | X\r\n" + Aborted("B"),
       {{RecordEnd::Aborted}, {RecordEnd::Cut, false, true, false}, {RecordEnd::Aborted}}},
      {"a record without its phone line",
       Aborted("A").replace(Aborted("A").find(" Phone: "), 10, "") + Saved("B", "y"),
       {{RecordEnd::Aborted, false, true}, {RecordEnd::Saved}}},
      {"an aborted record that lost its closing rule",
       Aborted("A").substr(0, Aborted("A").rfind(kRule)) + Aborted("B"),
       {{RecordEnd::Cut}, {RecordEnd::Aborted}}},
  };
  return logs;
}

class DamagedOrderLog : public testing::TestWithParam<std::size_t> {};

TEST_P(DamagedOrderLog, IsReportedAndTheRestIsRead) {
  const DamagedLog& log = DamagedLogs()[GetParam()];
  const std::vector<OrderRecord> records = ReadOrderRecords(log.bytes);
  ASSERT_EQ(records.size(), log.records.size()) << log.bytes;
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    EXPECT_EQ(records[i].end, log.records[i].end);
    EXPECT_EQ(records[i].glued, log.records[i].glued);
    EXPECT_EQ(records[i].Damaged(), log.records[i].damaged);
    EXPECT_EQ(!records[i].date.empty(), log.records[i].stamped);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedOrderLog, testing::Range<std::size_t>(0, DamagedLogs().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return CaseName(info.param, DamagedLogs()[info.param].what);
                         });

TEST(OrderRecords, AGluedRecordKeepsTheCutLineInTheRecordBefore) {
  const std::vector<OrderRecord> records =
      ReadOrderRecords(CutBefore(Saved("A", "x"), "1111 1111!!!") + Saved("B", "y"));
  ASSERT_EQ(records.size(), 2u);
  ASSERT_EQ(records[0].answers.size(), 2u);
  EXPECT_EQ(records[0].answers[1].answer, "4111 1111 ");
  EXPECT_EQ(records[1].caller, "B");
  EXPECT_EQ(records[1].line, 8u);  // its rule ends the cut line
}

std::string Printed(const std::string& bytes, OrdersOptions options) {
  std::ostringstream out;
  PrintOrders(ReadOrderRecords(bytes), options, out);
  return out.str();
}

TEST(OrdersOutput, CardNumbersShowTheirLastFourDigitsUnlessFull) {
  const std::string log = Saved("Ada", "12 Main Street");
  for (OrdersFormat format : {OrdersFormat::Text, OrdersFormat::Csv, OrdersFormat::Json}) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::string masked = Printed(log, {format, false, 0});
    EXPECT_NE(masked.find("**** **** **** 1111"), std::string::npos) << masked;
    EXPECT_EQ(masked.find("4111"), std::string::npos) << masked;
    EXPECT_NE(Printed(log, {format, true, 0}).find("4111 1111 1111 1111"), std::string::npos);
  }
}

TEST(OrdersOutput, FormsForASpreadsheetAndAScript) {
  const std::string log = Saved("Ada \"the first\", Lovelace", "12 Main Street") + Aborted("Bob");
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
  const std::string log = Saved("Jos\x82 \"M\x81ller\", \\ Jr.", "12 Main\tStreet\x01") +
                          CutBefore(Saved("B", "y"), "Card number?") + Aborted("C");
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
  const std::string log = "stray line\r\n" + OrderLogBytes(old) + Aborted("New");
  const std::string text = Printed(log, {OrdersFormat::Text, false, 20261201});
  EXPECT_EQ(text.find("Old"), std::string::npos) << text;
  EXPECT_NE(text.find("New"), std::string::npos) << text;
  EXPECT_NE(text.find("damaged: lines 1 to 1 belong to no record"), std::string::npos) << text;
}

TEST(OrdersCommand, ExitStatusAndArguments) {
  TempFolder folder;
  auto run = [](std::vector<std::string> args) {
    std::ostringstream out, err;
    return RunOrders(args, out, err);
  };
  const std::string whole = folder.Write("whole.log", Saved("A", "x") + Aborted("B"));
  const std::string cut = folder.Write("cut.log", CutBefore(Saved("A", "x"), "Card number?"));
  EXPECT_EQ(run({whole}), 0);
  EXPECT_EQ(run({whole, "--json", "--since", "2026-12-01", "--full"}), 0);
  EXPECT_EQ(run({cut}), 1);
  EXPECT_EQ(run({folder.File("none.log")}), 2);
  EXPECT_EQ(run({folder.Path()}), 2);
  EXPECT_EQ(run({whole, "--since", "yesterday"}), 2);
  mkfifo(folder.File("fifo").c_str(), 0600);
  EXPECT_EQ(run({folder.File("fifo")}), 2);  // refused at once, never waited on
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
      {"an answer glued to the next record", header + "Card number?\r\n4111 1111 1" + Aborted("B")},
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
  const std::string log = "a stray line\r\n" + Saved("A", "x") + Aborted("B") +
                          CutBefore(Saved("C", "y"), "Card number?");
  TempFolder folder;
  const std::string csv = folder.Write("orders.csv", Printed(log, {OrdersFormat::Csv, false, 0}));
  const std::string script = folder.Write("count.py",
                                          "import csv, sys\n"
                                          "rows = list(csv.reader(open(sys.argv[1], newline='')))\n"
                                          "print(' '.join(str(len(r)) for r in rows))\n");
  EXPECT_EQ(PythonOutput(script, {csv}), "13 13 13 13 13\n");
}

TEST(OrderRecords, CrOnlyAndCrCrLfLineEndsAreLineEnds) {
  const std::string log = Saved("A", "x") + Aborted("B");
  std::string cr_only;
  for (char c : log) {
    if (c != '\n') cr_only += c;
  }
  const std::string expected = Printed(log, {OrdersFormat::Json, true, 0});
  EXPECT_EQ(Printed(cr_only, {OrdersFormat::Json, true, 0}), expected);
  // CR CR LF after the card's verdict is a line end and an empty line: the
  // verdict is still the end of the card's answer.
  std::string doubled = Saved("A", "x");
  doubled.replace(doubled.find("OK\r\n"), 4, "OK\r\r\n");
  const std::vector<OrderRecord> records = ReadOrderRecords(doubled);
  ASSERT_EQ(records.size(), 1u);
  ASSERT_GE(records[0].answers.size(), 2u);
  EXPECT_EQ(records[0].answers[1].card_passed, std::optional<bool>(true));
  EXPECT_EQ(records[0].answers[1].answer, "4111 1111 1111 1111");
}

TEST(OrderRecords, ReadInPiecesOfAnySizeAsWhole) {
  const std::string log = "note\r" + Saved("A", "x") + CutBefore(Saved("B", "y"), "1111 1111!!!") + Aborted("C") +
                          "\r\n" + Saved("D", kAsterisks);
  const std::string whole = Printed(log, {OrdersFormat::Json, true, 0});
  for (std::size_t piece : {1, 2, 3, 7, 64}) {
    std::vector<OrderRecord> records;
    OrderRecordStream stream([&](OrderRecord&& r) { records.push_back(std::move(r)); });
    for (std::size_t at = 0; at < log.size(); at += piece) stream.Feed(std::string_view(log).substr(at, piece));
    stream.Finish();
    std::ostringstream out;
    PrintOrders(records, {OrdersFormat::Json, true, 0}, out);
    EXPECT_EQ(out.str(), whole) << piece;
  }
}

TEST(OrderRecords, AClosedRecordIsHandedOnBeforeTheNextBegins) {
  std::vector<std::string> seen;
  OrderRecordStream stream([&](OrderRecord&& r) { seen.push_back(r.caller); });
  stream.Feed(Saved("A", "x"));
  EXPECT_TRUE(seen.empty());  // its closing rule might yet open a record
  stream.Settle();
  EXPECT_EQ(seen, std::vector<std::string>{"A"});
  stream.Feed(Aborted("B"));
  stream.Settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
}

TEST(OrderRecords, AnOverlongLineOrRecordIsKeptWithinItsBounds) {
  // Endless empty lines after a header: the record stops at its bound, the
  // rest is one run of lines that belong to no record.
  const std::string header = CutBefore(Saved("A", "x"), "Ship to?");
  std::vector<OrderRecord> records;
  OrderRecordStream stream([&](OrderRecord&& r) { records.push_back(std::move(r)); });
  stream.Feed(header);
  const std::string empty_lines(100000, '\n');
  for (int i = 0; i < 20; ++i) stream.Feed(empty_lines);
  stream.Feed(std::string(kMaxRecordLineBytes + 5, 'z') + "\r\n");
  stream.Feed(Aborted("B"));
  stream.Finish();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].end, RecordEnd::Cut);
  EXPECT_LE(records[0].answers.size(), kMaxRecordLines / 2);
  ASSERT_EQ(records[0].damage.size(), 1u);
  EXPECT_NE(records[0].damage[0].find("longer than any record the door writes"), std::string::npos);
  EXPECT_EQ(records[1].damage, std::vector<std::string>{"lines " + std::to_string(kMaxRecordLines + 1) +
                                                        " to 2000005 belong to no record"});
  EXPECT_EQ(records[2].caller, "B");
  // A line beyond the bound, inside a record, is kept to it and said.
  const std::vector<OrderRecord> long_answer =
      ReadOrderRecords(Saved("C", std::string(kMaxRecordLineBytes + 10, 'q')));
  ASSERT_EQ(long_answer.size(), 1u);
  EXPECT_EQ(long_answer[0].answers[0].answer.size(), kMaxRecordLineBytes);
  EXPECT_EQ(long_answer[0].damage, std::vector<std::string>{"line 6 is longer than 1 MiB: its end is left out"});
  EXPECT_EQ(long_answer[0].end, RecordEnd::Saved);
}

TEST(OrdersCommand, SideFilesAreReadAfterTheLogInNodeOrder) {
  TempFolder folder;
  const std::string log = folder.Write("orders.log", Saved("Log", "x"));
  folder.Write("orders.log.node10", Aborted("Ten"));
  folder.Write("orders.log.node2", Saved("Two", "y"));
  folder.Write("orders.log.node2.10", Aborted("TwoTen"));
  folder.Write("orders.log.node2.2", Aborted("TwoTwo"));
  // None of these is a side file.
  for (const char* name : {"orders.log.node2.bak", "orders.log.1", "orders.log.node2.1.bak", "orders.log.node.1",
                           "orders.log.node2.", "orders.log.node2.x1", "orders.log.node3-1"}) {
    folder.Write(name, Aborted("Copy"));
  }
  folder.Write("other.log.node3", Aborted("Other"));
  auto run = [&](std::vector<std::string> args, int& status) {
    std::ostringstream out, err;
    status = RunOrders(args, out, err);
    return out.str() + err.str();
  };
  int status = -1;
  const std::string text = run({log}, status);
  EXPECT_EQ(status, 0);
  const std::size_t at_log = text.find("Record at line 1: "), at_two = text.find("Record at line 1 of orders.log.node2: "),
                    at_ten = text.find("Record at line 1 of orders.log.node10: ");
  const std::size_t at_two_two = text.find("Record at line 1 of orders.log.node2.2: "),
                    at_two_ten = text.find("Record at line 1 of orders.log.node2.10: ");
  ASSERT_NE(at_ten, std::string::npos) << text;
  ASSERT_NE(at_two_ten, std::string::npos) << text;
  EXPECT_LT(at_log, at_two);
  EXPECT_LT(at_two, at_two_two);
  EXPECT_LT(at_two_two, at_two_ten);
  EXPECT_LT(at_two_ten, at_ten);
  EXPECT_EQ(text.find("Copy"), std::string::npos);
  EXPECT_EQ(text.find("Other"), std::string::npos);
  EXPECT_NE(text.find("5 records: 2 saved, 3 aborted"), std::string::npos) << text;
  const std::string csv = run({log, "--csv"}, status);
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "line,date,time,caller,phone,ended,card_check,glued,damage,file,prompt_1,answer_1,prompt_2,answer_2");
  EXPECT_NE(csv.find(",Ten,,aborted,,,,orders.log.node10,,,,\r\n"), std::string::npos) << csv;
  const std::string json = run({log, "--json"}, status);
  EXPECT_NE(json.find("{\"line\": 1, \"file\": \"orders.log.node2\", \"date\""), std::string::npos) << json;
  // A side file the door would never have written is named and left out.
  ASSERT_EQ(symlink(log.c_str(), folder.File("orders.log.node5").c_str()), 0);
  const std::string linked = run({log}, status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(linked.find("orders.log.node5: a link, not a side file the door wrote\n"), std::string::npos) << linked;
  EXPECT_NE(linked.find("of orders.log.node10"), std::string::npos);
  // Another name for the log itself (a hard link) under a side file's name:
  // its records are listed once, and the name is said.
  ASSERT_EQ(unlink(folder.File("orders.log.node5").c_str()), 0);
  ASSERT_EQ(link(log.c_str(), folder.File("orders.log.node6").c_str()), 0);
  const std::string hard = run({log}, status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(hard.find("orders.log.node6: the same file as " + log + " (another name for it), so its records are read once\n"),
            std::string::npos) << hard;
  EXPECT_EQ(hard.find("of orders.log.node6"), std::string::npos) << hard;
  EXPECT_NE(hard.find("5 records: "), std::string::npos) << hard;
}

std::vector<RecordIdentity> Identities(const std::string& bytes) {
  std::vector<RecordIdentity> ids;
  for (const OrderRecord& r : ReadOrderRecords(bytes)) ids.push_back(r.identity);
  return ids;
}

// Every card line of the bytes (an answer with its verdict) rewritten as a
// seal would: other digits, other length, the verdict kept.
std::string CardLinesRewritten(std::string bytes) {
  for (std::size_t at = bytes.find("4111 1111 1111 111"); at != std::string::npos;
       at = bytes.find("4111 1111 1111 111", at)) {
    bytes.replace(at, 19, "sealed:QUJDREVGR0hJSktM 1111");
  }
  return bytes;
}

// A mark file written by one version is read by the next: the digest is
// SHA-256 itself, given in pieces of any size.
TEST(RecordIdentity, DigestIsSha256) {
  const std::string million(1000000, 'a');
  const std::pair<std::string, const char*> known[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [bytes, hex] : known) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64}, bytes.size() + 1}) {
      if (piece == 1 && bytes.size() > 1000) continue;
      Sha256 sha;
      for (std::size_t at = 0; at < bytes.size(); at += piece) sha.Add(std::string_view(bytes).substr(at, piece));
      EXPECT_EQ(sha.Hex(), hex) << bytes.substr(0, 10) << " in pieces of " << piece;
    }
  }
}

TEST(RecordIdentity, StaysAcrossARenameASealedRewriteAndNewLineEnds) {
  const std::string log = "a note\r\n" + Saved("A", "x") + Aborted("B") + Saved("A", "x") +
                          CutBefore(Saved("C", "y"), "1111 1111!!!") + Aborted("D");
  const std::vector<RecordIdentity> ids = Identities(log);
  ASSERT_EQ(ids.size(), 6u);
  std::string cr_only = log;
  std::erase(cr_only, '\n');
  // Cut in the card line and glued: the cut line may be a card, so a rewrite
  // of it keeps the record.
  std::string cut_rewritten = CardLinesRewritten(log);
  cut_rewritten.replace(cut_rewritten.find("4111 1111 ") , 10, "sealed:QUJD");
  for (const std::string& same : {cr_only, CardLinesRewritten(log), cut_rewritten}) {
    EXPECT_EQ(Identities(same), ids);
  }
  // Read under another name (the log rotated to orders.log.1): the same.
  std::vector<RecordIdentity> renamed;
  OrderRecordStream stream([&](OrderRecord&& r) { renamed.push_back(r.identity); }, "orders.log.1");
  stream.Feed(log);
  stream.Finish();
  EXPECT_EQ(renamed, ids);
  // Records appended later change none of those before them.
  const std::vector<RecordIdentity> longer = Identities(log + Saved("E", "z"));
  ASSERT_EQ(longer.size(), 7u);
  EXPECT_TRUE(std::equal(ids.begin(), ids.end(), longer.begin()));
}

TEST(RecordIdentity, TellsRecordsApart) {
  const std::string log = Saved("A", "x") + Saved("A", "x") + Aborted("B");
  const std::vector<RecordIdentity> ids = Identities(log);
  ASSERT_EQ(ids.size(), 3u);
  // Alike in every line: the same digest, apart by their place and chain.
  EXPECT_EQ(ids[0].digest, ids[1].digest);
  EXPECT_EQ(ids[0].ordinal, 1u);
  EXPECT_EQ(ids[1].ordinal, 2u);
  EXPECT_NE(ids[0].chain, ids[1].chain);
  // Any line but a card line makes another record, and another chain for
  // every record after it, with their digests unchanged.
  std::string edited = log;
  edited.replace(edited.find("Ship to?\r\nx"), 13, "Ship to?\r\ny");
  const std::vector<RecordIdentity> other = Identities(edited);
  ASSERT_EQ(other.size(), 3u);
  EXPECT_NE(other[0].digest, ids[0].digest);
  EXPECT_EQ(other[2].digest, ids[2].digest);
  EXPECT_NE(other[2].chain, ids[2].chain);
  // A card line that lost its verdict is no card line: the record changed.
  std::string unverdicted = log;
  unverdicted.replace(unverdicted.find("!!! - OK"), 8, "");
  EXPECT_NE(Identities(unverdicted)[0].digest, ids[0].digest);
  // The card lines are named, for a tool that rewrites them.
  const std::vector<OrderRecord> records = ReadOrderRecords(log);
  EXPECT_EQ(records[0].card_lines, std::vector<std::size_t>{8});
  EXPECT_EQ(records[0].answers[1].answer_line, 8u);
  EXPECT_TRUE(records[2].card_lines.empty());
}

TEST(OrdersCommand, RecordJsonIsTheObjectOrdersPrints) {
  const std::string log = Saved("Ada", "12 Main Street");
  const std::vector<OrderRecord> records = ReadOrderRecords(log);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Printed(log, {OrdersFormat::Json, false, 0}), "[\n " + RecordJson(records[0], false) + "\n]\n");
  EXPECT_NE(RecordJson(records[0], true).find("4111 1111 1111 1111"), std::string::npos);
}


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
  OrderRecord side = ReadOrderRecords(Saved("Zo\x91 M\x81ller", "12 Main Street"))[0];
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
  const std::string json = RecordJson(ReadOrderRecords(Saved("Ada", "12 Main Street"))[0], false);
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
  std::string json = RecordJson(ReadOrderRecords(Saved("Ada", "12 Main Street"))[0], false);
  json.replace(json.find("\"Ada\""), 5, "\"Ada\\u001b[2J\\u0007\\u009b1m\xff\xc3\"");
  std::string why;
  const std::optional<PrintedRecord> read = ReadRecordJson(json, why);
  ASSERT_TRUE(read) << why;
  EXPECT_EQ(read->caller, "Ada?[2J??1m??");
  EXPECT_EQ(TextOf(*read).find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace vendaric
