// `vendaric orders` through the built binary: no whole card number in any
// form whatever state a record is in or whatever stands between its digits
// (and none in a masked notification), CSV cells a spreadsheet never runs,
// and --follow printing what a running door appends, across a log moved
// aside, recreated or emptied.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ordering/record_layout.h"
#include "ordering/record_reader.h"
#include "support/board_harness.h"
#include "support/follow_tool.h"
#include "support/notify_programs.h"
#include "support/orders_runs.h"
#include "support/sweep_door.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

const std::string kRule(kOrderRuleLine);
const std::string kCard = "4111 1111 1111 1111";
constexpr const char* kCardPrompt = kExampleCardPrompt;

std::string Header(const std::string& name, const std::string& phone) {
  return OrderLogBytes(OrderRecordHeader({2026, 12, 24, 10, 15, 0}, name, phone));
}
// A saved record whose card line is written as given (its line end included).
std::string WithCardLine(const std::string& card_line, const std::string& name = "Ada") {
  return Header(name, "555-0100") + "Ship to?\r\n12 Main Street\r\n" + kCardPrompt + "\r\n" + card_line + kRule +
         "\r\n";
}
std::string Aborted(const std::string& name) {
  OrderLines lines = OrderRecordHeader({2026, 12, 24, 11, 0, 0}, name, "555-0101");
  for (const std::string& l : AbortedRecordEnd()) lines.push_back(l);
  return OrderLogBytes(lines);
}

// Twelve digits or more with blanks, dashes or dots between them: a quick
// scan of whole outputs, where the printer's own date and time stand beside
// the texts (CardRuns below reads the texts apart, by a card's look).
const std::regex kLongRun("[0-9]([ \t.-]*[0-9]){11,}");

// The oracle of the masking, independent of the door's masker: Python reads
// what the tool printed (text, CSV or JSON, or a notification's JSON line)
// into its texts, and prints each run of twelve digits or more with nothing
// but characters that are not ASCII letters or digits between them, in any
// text, and across answers (or prompts)
// that follow each other; in JSON, which names them, a card number's answer
// ends a run of answers. The date, time and line are the printer's own.
constexpr char kCardRunsScript[] = R"(import csv, io, json, re, sys
csv.field_size_limit(sys.maxsize)
run = re.compile(r'[0-9](?:[^A-Za-z0-9]*[0-9]){11,}')
form, data = sys.argv[1], open(sys.argv[2], 'rb').read().decode('utf-8')
chains = []
def record(caller, phone, damage, pairs, cards=()):
    chains.extend([[caller], [phone]])
    chains.extend([d] for d in damage)
    chains.append([p for p, _ in pairs])
    answers, in_order = [], []
    for k, (p, a) in enumerate(pairs):
        in_order.append(p)
        if k in cards:  # a card number's answer shows its own last four and ends the run
            chains.extend([answers, in_order, [a]])
            answers, in_order = [], []
        else:
            answers.append(a)
            in_order.append(a)
    chains.extend([answers, in_order])
if form == 'json':
    objects = json.loads(data) if data.startswith('[') else [json.loads(l) for l in data.splitlines() if l]
    for r in objects:
        record(r['caller'], r['phone'], r['damage'] + [r.get('file', '')],
               [(a['prompt'], a['answer']) for a in r['answers']],
               {k for k, a in enumerate(r['answers']) if a['card_check'] is not None})
elif form == 'csv':
    for r in csv.DictReader(io.StringIO(data, newline='')):
        n = 1
        pairs = []
        while 'prompt_%d' % n in r:
            pairs.append((r['prompt_%d' % n], r['answer_%d' % n]))
            n += 1
        record(r['caller'], r['phone'], [r['damage'], r.get('file', '')], pairs)
