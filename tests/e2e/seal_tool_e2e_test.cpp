// `vendaric seal` on a log the order form wrote: every clear card of the log
// and its side file sealed, every other byte as it was (compared line by line
// and line end by line end), the mode, the owner and a link kept, a second
// run a no-op; `orders --full --key` prints afterwards exactly what `orders
// --full` printed before; and `orders --follow` prints no record again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "ordering/card_answer.h"
#include "ordering/record_layout.h"
#include "ordering/record_reader.h"
#include "support/follow_tool.h"
#include "support/order_session.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;


void AppendBytes(const std::string& path, const std::string& bytes) {
  WriteFileBytes(path, ReadFileBytes(path) + bytes);
}

// Lines with their ends, split by an independent rule: CR LF, LF or CR.
std::vector<std::pair<std::string, std::string>> Lines(const std::string& bytes) {
  static const std::regex line("([^\r\n]*)(\r\n|\n|\r|$)");
  std::vector<std::pair<std::string, std::string>> lines;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), line); it != std::sregex_iterator(); ++it) {
    if ((*it)[0].length() == 0) break;
    lines.emplace_back((*it)[1], (*it)[2]);
  }
  return lines;
}

std::vector<std::string> CardRuns(const std::string& bytes) {
  static const std::regex run("[0-9]([ -]?[0-9]){11,}");
  std::vector<std::string> runs;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), run); it != std::sregex_iterator(); ++it) {
    runs.push_back(it->str());
  }
  return runs;
}

struct StandingLog {
  TempFolder folder, keys;
  std::string log = folder.File("orders.log"), side = folder.File("orders.log.node2");
  std::string secret = keys.File("shop.key");

  StandingLog() {
    EXPECT_EQ(RunTool(keys.Path(), {"keygen", secret}).status, 0);
    VisitOrderForm(log, "Ada", {"Y", "12 Main Street 4111111111111111", "4111 1111 1111 1111", "N", "Y"});
    VisitOrderForm(log, "Bob", {"Y", "1 Elm Road", "5105 1051 0510 5100", "Y", "N"});
    VisitOrderForm(log, "Cy", {"Y", "2 Oak Lane", "1234-5678-9012-3456", "Y", "Y"});
    // Sealed already by the door.
    VisitOrderForm(log, "Di", {"Y", "3 Pine Way", "4012 8888 8888 1881", "Y", "Y"}, secret + ".pub");
    // A record cut by a full disk inside its card line, and the next record's
    // rule glued to the cut line.
    OrderLines cut = OrderRecordHeader({2026, 12, 22, 9, 31, 0}, "Ed", "555-0102");
    cut.insert(cut.end(), {"Ship to?", "4 Ash Court", "Card number?"});
    AppendBytes(log, OrderLogBytes(cut) + "5555 5555 5555");
    const std::string next = keys.File("next.log");
    VisitOrderForm(next, "Flo", {"Y", "5 Birch Row", "6011 0009 9013 9424", "Y", "Y"});
    AppendBytes(log, ReadFileBytes(next));
    VisitOrderForm(side, "Gus", {"Y", "6 Cedar St", "3782 822463 10005", "Y", "Y"});
  }
};

