// `vendaric orders` as a command: its exit status and arguments, and the
// log's side files read after it in node order.
#include "tools/orders_tool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ordering/record_layout.h"
#include "support/record_logs.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

// Runs the orders command in-process through RunOrders, with string streams for its output, over
// logs written into a temporary folder. The first test pins the exit status: 0 for a log read
// whole, 1 for one cut partway, 2 when the arguments or the file cannot be used. The second runs
// the command repeatedly over one folder, so its later runs depend on the files that earlier steps
// left there.
TEST(OrdersCommand, ExitStatusAndArguments) {
  TempFolder folder;
  auto run = [](std::vector<std::string> args) {
    std::ostringstream out, err;
    return RunOrders(args, out, err);
  };
  const std::string whole = folder.Write("whole.log", SavedRecord("A", "x") + AbortedRecord("B"));
  const std::string cut = folder.Write("cut.log", CutBefore(SavedRecord("A", "x"), "Card number?"));
  EXPECT_EQ(run({whole}), 0);
  EXPECT_EQ(run({whole, "--json", "--since", "2026-12-01", "--full"}), 0);
  EXPECT_EQ(run({cut}), 1);
  EXPECT_EQ(run({folder.File("none.log")}), 2);
  EXPECT_EQ(run({folder.Path()}), 2);
  EXPECT_EQ(run({whole, "--since", "yesterday"}), 2);
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
  // command that simply opened it would hang the test instead of failing it.
  mkfifo(folder.File("fifo").c_str(), 0600);
  EXPECT_EQ(run({folder.File("fifo")}), 2);  // refused at once, never waited on
}

TEST(OrdersCommand, SideFilesAreReadAfterTheLogInNodeOrder) {
  TempFolder folder;
  const std::string log = folder.Write("orders.log", SavedRecord("Log", "x"));
  // These four side files are written in plain text order: node10, node2, node2.10, node2.2. Only
  // comparing the numbers gives the order expected below: node2, node2.2, node2.10, node10.
  folder.Write("orders.log.node10", AbortedRecord("Ten"));
  folder.Write("orders.log.node2", SavedRecord("Two", "y"));
  folder.Write("orders.log.node2.10", AbortedRecord("TwoTen"));
  folder.Write("orders.log.node2.2", AbortedRecord("TwoTwo"));
  // None of these is a side file.
  for (const char* name : {"orders.log.node2.bak", "orders.log.1", "orders.log.node2.1.bak", "orders.log.node.1",
                           "orders.log.node2.", "orders.log.node2.x1", "orders.log.node3-1"}) {
    folder.Write(name, AbortedRecord("Copy"));
  }
  folder.Write("other.log.node3", AbortedRecord("Other"));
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
  // A heading that is missing gives npos, the largest size_t, which would satisfy EXPECT_LT on its
  // right-hand side. Once at_ten is known to be found, the strict chain below proves the others
  // were found too.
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
  // The row ends in four empty fields, prompt_1 to answer_2, so a record without prompts still has
  // as many columns as the header.
  EXPECT_NE(csv.find(",Ten,,aborted,,,,orders.log.node10,,,,\r\n"), std::string::npos) << csv;
  const std::string json = run({log, "--json"}, status);
  EXPECT_NE(json.find("{\"line\": 1, \"file\": \"orders.log.node2\", \"date\""), std::string::npos) << json;
  // A side file the door would never have written is named and left out.
  ASSERT_EQ(symlink(log.c_str(), folder.File("orders.log.node5").c_str()), 0);
  const std::string linked = run({log}, status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(linked.find("orders.log.node5: a link, not a side file the door wrote\n"), std::string::npos) << linked;
  // node10 comes after node5 in node order, so its record shows that reading went on past the
  // refused link despite the status of 2.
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
  // The count stays at 5; reading the log's single record again through node6 would make it 6.
  EXPECT_NE(hard.find("5 records: "), std::string::npos) << hard;
}

}  // namespace
}  // namespace vendaric