else:
    head = re.compile(r'^Record at line \d+(?: of \S+)?: \d\d-\d\d-\d{4} \d\d:\d\d:\d\d, ')
    pairs = None
    for line in data.split('\n'):
        if line.startswith('Record at line'):
            if pairs is not None: record('', '', [], pairs)
            pairs = []
            chains.append([head.sub('', line)])
        elif line.startswith('    '):
            pairs[-1] = (pairs[-1][0], re.sub(r'  \(card check \w+\)$', '', line[4:]))
        elif line.startswith('  '):
            pairs.append((line[2:], ''))
        elif line:
            chains.append([re.sub(r'^Line \d+(?: of \S+)?: ', '', line)])
    if pairs is not None: record('', '', [], pairs)
found = [m.group(0) for chain in chains for m in run.finditer('\0'.join(chain))]
print(repr(found) if found else 'none')
)";

// The card-like runs the oracle finds in a form's output ("none" when none).
std::string CardRuns(const std::string& form, const std::string& output) {
  TempFolder folder;
  const std::string script = folder.Write("runs.py", kCardRunsScript);
  return PythonOutput(script, {form, folder.Write("output", output)});
}

std::string SavedWithAnswers(const Answers& answers,
                             const std::string& name = "Ada", const std::string& phone = "555-0100") {
  std::string bytes = Header(name, phone);
  for (const auto& [prompt, answer] : answers) bytes += prompt + "\r\n" + answer + "\r\n";
  return bytes + kRule + "\r\n";
}

struct CardLook {
  const char* what;
  std::string log;
  std::string hidden = "";  ///< digits that must not show either, shorter than a whole card
};

std::vector<CardLook> CardLooks() {
  std::vector<CardLook> looks;
  // Between the groups: each separator a caller may type, and bytes a damaged log holds.
  const std::pair<const char*, std::string> between[] = {
      {"slash", "/"},         {"underscore", "_"},   {"comma", ","},     {"colon", ":"},
      {"plus", "+"},          {"backslash", "\\"},   {"quote", "\""},    {"parentheses", ")("},
      {"NUL", std::string(1, '\0')}, {"byte FF", "\xff"}, {"control byte", "\x01"},
      {"code page 437 letter", "\x82"}, {"UTF-8 no-break space", "\xc2\xa0"},
      {"several", " / - . "}};
  for (const auto& [what, sep] : between) {
    const std::string card = "4111" + sep + "1111" + sep + "1111" + sep + "1111";
    looks.push_back({what, SavedWithAnswers({{"Ship to?", "12 Main Street, " + card + ", thanks"},
                                             {"Card number?", kCard + "!!! - OK"}})});
  }
  // A damaged or cut log: the verdict lost or moved, the card in another field.
  std::string cr_only = WithCardLine(kCard + "!!! - OK\r\n");
  std::erase(cr_only, '\n');
  const std::string cut_log = Header("Ada", "555-0100") + kCardPrompt + "\r\n" + kCard;
  const std::string no_phone = Header("Ada", "555-0100").substr(0, Header("Ada", "555-0100").find(" Phone"));
  const CardLook damaged[] = {
      {"the log cut inside the card line", cut_log},
      {"the card line cut in its verdict", Header("Ada", "555-0100") + kCardPrompt + "\r\n" + kCard + "!!! - O"},
      {"the next record glued to the cut card line", cut_log + Aborted("Bob")},
      {"a blank after the verdict", WithCardLine(kCard + "!!! - OK \r\n")},
      {"an empty line after the verdict", WithCardLine(kCard + "!!! - OK\r\n\r\n")},
      {"CR CR LF after the verdict", WithCardLine(kCard + "!!! - OK\r\r\n")},
      {"CR-only line ends", cr_only},
      {"the phone line lost, the card a line early",
       no_phone + " \r\n" + kCardPrompt + "\r\n" + kCard + "!!! - OK\r\n" + kRule + "\r\n"},
      {"dashes and no verdict", WithCardLine("4111-1111-1111-1111\r\n")},
      {"a card number as the caller's name and phone",
       Header("Ada 4111 1111 1111 1111", "4111111111111111") + "Aborted by user...\r\n" + kRule + "\r\n"},
      {"a card number as a prompt", Header("Ada", "555-0100") + kCard + "!!! - OK\r\n" + kRule + "\r\n"},
  };
  looks.insert(looks.end(), std::begin(damaged), std::end(damaged));
  looks.push_back({"a card split over two answers",
                   SavedWithAnswers({{"Ship to?", "12 Main Street 4111 1111"}, {"Gift note?", "1111 1111 love"},
                                     {"Card number?", kCard + "!!! - OK"}})});
  looks.push_back({"a card split over two answers with separators at the ends",
                   SavedWithAnswers({{"Ship to?", "4111/1111/"}, {"Gift note?", ")(1111:1111"}})});
  looks.push_back({"a card in the caller's name and phone",
                   SavedWithAnswers({{"Ship to?", "x"}}, "Ada 4111/1111/1111/1111", "4111:1111:1111:1111")});
  looks.push_back({"a card after a line past the reader's limit",
                   SavedWithAnswers({{"Ship to?", std::string(kMaxRecordLineBytes - 10, 'x') + " " + kCard},
                                     {"Card number?", kCard + "!!! - OK"}}),
                   "4111 1111"});
  return looks;
}

