// Sixty-four nodes order at once into one log, some of their callers hanging
// up at random points of the form: every saved order stands in the log once,
// whole and unmixed, every cut one is closed as such, and no node is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/order_log_records.h"
#include "support/pty_session.h"
#include "support/sweep_door.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

constexpr int kNodes = 64;
constexpr int kQuestions = 6;
// 64 doors share the machine: every screen is given a long time.
constexpr milliseconds kScreenWait(60000);

const char* const kPrompts[kQuestions] = {"Your full name for shipping:",
                                          "Daytime telephone number:",
                                          "Shipping address (street, city, state and ZIP):",
                                          "Catalogue items and quantities you want:",
                                          "Card number (Visa, MasterCard or Discover):",
                                          "Card expiry date:"};

struct Node {
  int number = 0;
  int answers_before_hang_up = -1;  ///< -1: the caller saves and stays to the end
  std::vector<std::string> answers;
  bool saved = false;   ///< the caller saw the order saved
  std::string failure;  ///< a screen that did not come
  int status = -2;
};

void Call(const TempFolder& folder, Node& node) {
  SweepDoor door(Transport::Socket, folder,
                 {"-D", folder.File("node" + std::to_string(node.number) + "/DOOR.SYS")});
  BoardSession& s = door.Session();
  auto wait_for = [&](const std::string& text) {
    if (s.ReadUntilScreen(text, kScreenWait)) return true;
    if (node.failure.empty()) node.failure = text + "\n" + s.ScreenDump();
    return false;
  };
  bool on = wait_for("Press any key to continue...");
  if (on) s.Send(" ");
  on = on && wait_for("MINLEFT");
  if (on) s.Send("1");
  on = on && wait_for("Do you want to continue [y/N]?");
  if (on) s.Send("y\r");
  for (int q = 0; on && q < kQuestions && q != node.answers_before_hang_up; ++q) {
    on = wait_for(kPrompts[q]);
    if (on) s.Send(node.answers[q] + "\r");
  }
  if (on && node.answers_before_hang_up < 0) {
    on = wait_for("Do you want to save your answers [y/N]??");
    if (on) s.Send("y\r");
    node.saved = on && wait_for("Thank you for your order!");
  }
  s.HangUp();
  node.status = s.WaitExit(kScreenWait);
}

TEST(ManyNodesE2eTest, SixtyFourNodesOrderAtOnceAndEverySavedOrderStandsWholeOnce) {
  TempFolder folder;
  SweepShop(folder);
  std::mt19937 rng(6464);
  std::vector<Node> nodes(kNodes);
  for (int n = 0; n < kNodes; ++n) {
    Node& node = nodes[n];
    node.number = n + 1;
    const std::string name = "Caller " + std::to_string(node.number);
    std::filesystem::create_directory(folder.File("node" + std::to_string(node.number)));
    folder.Write("node" + std::to_string(node.number) + "/DOOR.SYS",
                 SampleDoorSys(name, "555-0100", 60));
    node.answers = {"Name " + std::to_string(node.number),
                    "555-01" + std::to_string(10 + n),
                    std::to_string(node.number) + " Main St",
                    "HT x" + std::to_string(node.number),
                    "4111111111111111",
                    "12/27"};
    // About one caller in four hangs up, at any question.
    if (rng() % 4 == 0) node.answers_before_hang_up = static_cast<int>(rng() % kQuestions);
  }
  std::vector<std::thread> calls;
  for (Node& node : nodes) calls.emplace_back([&folder, &node] { Call(folder, node); });
  for (std::thread& call : calls) call.join();

  std::string fault;
  const std::vector<LogRecord> records = ReadOrderLog(folder.Read("orders.log"), &fault);
  ASSERT_EQ(fault, "");
  std::map<std::string, std::vector<const LogRecord*>> by_name;
  for (const LogRecord& record : records) by_name[record.name].push_back(&record);
  int saved = 0;
  for (const Node& node : nodes) {
    SCOPED_TRACE("node " + std::to_string(node.number));
    EXPECT_EQ(node.failure, "");
    EXPECT_EQ(node.status, 0);  // never refused, never failed
    const auto& mine = by_name["Caller " + std::to_string(node.number)];
    ASSERT_EQ(mine.size(), 1u);
    const LogRecord& record = *mine[0];
    if (node.answers_before_hang_up >= 0) {
      EXPECT_EQ(record.kind, LogRecord::Kind::CallEnded);
      continue;
    }
    EXPECT_TRUE(node.saved);
    ++saved;
    ASSERT_EQ(record.kind, LogRecord::Kind::Saved);
    ASSERT_EQ(record.lines.size(), 2u * kQuestions);
    for (int q = 0; q < kQuestions; ++q) {
      EXPECT_EQ(record.lines[2 * q], kPrompts[q]);
      const std::string& answer = record.lines[2 * q + 1];
      EXPECT_EQ(answer.substr(0, node.answers[q].size()), node.answers[q]);
    }
  }
  EXPECT_EQ(records.size(), static_cast<std::size_t>(kNodes));
  EXPECT_GT(saved, kNodes / 2);
}

}  // namespace
}  // namespace vendaric
