// Sixty-four nodes order at once into one log, some of their callers hanging
// up at random points of the form: every saved order stands in the log once,
// whole and unmixed, every cut one is closed as such, and no node is refused.
// And 128 callers who answer "Y" to the save question at the same instant:
// every order is saved in the log, and no node waits long enough for its
// caller to be told of the wait.
#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ordering/order_form.h"
#include "support/order_log_records.h"
#include "support/pty_session.h"
#include "support/sanitized.h"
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

// A text on the node's screen; the first that does not come is the node's failure.
bool WaitFor(BoardSession& s, Node& node, const std::string& text) {
  if (s.ReadUntilScreen(text, kScreenWait)) return true;
  if (node.failure.empty()) node.failure = text + "\n" + s.ScreenDump();
  return false;
}

// The node's door on a socket with its own DOOR.SYS, and the options given.
SweepDoor NodeDoor(const TempFolder& folder, const Node& node, std::vector<std::string> options = {}) {
  options.insert(options.begin(), {"-D", folder.File("node" + std::to_string(node.number) + "/DOOR.SYS")});
  return SweepDoor(Transport::Socket, folder, options);
}

// Past the opening screen and the main menu into the form, then the answers
// up to the one the caller hangs up before (all of them when -1).
bool Answer(BoardSession& s, Node& node, int answers) {
  bool on = WaitFor(s, node, "Press any key to continue...");
  if (on) s.Send(" ");
  on = on && WaitFor(s, node, "MINLEFT");
  if (on) s.Send("1");
  on = on && WaitFor(s, node, "Do you want to continue [y/N]?");
  if (on) s.Send("y\r");
  for (int q = 0; on && q < kQuestions && q != answers; ++q) {
    on = WaitFor(s, node, kPrompts[q]);
    if (on) s.Send(node.answers[q] + "\r");
  }
  return on;
}

void Call(const TempFolder& folder, Node& node) {
  SweepDoor door = NodeDoor(folder, node);
  BoardSession& s = door.Session();
  bool on = Answer(s, node, node.answers_before_hang_up);
  if (on && node.answers_before_hang_up < 0) {
    on = WaitFor(s, node, "Do you want to save your answers [y/N]??");
    if (on) s.Send("y\r");
    node.saved = on && WaitFor(s, node, "Thank you for your order!");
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

// A caller who answers every question, waits at the save question until all
// the others are there too, and saves with them.
void SaveTogether(const TempFolder& folder, Node& node, std::barrier<>& at_save_question) {
  SweepDoor door = NodeDoor(folder, node, {"--log", folder.File("activity.log")});
  BoardSession& s = door.Session();
  bool on = Answer(s, node, -1);
  on = on && WaitFor(s, node, "Do you want to save your answers [y/N]??");
  // Every caller arrives, whether or not their screens came.
  at_save_question.arrive_and_wait();
  if (on) s.Send("y\r");
  node.saved = on && WaitFor(s, node, "Thank you for your order!");
  // The notice comes only after a second of waiting for the lock. Under the
  // sanitizers every door runs several times slower, so a node there may
  // rightly wait that long; the saves themselves are checked in every build.
  if (!kSanitized && s.Output().find(kOrderWaitLine) != std::string::npos) node.failure += "told to wait\n";
  s.HangUp();
  node.status = s.WaitExit(kScreenWait);
}

TEST(ManyNodesE2eTest, OneHundredTwentyEightCallersSavingAtOnceAreEachSavedWithinASecond) {
  constexpr int kTogether = 128;
  TempFolder folder;
  SweepShop(folder);
  std::vector<Node> nodes(kTogether);
  for (int n = 0; n < kTogether; ++n) {
    Node& node = nodes[n];
    node.number = n + 1;
    std::filesystem::create_directory(folder.File("node" + std::to_string(node.number)));
    folder.Write("node" + std::to_string(node.number) + "/DOOR.SYS",
                 SampleDoorSys("Caller " + std::to_string(node.number), "555-0100", 60));
    node.answers = {"Name " + std::to_string(node.number), "555-0100", "1 Main St", "HT x1",
                    "4111111111111111", "12/27"};
  }
  std::barrier at_save_question(kTogether);
  std::vector<std::thread> calls;
  for (Node& node : nodes) {
    calls.emplace_back([&folder, &node, &at_save_question] { SaveTogether(folder, node, at_save_question); });
  }
  for (std::thread& call : calls) call.join();

  for (const Node& node : nodes) {
    SCOPED_TRACE("node " + std::to_string(node.number));
    EXPECT_EQ(node.failure, "");
    EXPECT_TRUE(node.saved);
    EXPECT_EQ(node.status, 0);  // never refused, never failed
  }
  std::string fault;
  const std::vector<LogRecord> records = ReadOrderLog(folder.Read("orders.log"), &fault);
  ASSERT_EQ(fault, "");
  std::map<std::string, int> saved;
  for (const LogRecord& record : records) {
    EXPECT_EQ(record.kind, LogRecord::Kind::Saved);
    ++saved[record.name];
  }
  EXPECT_EQ(saved.size(), static_cast<std::size_t>(kTogether));
  for (const auto& [name, count] : saved) EXPECT_EQ(count, 1) << name;
  // None went to a side file, and none waited long enough to be logged as waiting.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_EQ(entry.path().filename().string().rfind("orders.log.node", 0), std::string::npos) << entry.path();
  }
  const std::string activity = folder.Read("activity.log");
  if (!kSanitized) {
    EXPECT_EQ(activity.find("waiting for the order log"), std::string::npos);
  }
  EXPECT_EQ(activity.find("failure report"), std::string::npos);
}

}  // namespace
}  // namespace vendaric
