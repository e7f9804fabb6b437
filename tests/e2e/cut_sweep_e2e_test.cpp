// The connection cut after every key of a browse and an order, on a pty and on
// a socket: however far the caller got, the door ends with status 0 and the
// order log holds only whole records.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/order_log_records.h"
#include "support/sweep_door.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

// Every key of a call that looks at a department and an item, goes back,
// orders and saves: each answer typed key by key.
std::vector<std::string> BrowseAndOrderKeys() {
  std::vector<std::string> keys = {" ", "B", "C", " ", "Q", "1", "y", "\r"};
  for (const char* answer : {"Ada", "555-0100", "1 Main St", "HT", "4111111111111111", "12/27"}) {
    for (const char* c = answer; *c != '\0'; ++c) keys.emplace_back(1, *c);
    keys.emplace_back("\r");
  }
  for (const char* key : {"y", "\r", " "}) keys.emplace_back(key);
  return keys;
}

struct CutCase {
  Transport transport;
  std::size_t shard;  ///< this case cuts after keys shard, shard + kShards, ...
};
constexpr std::size_t kShards = 4;

class CutSweepE2eTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutSweepE2eTest, EveryCutEndsTheDoorWithZeroAndLeavesWholeRecords) {
  const CutCase c = GetParam();
  const std::vector<std::string> keys = BrowseAndOrderKeys();
  TempFolder folder;
  SweepShop(folder);
  for (std::size_t cut = c.shard; cut <= keys.size(); cut += kShards) {
    SCOPED_TRACE("cut after key " + std::to_string(cut) + " of " + std::to_string(keys.size()));
    SweepDoor door(c.transport, folder);
    BoardSession& s = door.Session();
    ASSERT_TRUE(s.ReadUntilScreen("Press any key to continue...")) << s.ScreenDump();
    for (std::size_t k = 0; k < cut; ++k) {
      const std::size_t before = s.Output().size();
      s.Send(keys[k]);
      // The door's answer to the key (its paint), so the cut falls after it.
      s.ReadUntil([&] { return s.Output().size() > before; }, milliseconds(3000));
    }
    s.HangUp();
    ASSERT_EQ(s.WaitExit(milliseconds(10000)), 0) << s.Stderr();
    std::string fault;
    ReadOrderLog(folder.Read("orders.log"), &fault);
    ASSERT_EQ(fault, "") << folder.Read("orders.log");
  }
  if (c.shard != keys.size() % kShards) return;
  // The run that typed every key saved its order, so the script really ordered.
  std::string fault;
  const std::vector<LogRecord> records = ReadOrderLog(folder.Read("orders.log"), &fault);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().kind, LogRecord::Kind::Saved);
  ASSERT_EQ(records.back().lines.size(), 12u);
  EXPECT_EQ(records.back().lines[1], "Ada");
}

std::vector<CutCase> CutCases() {
  std::vector<CutCase> cases;
  for (Transport t : {Transport::Pty, Transport::Socket}) {
    for (std::size_t shard = 0; shard < kShards; ++shard) cases.push_back({t, shard});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutSweepE2eTest, testing::ValuesIn(CutCases()),
                         [](const testing::TestParamInfo<CutCase>& info) {
                           return std::string(TransportName(info.param.transport)) + "_" +
                                  std::to_string(info.param.shard);
                         });

}  // namespace
}  // namespace vendaric
