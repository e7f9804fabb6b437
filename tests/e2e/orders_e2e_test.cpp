// `vendaric orders` through the built binary: no whole card number in any
// form whatever state a record is in, and --follow printing what a running
// door appends, across a log moved aside, recreated or emptied.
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

#include "ordering/order_record.h"
#include "support/board_harness.h"
#include "support/sweep_door.h"
#include "support/temp_folder.h"
#include "support/follow_tool.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

const std::string kRule(kOrderRuleLine);
const std::string kCard = "4111 1111 1111 1111";
constexpr char kCardPrompt[] = "Card number (Visa, MasterCard or Discover):";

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

// Twelve digits or more with blanks, dashes or dots between them.
const std::regex kLongRun("[0-9]([ \t.-]*[0-9]){11,}");

struct DamagedCard {
  const char* what;
  std::string log;
};

std::vector<DamagedCard> Cases() {
  std::string cr_only = WithCardLine(kCard + "!!! - OK\r\n");
  std::erase(cr_only, '\n');
  const std::string cut_log = Header("Ada", "555-0100") + kCardPrompt + "\r\n" + kCard;
  return {
      {"the log cut inside the card line", cut_log},
      {"the card line cut in its verdict", Header("Ada", "555-0100") + kCardPrompt + "\r\n" + kCard + "!!! - O"},
      {"the next record glued to the cut card line", cut_log + Aborted("Bob")},
      {"a blank after the verdict", WithCardLine(kCard + "!!! - OK \r\n")},
      {"an empty line after the verdict", WithCardLine(kCard + "!!! - OK\r\n\r\n")},
      {"CR CR LF after the verdict", WithCardLine(kCard + "!!! - OK\r\r\n")},
      {"CR-only line ends", cr_only},
      {"the phone line lost, the card a line early", Header("Ada", "555-0100").substr(0, Header("Ada", "555-0100").find(" Phone")) +
                                                          " \r\n" + kCardPrompt + "\r\n" + kCard + "!!! - OK\r\n" +
                                                          kRule + "\r\n"},
      {"dashes and no verdict", WithCardLine("4111-1111-1111-1111\r\n")},
      {"a card number as the caller's name and phone",
       Header("Ada 4111 1111 1111 1111", "4111111111111111") + "Aborted by user...\r\n" + kRule + "\r\n"},
      {"a card number as a prompt", Header("Ada", "555-0100") + kCard + "!!! - OK\r\n" + kRule + "\r\n"},
  };
}

const std::vector<DamagedCard>& DamagedCards() {
  static const std::vector<DamagedCard> cases = Cases();
  return cases;
}

class CardInADamagedLog : public testing::TestWithParam<std::size_t> {};

TEST_P(CardInADamagedLog, NeverShowsWholeInAnyFormButItsLastFourDo) {
  const DamagedCard& c = DamagedCards()[GetParam()];
  TempFolder folder;
  folder.Write("orders.log", c.log);
  for (const std::vector<std::string>& form :
       {std::vector<std::string>{}, std::vector<std::string>{"--csv"}, std::vector<std::string>{"--json"}}) {
    std::vector<std::string> args{"orders", "orders.log"};
    args.insert(args.end(), form.begin(), form.end());
    const ToolRun run = RunTool(folder.Path(), args);
    SCOPED_TRACE(form.empty() ? "text" : form[0]);
    EXPECT_LE(run.status, 1) << run.err;
    EXPECT_FALSE(std::regex_search(run.out, kLongRun)) << run.out;
    EXPECT_NE(run.out.find("1111"), std::string::npos) << run.out;
    args.push_back("--full");
    EXPECT_TRUE(std::regex_search(RunTool(folder.Path(), args).out, kLongRun));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CardInADamagedLog, testing::Range<std::size_t>(0, DamagedCards().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return CaseName(info.param, DamagedCards()[info.param].what);
                         });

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

// One caller of the example shop orders and saves.
void OrderThroughTheDoor(const TempFolder& folder) {
  SweepDoor door(Transport::Pty, folder);
  BoardSession& s = door.Session();
  ASSERT_TRUE(s.ReadUntilScreen("Press any key to continue...")) << s.ScreenDump();
  s.Send(" ");
  ASSERT_TRUE(s.ReadUntilScreen("MINLEFT"));
  s.Send("1");
  ASSERT_TRUE(s.ReadUntilScreen("Do you want to continue [y/N]?"));
  s.Send("y\r");
  const std::pair<const char*, const char*> questions[] = {
      {"Your full name for shipping:", "Ada Lovelace"},
      {"Daytime telephone number:", "555-0100"},
      {"Shipping address (street, city, state and ZIP):", "12 Main St"},
      {"Catalogue items and quantities you want:", "HT x1"},
      {kCardPrompt, "4111111111111111"},
      {"Card expiry date:", "12/27"}};
  for (const auto& [prompt, answer] : questions) {
    ASSERT_TRUE(s.ReadUntilScreen(prompt)) << s.ScreenDump();
    s.Send(std::string(answer) + "\r");
  }
  ASSERT_TRUE(s.ReadUntilScreen("Do you want to save your answers [y/N]??")) << s.ScreenDump();
  s.Send("y\r");
  ASSERT_TRUE(s.ReadUntilScreen("Thank you for your order!")) << s.ScreenDump();
  s.HangUp();
  s.WaitExit();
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

}  // namespace
}  // namespace vendaric