const std::vector<CardLook>& CardLookTable() {
  static const std::vector<CardLook> looks = CardLooks();
  return looks;
}

class CardByItsLook : public testing::TestWithParam<std::size_t> {};

TEST_P(CardByItsLook, IsMaskedInEveryFormUnlessFull) {
  const CardLook& c = CardLookTable()[GetParam()];
  TempFolder folder;
  folder.Write("orders.log", c.log);
  for (const char* form : {"text", "csv", "json"}) {
    SCOPED_TRACE(form);
    std::vector<std::string> args{"orders", "orders.log"};
    if (std::string(form) != "text") args.push_back(std::string("--") + form);
    const ToolRun run = RunTool(folder.Path(), args);
    EXPECT_LE(run.status, 1) << run.err;
    EXPECT_EQ(CardRuns(form, run.out), "none\n");
    EXPECT_NE(run.out.find("1111"), std::string::npos) << "its last four show";
    if (!c.hidden.empty()) {
      EXPECT_EQ(run.out.find(c.hidden), std::string::npos);
    }
    // The printer's own words are never masked.
    EXPECT_NE(run.out.find(std::string(form) == "text" ? "12-24-2026 10:15:00" : "2026-12-24"), std::string::npos);
    args.push_back("--full");
    const ToolRun full = RunTool(folder.Path(), args);
    EXPECT_NE(CardRuns(form, full.out), "none\n") << "the fixture holds no card";
    if (!c.hidden.empty()) {
      EXPECT_NE(full.out.find(c.hidden), std::string::npos);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CardByItsLook, testing::Range<std::size_t>(0, CardLookTable().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return CaseName(info.param, CardLookTable()[info.param].what);
                         });

// A caller types card numbers into the free-text answers with the
// separators a keyboard has, one split over two answers: the notification
// that asked for masked cards gets none of them.
TEST(MaskedNotification, GetsNoCardTypedWithAKeyboardsSeparators) {
  TempFolder folder, told;
  SweepShop(folder);
  const std::string recorder = WriteRecorder(told, "recorder.sh", told.Path());
  OrderThroughTheDoor(folder,
                      {{"Your full name for shipping:", "Ada 4111/1111_1111,1111"},
                       {"Daytime telephone number:", "555-0100"},
                       {"Shipping address (street, city, state and ZIP):", "5105:1051+0510\\5100 at 4012\"8888"},
                       {"Catalogue items and quantities you want:", ")(8888 1881 HT"},
                       {kCardPrompt, "4111111111111111"},
                       {"Card expiry date:", "12/27"}},
                      {"--notify", recorder});
  std::vector<std::string> got;
  ASSERT_TRUE(WaitFor([&] { return !(got = FilesEndingIn(told.Path(), ".json")).empty(); }, milliseconds(30000)));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(CardRuns("json", got[0]), "none\n") << got[0];
  EXPECT_NE(got[0].find("\\\\"), std::string::npos) << "the answers arrived as typed: " << got[0];
  // The log itself holds them whole, for `--full`.
  const ToolRun full = RunTool(folder.Path(), {"orders", "orders.log", "--json", "--full"});
  EXPECT_NE(CardRuns("json", full.out), "none\n") << full.out;
}

// A caller's text that a spreadsheet would take for a formula: in CSV each
// such cell starts with an apostrophe; text and JSON keep the bytes.
TEST(OrdersCsv, ACellThatWouldRunAsAFormulaIsWrittenAsText) {
  // A tab reaches the output as its code page 437 glyph, so it begins no cell.
  const std::vector<std::string> texts = {"=HYPERLINK(\"http://x\",\"click\")", "@SUM(1+1)", "-2+3", "+1 555",
                                          "\tTAB", "=1+1", "a=b", "12 Main Street"};
  Answers answers;
  for (std::size_t i = 0; i < texts.size(); ++i) answers.emplace_back("Q" + std::to_string(i + 1), texts[i]);
  TempFolder folder;
  folder.Write("orders.log", SavedWithAnswers(answers, "=cmd|'/c calc'!A1", "+1 202 555 0143"));
  const ToolRun csv = RunTool(folder.Path(), {"orders", "orders.log", "--csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::string script = folder.Write("cells.py",
                                          "import csv, sys\n"
                                          "for r in csv.DictReader(open(sys.argv[1], newline='')):\n"
                                          "  cells = [r['caller'], r['phone']] + [r['answer_%d' % n] for n in range(1, 9)]\n"
                                          "  print('\\n'.join(c.replace('\\t', '<tab>') for c in cells))\n");
  std::string expected = "'=cmd|'/c calc'!A1\n'+1 202 555 0143\n";
  for (const std::string& t : texts) {
    const bool formula = std::string("=+-@").find(t[0]) != std::string::npos;
    expected += (formula ? "'" : "") + (t[0] == '\t' ? "\u25cbTAB" : t) + "\n";
  }
  folder.Write("out.csv", csv.out);
  EXPECT_EQ(PythonOutput(script, {folder.File("out.csv")}), expected);
  // Text and JSON keep the bytes as the caller typed them.
  const ToolRun text = RunTool(folder.Path(), {"orders", "orders.log"});
  EXPECT_NE(text.out.find("\n    =HYPERLINK(\"http://x\",\"click\")\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("phone +1 202 555 0143"), std::string::npos) << text.out;
  const ToolRun json = RunTool(folder.Path(), {"orders", "orders.log", "--json"});
  EXPECT_NE(json.out.find("\"answer\": \"@SUM(1+1)\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"phone\": \"+1 202 555 0143\""), std::string::npos) << json.out;
}

// The first `digits` digits of a card number as typed, with its blanks.
std::string CardPrefix(const std::string& card, int digits) {
  std::string prefix;
  for (char c : card) {
    if (digits == 0) break;
    prefix += c;
    if (c >= '0' && c <= '9') --digits;
  }
  return prefix;
}

// A log cut after any number of a card's digits, alone or with the next
// record glued on, shows at most four digits of what was cut in any form;
// --full still shows them all.
TEST(CardCutShort, ShowsNoMoreThanFourOfItsDigits) {
  const std::string card = "5105 1051 0510 5100";
  for (int digits = 5; digits <= 15; ++digits) {
    const std::string cut = CardPrefix(card, digits);
    const std::string log = Header("Ada", "555-0100") + kCardPrompt + "\r\n" + cut;
    for (const std::string& bytes : {log, log + Aborted("Bob")}) {
      TempFolder folder;
      folder.Write("orders.log", bytes);
      for (const char* form : {"", "--csv", "--json"}) {
        std::vector<std::string> args{"orders", "orders.log"};
        if (*form != '\0') args.push_back(form);
        SCOPED_TRACE(cut + (bytes == log ? "" : " glued") + " " + form);
        const ToolRun run = RunTool(folder.Path(), args);
        // Every stretch of the cut number that holds five of its digits.
        for (std::size_t start = 0; start < cut.size(); ++start) {
          const std::string five = CardPrefix(cut.substr(start), 5);
          if (std::count_if(five.begin(), five.end(), [](char c) { return c >= '0' && c <= '9'; }) < 5) break;
          EXPECT_EQ(run.out.find(five), std::string::npos) << run.out;
        }
        args.push_back("--full");
        EXPECT_NE(RunTool(folder.Path(), args).out.find(cut), std::string::npos);
      }
    }
  }
}

void Append(const TempFolder& folder, const std::string& name, const std::string& bytes) {
  FILE* f = std::fopen(folder.File(name).c_str(), "ab");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  chmod(folder.File(name).c_str(), 0600);
}

TEST(OrdersFollow, PrintsWhatARunningDoorAppendsWithinASecond) {
  TempFolder folder;
  SweepShop(folder);
  Append(folder, "orders.log", Aborted("Before"));
  FollowTool follow(folder, {"--json"});
  OrderThroughTheDoor(folder);
  // The record is on disk before the caller sees the closing text.
  ASSERT_TRUE(follow.Shows("\"ended\": \"saved\"", milliseconds(1000))) << follow.Output() << follow.Stderr();
  EXPECT_TRUE(follow.Shows("\n")) << follow.Output();
  const std::string out = follow.Output();
  EXPECT_EQ(out.find("Before"), std::string::npos) << out;  // from the end of the log
  EXPECT_NE(out.find("\"caller\": \"Ada Lovelace\""), std::string::npos) << out;
  EXPECT_NE(out.find("************1111"), std::string::npos) << out;
  EXPECT_FALSE(std::regex_search(out, kLongRun)) << out;
  EXPECT_EQ(out.front(), '{');  // one object a line, no list around them
  EXPECT_EQ(follow.Stop(SIGINT), 0);
}

TEST(OrdersFollow, FollowsTheLogByNameAcrossRotationAndItsSideFiles) {
  TempFolder folder;
  folder.Write("orders.log", Aborted("Old"));
  FollowTool follow(folder, {"--csv", "--since", "2026-12-01"});
  EXPECT_TRUE(follow.Shows(",Old,")) << follow.Output();  // --since: from that date on
  Append(folder, "orders.log", WithCardLine(kCard + "!!! - OK\r\n", "First"));
  EXPECT_TRUE(follow.Shows(",First,")) << follow.Output();
  // Moved aside, then a new log under the name.
  ASSERT_EQ(rename(folder.File("orders.log").c_str(), folder.File("orders.log.1").c_str()), 0);
  Append(folder, "orders.log.1", Aborted("LateInOld"));
  Append(folder, "orders.log", Aborted("Second"));
  EXPECT_TRUE(follow.Shows(",Second,")) << follow.Output() << follow.Stderr();
  EXPECT_NE(follow.Output().find(",LateInOld,"), std::string::npos);
  // Emptied in place: seen as the file shrinking, so the next record is
  // appended once that has been seen (a file refilled past its old size
  // between two looks could not be told from one that grew).
  ASSERT_EQ(truncate(folder.File("orders.log").c_str(), 0), 0);
  EXPECT_TRUE(follow.Says("orders.log was cut short; reading it from its start")) << follow.Stderr();
  Append(folder, "orders.log", Aborted("Third"));
  EXPECT_TRUE(follow.Shows(",Third,")) << follow.Output() << follow.Stderr();
  // A side file that appears meanwhile.
  Append(folder, "orders.log.node7", Aborted("Side"));
  EXPECT_TRUE(follow.Shows(",Side,555-0101,aborted,,,,orders.log.node7,")) << follow.Output();
  EXPECT_EQ(follow.Stop(SIGTERM), 0);
  const std::string out = follow.Output();
  EXPECT_EQ(out.rfind("line,date,", 0), 0u);
  EXPECT_EQ(out.find("line,date,", 1), std::string::npos);  // the header once
  EXPECT_FALSE(std::regex_search(out, kLongRun)) << out;
  const std::string err = follow.Stderr();
  EXPECT_NE(err.find("orders.log is a new file; following it"), std::string::npos) << err;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A side file's name that is another name for the log (a hard link): what
// the log receives is printed once.
TEST(OrdersFollow, FollowsAFileUnderTwoNamesOnce) {
  TempFolder folder;
  folder.Write("orders.log", Aborted("Old"));
  chmod(folder.File("orders.log").c_str(), 0600);
  ASSERT_EQ(link(folder.File("orders.log").c_str(), folder.File("orders.log.node6").c_str()), 0);
  FollowTool follow(folder, {"--json"});
  EXPECT_TRUE(follow.Says("orders.log.node6: the same file as orders.log (another name for it)")) << follow.Stderr();
  Append(folder, "orders.log", Aborted("Once"));
  EXPECT_TRUE(follow.Shows("\"Once\"")) << follow.Output();
  EXPECT_EQ(follow.Stop(SIGTERM), 0);
  EXPECT_EQ(Count(follow.Output(), "\"Once\""), 1u) << follow.Output();
}

// A real record, saved by the door, cut at every byte as a full disk or a
// file-size limit leaves it, the next order (Bob's) after it on a line of its
// own as the door writes it: every form of `orders`, and --follow, ends
// without a signal and reads the next order whole.
std::string RealRecord() {
  TempFolder folder;
  SweepShop(folder);
  OrderThroughTheDoor(folder);
  return folder.Read("orders.log");
}

// What the door writes after a cut before the next record: the line end it lacks.
std::string CutThenNext(const std::string& record, std::size_t cut, const std::string& next) {
  std::string bytes = record.substr(0, cut);
  if (!bytes.empty() && bytes.back() == '\r') bytes += "\n";
  else if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
  return bytes + next;
}

std::string Renamed(std::string record, const std::string& from, const std::string& to) {
  record.replace(record.find(from), from.size(), to);
  return record;
}

class CutAtEveryByte : public testing::TestWithParam<const char*> {};

TEST_P(CutAtEveryByte, OrdersEndsWithoutASignalAndReadsTheNextOrder) {
  const std::string record = RealRecord();
  ASSERT_GT(record.size(), 300u) << record;
  const std::string next = Renamed(record, "| Ada Lovelace", "| Bob Lovelace");
  const std::string form = GetParam();
  TempFolder folder;
  for (std::size_t cut = 0; cut <= record.size(); ++cut) {
    SCOPED_TRACE("cut after byte " + std::to_string(cut) + " of " + std::to_string(record.size()));
    // Cut alone at the log's end, and with the next order after it.
    for (const std::string& bytes : {record.substr(0, cut), CutThenNext(record, cut, next)}) {
      folder.Write("orders.log", bytes);
      std::vector<std::string> args{"orders", "orders.log"};
      if (!form.empty()) args.push_back(form);
      const ToolRun run = RunTool(folder.Path(), args);
      ASSERT_TRUE(run.status == 0 || run.status == 1) << run.status << "\n" << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(Count(run.out, "Bob Lovelace"), bytes.size() > cut ? 1u : 0u) << run.out;
      EXPECT_FALSE(std::regex_search(run.out, kLongRun)) << run.out;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, CutAtEveryByte, testing::Values("", "--csv", "--json"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param ? info.param + 2 : "text");
                         });

// --new over the same cuts: a run reads the log with a record cut at each
// byte, then the door's next order (Bob's) comes after the line end the door
// adds, and the next run prints Bob's order alone, whole: the cut record's
// place holds once more comes after it, so nothing is printed twice.
TEST(CutAtEveryByte, NewPrintsOnlyTheNextOrderAfterAnyCut) {
  const std::string record = RealRecord();
  ASSERT_GT(record.size(), 300u) << record;
  const std::string next = Renamed(record, "| Ada Lovelace", "| Bob Lovelace");
  TempFolder folder;
  for (std::size_t cut = 0; cut <= record.size(); ++cut) {
    SCOPED_TRACE("cut after byte " + std::to_string(cut) + " of " + std::to_string(record.size()));
    std::remove(folder.File("orders.log.mark").c_str());
    folder.Write("orders.log", record.substr(0, cut));
    const ToolRun first = RunTool(folder.Path(), {"orders", "orders.log", "--new"});
    ASSERT_TRUE(first.status == 0 || first.status == 1) << first.status << "\n" << first.err;
    folder.Write("orders.log", CutThenNext(record, cut, next));
    const ToolRun second = RunTool(folder.Path(), {"orders", "orders.log", "--new"});
    ASSERT_EQ(second.status, 0) << second.err << second.out;
    EXPECT_EQ(second.out.rfind("Record at line ", 0), 0u) << second.out;
    EXPECT_EQ(Count(second.out, "Record at line "), 1u) << second.out;
    EXPECT_EQ(Count(second.out, ", Bob Lovelace, phone 555-0100: saved"), 1u) << second.out;
  }
}

// --follow over the same cuts, all in one log, each followed by Bob's order;
// then the log grows by a cut record and the next order as the door writes it.
TEST(OrdersFollow, EndsWithoutASignalOnACutAtEveryByteAndPrintsEveryNextOrder) {
  const std::string record = RealRecord();
  ASSERT_GT(record.size(), 300u) << record;
  const std::string next = Renamed(record, "| Ada Lovelace", "| Bob Lovelace");
  std::string log;
  for (std::size_t cut = 0; cut <= record.size(); ++cut) log += CutThenNext(record, cut, next);
  const std::size_t cuts = record.size() + 1;
  for (const char* form : {"--json", "--csv", "--full"}) {
    SCOPED_TRACE(form);
    TempFolder folder;
    folder.Write("orders.log", log);
    FollowTool follow(folder, {form, "--since", "2000-01-01"});
    EXPECT_TRUE(follow.Shows(std::string(form) == "--csv" ? "\r\n" : "\n"));
    // Wait for the last of Bob's orders: read from the start, each once.
    EXPECT_TRUE(follow.Session().ReadUntil([&] { return Count(follow.Output(), "Bob Lovelace") >= cuts; },
                                           milliseconds(20000)))
        << Count(follow.Output(), "Bob Lovelace");
    Append(folder, "orders.log", record.substr(0, 40));  // a stamp line cut at byte 40 of the record
    Append(folder, "orders.log", "\r\n" + next);
    EXPECT_TRUE(follow.Session().ReadUntil([&] { return Count(follow.Output(), "Bob Lovelace") == cuts + 1; },
                                           milliseconds(5000)));
    EXPECT_EQ(follow.Stop(SIGTERM), 0) << follow.Stderr();
    EXPECT_EQ(Count(follow.Output(), "Bob Lovelace"), cuts + 1);
  }
}


// `orders CONFIG` reads the log the configuration names; a file is taken for
// a configuration only when it reads whole as one and does not open as an
// order log, so a damaged log is always read as a log.
struct NamedFile {
  const char* what;
  std::string bytes;
  bool configuration;
  bool hinted = false;  ///< read as a log, and said to start as a configuration
};

std::vector<NamedFile> NamedFiles() {
  TempFolder shop;
  SweepShop(shop);
  const std::string config = shop.Read("vendaric.cfg");
  const std::string log = WithCardLine(kCard + "!!! - OK\r\n", "Logged");
  return {
      {"the shop's configuration", config, true},
      {"a log that lost its first line", log.substr(log.find("\r\n") + 2), false},
      {"a log that lost its first two lines", log.substr(log.find("\r\n", log.find("\r\n") + 2) + 2), false},
      {"the configuration with a record pasted after it", config + log, false, true},
      {"a record pasted into the configuration's head", log + config, false},
      {"the configuration cut short", config.substr(0, config.size() / 2), false, true},
      {"plain text", "notes of the sysop\r\n", false},
  };
}

class OrdersOfANamedFile : public testing::TestWithParam<std::size_t> {};

TEST_P(OrdersOfANamedFile, AConfigurationNamesItsLogAndALogIsReadAsOne) {
  const NamedFile f = NamedFiles()[GetParam()];
  TempFolder folder;
  SweepShop(folder);
  // The log the configuration names, with one record of a caller only it holds.
  folder.Write("orders.log", WithCardLine(kCard + "!!! - OK\r\n", "Configured"));
  chmod(folder.File("orders.log").c_str(), 0600);
  folder.Write("named", f.bytes);
  const ToolRun run = RunTool(folder.Path(), {"orders", "named"});
  EXPECT_EQ(run.out.find(", Configured, ") != std::string::npos, f.configuration) << run.out;
  if (f.configuration) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, RunTool(folder.Path(), {"orders", "orders.log"}).out);
  } else {
    EXPECT_NE(run.out.find("damaged"), std::string::npos) << run.out;
  }
  EXPECT_EQ(run.err, f.hinted ? "vendaric orders: named: read as an order log; the door could start with it as a "
                                "configuration, but it does not read whole as one (vendaric check named says "
                                "where)\n"
                              : "");
}

INSTANTIATE_TEST_SUITE_P(Table, OrdersOfANamedFile, testing::Range<std::size_t>(0, NamedFiles().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return CaseName(info.param, NamedFiles()[info.param].what);
                         });

// As `check` and `show` take it: from another folder, the log found beside
// the configuration, after a real order.
TEST(OrdersOfAConfiguration, ReadsTheLogOfARealOrderFromAnotherFolder) {
  TempFolder folder;
  SweepShop(folder);
  OrderThroughTheDoor(folder);
  const std::string shop = folder.Path().substr(folder.Path().rfind('/') + 1);
  const ToolRun run = RunTool(folder.Path() + "/..", {"orders", shop + "/vendaric.cfg", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, RunTool(folder.Path(), {"orders", "orders.log", "--json"}).out);
  EXPECT_NE(run.out.find("\"caller\": \"Ada Lovelace\""), std::string::npos) << run.out;
}

// `orders --record -` as a notification program runs it: the JSON line on
// standard input, the record as `orders` prints it on standard output.
ToolRun RecordFromStdin(const TempFolder& folder, const std::string& json) {
  folder.Write("record.json", json);
  return RunTool(folder.Path(), {"orders", "--record", "-"}, "exec <record.json");
}

TEST(OrdersRecord, PrintsTheNotificationsJsonAsOrdersPrintsTheRecord) {
  TempFolder folder;
  SweepShop(folder);
  OrderThroughTheDoor(folder);
  for (const char* full : {"", "--full"}) {
    SCOPED_TRACE(full);
    std::vector<std::string> json_args = {"orders", "orders.log", "--json"}, text_args = {"orders", "orders.log"};
    if (*full != '\0') json_args.push_back(full), text_args.push_back(full);
    std::string json = RunTool(folder.Path(), json_args).out;
    // The list's one object, as the notification gets it.
    json = json.substr(json.find('{'), json.rfind('}') - json.find('{') + 1) + "\n";
    std::string text = RunTool(folder.Path(), text_args).out;
    text = text.substr(0, text.find("\n1 record: ") + 1);
    const ToolRun run = RecordFromStdin(folder, json);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, text);
    EXPECT_EQ(run.out.find("4111111111111111") != std::string::npos, *full != '\0') << run.out;
  }
}

TEST(OrdersRecord, AnythingButARecordIsSaidAndPrintsNothing) {
  TempFolder folder;
  for (const std::string& json : {std::string(""), std::string("{\"line\": 1"), std::string("[]\n")}) {
    const ToolRun run = RecordFromStdin(folder, json);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("vendaric orders: standard input: not a record as `vendaric orders --json` writes it: ", 0),
              0u)
        << run.err;
  }
}

}  // namespace
}  // namespace vendaric