TEST(SealTool, SealsEveryClearCardAndChangesNoOtherByte) {
  StandingLog t;
  if (geteuid() == 0) {
    ASSERT_EQ(chown(t.log.c_str(), 1234, 2345), 0);
  }
  struct stat before_st {};
  ASSERT_EQ(stat(t.log.c_str(), &before_st), 0);
  const std::string before = ReadFileBytes(t.log), side_before = ReadFileBytes(t.side);
  const ToolRun clear = RunTool(t.folder.Path(), {"orders", "--json", "--full", "--key", t.secret, "orders.log"});
  ASSERT_EQ(clear.status, 1) << clear.err;  // the cut record

  const ToolRun sealed = RunTool(t.folder.Path(), {"seal", "--key", t.secret + ".pub", "orders.log"});
  EXPECT_EQ(sealed.status, 0) << sealed.err;
  EXPECT_EQ(sealed.out, "orders.log: 4 cards sealed\norders.log.node2: 1 card sealed\n5 cards sealed in all\n")
      << sealed.out;

  for (const auto& [path, was] : {std::pair{t.log, before}, std::pair{t.side, side_before}}) {
    SCOPED_TRACE(path);
    const std::string now = ReadFileBytes(path);
    const auto old_lines = Lines(was), new_lines = Lines(now);
    ASSERT_EQ(new_lines.size(), old_lines.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < old_lines.size(); ++i) {
      EXPECT_EQ(new_lines[i].second, old_lines[i].second) << "line end of line " << i + 1;
      if (new_lines[i].first == old_lines[i].first) continue;
      ++changed;
      EXPECT_TRUE(SameLineOnceSealed(old_lines[i].first, new_lines[i].first))
          << old_lines[i].first << " became " << new_lines[i].first;
    }
    EXPECT_EQ(changed, path == t.log ? 4u : 1u);
    // Every record keeps its identity: a tool that remembers where it was
    // finds its place in the sealed file.
    const std::vector<OrderRecord> old_records = ReadOrderRecords(was), new_records = ReadOrderRecords(now);
    ASSERT_EQ(new_records.size(), old_records.size());
    for (std::size_t i = 0; i < old_records.size(); ++i) {
      EXPECT_EQ(new_records[i].identity, old_records[i].identity) << "record " << i + 1;
    }
    // The one run of a card's digits left is the free-text answer, never sealed.
    const std::vector<std::string> runs = CardRuns(now);
    EXPECT_EQ(runs, path == t.log ? std::vector<std::string>{"4111111111111111"} : std::vector<std::string>{});
  }
  // The glued rule stays after its sealed cut line.
  EXPECT_NE(ReadFileBytes(t.log).find(" ending 5555" + std::string(kOrderRuleLine) + "\r\n"), std::string::npos);

  struct stat after_st {};
  ASSERT_EQ(stat(t.log.c_str(), &after_st), 0);
  EXPECT_NE(after_st.st_ino, before_st.st_ino);
  EXPECT_EQ(after_st.st_mode, before_st.st_mode);
  EXPECT_EQ(after_st.st_uid, before_st.st_uid);
  EXPECT_EQ(after_st.st_gid, before_st.st_gid);
  // No temporary file stays beside the log.
  EXPECT_EQ(RunTool(t.folder.Path(), {"seal", "--key", t.secret + ".pub", "orders.log"}).out,
            "orders.log: 0 cards sealed\norders.log.node2: 0 cards sealed\n0 cards sealed in all\n");
  struct stat again {};
  ASSERT_EQ(stat(t.log.c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, after_st.st_ino) << "a log with nothing to seal was rewritten";

  // The key gives back exactly what the log printed before it was sealed.
  const ToolRun opened = RunTool(t.folder.Path(), {"orders", "--json", "--full", "--key", t.secret, "orders.log"});
  EXPECT_EQ(opened.err, "");
  EXPECT_EQ(opened.out, clear.out);
}

TEST(SealTool, ALogReachedThroughALinkIsSealedAtItsTarget) {
  StandingLog t;
  ASSERT_EQ(mkdir(t.folder.File("real").c_str(), 0700), 0);
  ASSERT_EQ(rename(t.log.c_str(), t.folder.File("real/orders.log").c_str()), 0);
  ASSERT_EQ(symlink("real/orders.log", t.log.c_str()), 0);
  const ToolRun sealed = RunTool(t.folder.Path(), {"seal", "--key", t.secret + ".pub", "orders.log"});
  EXPECT_EQ(sealed.status, 0) << sealed.err;
  struct stat link {};
  ASSERT_EQ(lstat(t.log.c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(CardRuns(ReadFileBytes(t.folder.File("real/orders.log"))), std::vector<std::string>{"4111111111111111"});
}

TEST(SealTool, ALogWithASecondNameIsLeftAsItIsAndNamed) {
  StandingLog t;
  ASSERT_EQ(link(t.log.c_str(), t.keys.File("backup.log").c_str()), 0);
  const std::string before = ReadFileBytes(t.log);
  const ToolRun run = RunTool(t.folder.Path(), {"seal", "--key", t.secret + ".pub", "orders.log"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("vendaric seal: orders.log: has 2 names (hard links)"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFileBytes(t.log), before);
  // The side file is sealed all the same.
  EXPECT_EQ(run.out, "orders.log.node2: 1 card sealed\n1 card sealed in all\n");
}

TEST(SealTool, AKeyThatIsNoPublicKeyChangesNothing) {
  StandingLog t;
  const std::string before = ReadFileBytes(t.log);
  for (const std::string& key : {t.secret, t.folder.File("none.pub")}) {
    const ToolRun run = RunTool(t.folder.Path(), {"seal", "--key", key, "orders.log"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("vendaric seal: " + key + ": "), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadFileBytes(t.log), before);
}

TEST(SealTool, OrdersFollowPrintsNoRecordAgainWhenTheLogIsSealed) {
  StandingLog t;
  // From the log's start: every record standing, then each one appended,
  // sealed cards opened by the key.
  FollowTool follow(t.folder, {"--json", "--full", "--key", t.secret, "--since", "2026-01-01"});
  ASSERT_TRUE(follow.Shows("\"caller\": \"Flo\"")) << follow.Output() << follow.Stderr();
  ASSERT_TRUE(follow.Shows("\"caller\": \"Gus\"")) << follow.Output() << follow.Stderr();
  ASSERT_EQ(RunTool(t.folder.Path(), {"seal", "--key", t.secret + ".pub", "orders.log"}).status, 0);
  EXPECT_TRUE(follow.Says("orders.log was rewritten with its cards sealed; following it on")) << follow.Stderr();
  EXPECT_TRUE(follow.Says("orders.log.node2 was rewritten with its cards sealed; following it on")) << follow.Stderr();
  VisitOrderForm(t.log, "After", {"Y", "8 Yew End", "5555 5555 5555 4444", "Y", "Y"});
  ASSERT_TRUE(follow.Shows("\"caller\": \"After\"")) << follow.Output() << follow.Stderr();
  EXPECT_EQ(follow.Stop(SIGINT), 0);
  const std::string out = follow.Output();
  for (const char* caller : {"Ada", "Bob", "Cy", "Di", "Ed", "Flo", "Gus", "After"}) {
    const std::string member = std::string("\"caller\": \"") + caller + "\"";
    EXPECT_NE(out.find(member), std::string::npos) << caller;
    EXPECT_EQ(out.find(member), out.rfind(member)) << caller << " printed twice\n" << out;
  }
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 8) << out;
  EXPECT_NE(out.find("\"answer\": \"4012 8888 8888 1881\""), std::string::npos) << out;
}

}  // namespace
}  // namespace vendaric
