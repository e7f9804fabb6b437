// `vendaric orders --new` through the built binary: each record printed by
// exactly one run, across new orders, side files, a rotation and a sealing
// rewrite of the card lines; nothing at all when nothing is new; the mark kept as it was
// when the output fails, and never trusted or written through a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ordering/record_layout.h"
#include "support/board_harness.h"
#include "support/orders_runs.h"
#include "support/sweep_door.h"
#include "support/temp_folder.h"

extern char** environ;

namespace vendaric {
namespace {

constexpr char kCard[] = "4111 1111 1111 1111";

// A saved record of the caller, as the door appends it, on the given day.
std::string Saved(const std::string& caller, int month = 12, int day = 24) {
  OrderLines lines = OrderRecordHeader({2026, month, day, 10, 15, 0}, caller, "555-0100");
  const std::string card = std::string(kCard) + "!!! - OK";
  for (const std::string& l : SavedRecordEnd({{"Ship to?", "12 Main Street"}, {kExampleCardPrompt, card}})) {
    lines.push_back(l);
  }
  return OrderLogBytes(lines);
}

void Append(const TempFolder& folder, const std::string& name, const std::string& bytes) {
  const std::string path = folder.File(name);
  WriteFileBytes(path, ReadFileBytes(path) + bytes);
  chmod(path.c_str(), 0600);
}

// The callers (of `names`) whose records the output holds, in the order
// printed, each as often as it appears.
std::string Callers(const std::string& out, const std::vector<std::string>& names) {
  std::vector<std::pair<std::size_t, std::string>> found;
  for (const std::string& name : names) {
    // Text, CSV and JSON put the caller between these.
    for (const std::string& field : {", " + name + ",", "," + name + ",", "\"" + name + "\""}) {
      for (std::size_t at = out.find(field); at != std::string::npos; at = out.find(field, at + 1)) {
        found.emplace_back(at, name);
      }
    }
  }
  std::sort(found.begin(), found.end());
  std::string callers;
  for (const auto& [at, name] : found) callers += (callers.empty() ? "" : " ") + name;
  return callers;
}

// A plain file under the name itself (no link), mode 0600.
bool PrivateFile(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0600;
}

ino_t Inode(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

const std::vector<std::string> kCallers = {"Ada", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "Ada Lovelace"};

ToolRun New(const TempFolder& folder, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"orders", "orders.log"};
  args.insert(args.end(), more.begin(), more.end());
  if (std::find_if(more.begin(), more.end(), [](const std::string& a) { return a.starts_with("--new"); }) ==
      more.end()) {
    args.push_back("--new");
  }
  return RunTool(folder.Path(), args);
}

// A run prints just the records of these callers (nothing at all for "")
// and ends with 0; the run right after it prints nothing. The first run.
ToolRun PrintsOnce(const TempFolder& folder, const std::string& callers, const std::vector<std::string>& more = {}) {
  const ToolRun run = New(folder, more);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Callers(run.out, kCallers), callers) << run.out;
  if (callers.empty()) {
    EXPECT_EQ(run.out, "");
  }
  const ToolRun again = New(folder, more);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");
  return run;
}

class NewOrders : public testing::TestWithParam<const char*> {
 protected:
  std::vector<std::string> Form() const {
    if (*GetParam() == '\0') return {};
    return {GetParam()};
  }
};

TEST_P(NewOrders, EachRecordOfTheLogAndItsSideFilesIsPrintedByOneRun) {
  TempFolder folder;
  Append(folder, "orders.log", Saved("Ada") + Saved("Bob"));
  Append(folder, "orders.log.node2", Saved("Cy"));

  const ToolRun run = New(folder, Form());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Callers(run.out, kCallers), "Ada Bob Cy");
  EXPECT_EQ(run.out.find(kCard), std::string::npos) << "card numbers are masked as in every form";
  EXPECT_TRUE(PrivateFile(folder.File("orders.log.mark")));

  // Nothing new: nothing at all, not even a header, a list or a summary,
  // and the mark left as it stands (the same file, not a copy renamed over it).
  const std::string kept = WhatStands(folder.File("orders.log.mark"));
  const ino_t inode = Inode(folder.File("orders.log.mark"));
  const ToolRun again = New(folder, Form());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(Inode(folder.File("orders.log.mark")), inode);
  EXPECT_EQ(WhatStands(folder.File("orders.log.mark")), kept);

  Append(folder, "orders.log", Saved("Dee"));
  Append(folder, "orders.log.node2", Saved("Eve"));
  Append(folder, "orders.log.node3.1", Saved("Fay"));
  PrintsOnce(folder, "Dee Eve Fay", Form());

  // A side file the sysop deleted is gone with its orders; a new one under
  // its name is read from its start.
  ASSERT_EQ(unlink(folder.File("orders.log.node2").c_str()), 0);
  Append(folder, "orders.log.node2", Saved("Gus"));
  PrintsOnce(folder, "Gus", Form());
}

INSTANTIATE_TEST_SUITE_P(Forms, NewOrders, testing::Values("", "--csv", "--json"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return *info.param == '\0' ? std::string("text") : std::string(info.param + 2);
                         });

TEST(NewOrders, RealCallsArePrintedOnceEach) {
  TempFolder folder;
  SweepShop(folder);
  OrderThroughTheDoor(folder);
  ToolRun run = PrintsOnce(folder, "Ada Lovelace");
  EXPECT_EQ(run.out.rfind("Record at line 1: ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("************1111  (card check passed)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n1 record: 1 saved,"), std::string::npos) << run.out;

  OrderThroughTheDoor(folder);
  run = PrintsOnce(folder, "Ada Lovelace");
  EXPECT_EQ(run.out.find("Record at line 1: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n1 record: 1 saved,"), std::string::npos) << run.out;
}

TEST(NewOrders, ARotationNeitherRepeatsNorSkipsARecord) {
  TempFolder folder;
  Append(folder, "orders.log", Saved("Ada") + Saved("Bob"));
  PrintsOnce(folder, "Ada Bob");

  // One more order, then logrotate renames the log and makes a new one.
  Append(folder, "orders.log", Saved("Cy"));
  ASSERT_EQ(rename(folder.File("orders.log").c_str(), folder.File("orders.log.1").c_str()), 0);
  Append(folder, "orders.log", Saved("Dee"));
  const ToolRun run = PrintsOnce(folder, "Cy Dee");
  EXPECT_NE(run.out.find("Record at line 19 of orders.log.1: "), std::string::npos) << run.out;

  // Rotated again with nothing new: the empty new log keeps the place in the
  // renamed one, and its first order is new.
  ASSERT_EQ(rename(folder.File("orders.log").c_str(), folder.File("orders.log.1").c_str()), 0);
  Append(folder, "orders.log", "");
  PrintsOnce(folder, "");
  Append(folder, "orders.log", Saved("Eve"));
  PrintsOnce(folder, "Eve");

  // Rotated without a new log (the door makes one at the next order).
  Append(folder, "orders.log", Saved("Fay"));
  ASSERT_EQ(rename(folder.File("orders.log").c_str(), folder.File("orders.log.1").c_str()), 0);
  PrintsOnce(folder, "Fay");
  Append(folder, "orders.log", Saved("Gus"));
  PrintsOnce(folder, "Gus");
}

// A first run that finds the log empty reads nothing of it, and no earlier
// rotated log (history from before --new was used). Orders that then come and
// are rotated away before the next run are still new.
TEST(NewOrders, OrdersRotatedAwayAfterARunOnAnEmptyLogAreNew) {
  TempFolder folder;
  Append(folder, "orders.log.1", Saved("Ada"));
  Append(folder, "orders.log", "");
  PrintsOnce(folder, "");

  Append(folder, "orders.log", Saved("Bob"));
  ASSERT_EQ(rename(folder.File("orders.log.1").c_str(), folder.File("orders.log.2").c_str()), 0);
  ASSERT_EQ(rename(folder.File("orders.log").c_str(), folder.File("orders.log.1").c_str()), 0);
  Append(folder, "orders.log", Saved("Cy"));
  PrintsOnce(folder, "Bob Cy");
}

// `vendaric seal` rewrites the log (through another file renamed over it)
// with every card line sealed: nothing is printed again, and a sealed new
// record is opened with --key as in every other form.
TEST(NewOrders, ASealedLogPrintsNothingAgainAndTheKeyOpensItsNewCards) {
  TempFolder folder;
  ASSERT_EQ(RunTool(folder.Path(), {"keygen", "shop.key"}).status, 0);
  Append(folder, "orders.log", Saved("Ada") + Saved("Bob"));
  PrintsOnce(folder, "Ada Bob");
  const ino_t before = Inode(folder.File("orders.log"));
  ToolRun seal = RunTool(folder.Path(), {"seal", "--key", "shop.key.pub", "orders.log"});
  ASSERT_EQ(seal.status, 0) << seal.out << seal.err;
  ASSERT_NE(Inode(folder.File("orders.log")), before) << "sealed through a new file";
  ASSERT_EQ(ReadFileBytes(folder.File("orders.log")).find(kCard), std::string::npos);
  PrintsOnce(folder, "");

  Append(folder, "orders.log", Saved("Cy"));
  seal = RunTool(folder.Path(), {"seal", "--key", "shop.key.pub", "orders.log"});
  ASSERT_EQ(seal.status, 0) << seal.out << seal.err;
  const ToolRun run = PrintsOnce(folder, "Cy", {"--full", "--key", "shop.key"});
  EXPECT_NE(run.out.find(std::string(kCard) + "  (card check passed)"), std::string::npos) << run.out;
}

// The tool with its standard output on `out_fd`; its exit status, or -1.
int RunWithOutput(const TempFolder& folder, const std::vector<std::string>& args, int out_fd, std::string& err) {
  const std::string err_path = folder.File("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> all = {DoorBinary()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // In the log's folder, as a sysop types it.
  posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) return -1;
  err = ReadFileBytes(err_path);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class NewOrdersOutputFails : public testing::TestWithParam<const char*> {};

TEST_P(NewOrdersOutputFails, TheNextRunPrintsTheSameRecordsAgain) {
  TempFolder folder;
  Append(folder, "orders.log", Saved("Ada"));
  EXPECT_EQ(Callers(New(folder).out, kCallers), "Ada");
  const std::string mark = ReadFileBytes(folder.File("orders.log.mark"));
  Append(folder, "orders.log", Saved("Bob") + Saved("Cy"));

  int out_fd = -1;
  if (std::string(GetParam()) == "full disk") {
    out_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  } else {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);  // nobody reads: a closed pipe
    out_fd = ends[1];
  }
  ASSERT_GE(out_fd, 0);
  std::string err;
  const int status = RunWithOutput(folder, {"orders", "orders.log", "--new"}, out_fd, err);
  close(out_fd);
  EXPECT_EQ(status, 2) << err;
  EXPECT_NE(err.find("the records could not be written whole; orders.log.mark is left as it was"), std::string::npos)
      << err;
  EXPECT_EQ(ReadFileBytes(folder.File("orders.log.mark")), mark);

  const ToolRun again = New(folder);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Callers(again.out, kCallers), "Bob Cy");
}

INSTANTIATE_TEST_SUITE_P(Outputs, NewOrdersOutputFails, testing::Values("full disk", "closed pipe"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return CaseName(info.index, info.param);
                         });

TEST(NewOrders, EachNamedMarkIsAReaderOfItsOwn) {
  TempFolder folder;
  Append(folder, "orders.log", Saved("Ada"));
  PrintsOnce(folder, "Ada");
  PrintsOnce(folder, "Ada", {"--new=daily"});
  Append(folder, "orders.log", Saved("Bob"));
  PrintsOnce(folder, "Bob");
  PrintsOnce(folder, "Bob", {"--new=daily"});
  EXPECT_TRUE(PrivateFile(folder.File("orders.log.mark.daily")));
}

TEST(NewOrders, SinceLeavesOutEarlierDaysAndTheRunGoesPastThem) {
  TempFolder folder;
  Append(folder, "orders.log", Saved("Ada", 11, 30) + Saved("Bob", 12, 24));
  PrintsOnce(folder, "Bob", {"--since", "2026-12-01"});
  PrintsOnce(folder, "");
}

TEST(NewOrders, ALogThatHoldsNoPlaceOfTheMarkIsSaidAndNothingIsGuessed) {
  TempFolder folder;
  Append(folder, "orders.log", Saved("Ada") + Saved("Bob"));
  New(folder);
  const std::string mark = ReadFileBytes(folder.File("orders.log.mark"));
  // Another log under the name, and no renamed one holding the place.
  ASSERT_EQ(unlink(folder.File("orders.log").c_str()), 0);
  Append(folder, "orders.log", Saved("Cy"));
  ToolRun run = New(folder);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("so which records are new cannot be told; nothing is printed. To start again, remove "
                         "orders.log.mark"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFileBytes(folder.File("orders.log.mark")), mark);
  ASSERT_EQ(unlink(folder.File("orders.log.mark").c_str()), 0);
  EXPECT_EQ(Callers(New(folder).out, kCallers), "Cy");
}

// A second run while one is reading waits for it, and then finds the records
// printed: a sysop's run by hand beside the cron job's prints nothing twice.
TEST(NewOrders, ARunWaitsForTheRunBeforeIt) {
  TempFolder folder;
  Append(folder, "orders.log", Saved("Ada"));
  // The lock a run holds, held here as a run in progress holds it.
  const int held = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pipes;
  launch.cwd = folder.Path();
  launch.args = {"orders", "orders.log", "--new"};
  BoardSession waiting(launch);
  EXPECT_FALSE(waiting.ReadUntil([&] { return !waiting.Output().empty(); }, std::chrono::milliseconds(500)))
      << waiting.Output();
  EXPECT_EQ(WhatStands(folder.File("orders.log.mark")), "(nothing)");
  close(held);
  EXPECT_EQ(waiting.WaitExit(std::chrono::milliseconds(20000)), 0) << waiting.Stderr();
  EXPECT_EQ(Callers(waiting.Output(), kCallers), "Ada");
  EXPECT_EQ(New(folder).out, "");
}

struct PlantedMark {
  const char* what;
  const char* says;
  void (*plant)(const TempFolder& folder);
};
void PrintTo(const PlantedMark& p, std::ostream* os) { *os << p.what; }

class NewOrdersPlantedMark : public testing::TestWithParam<PlantedMark> {};

TEST_P(NewOrdersPlantedMark, IsLeftAsItIsAndNothingIsPrinted) {
  TempFolder folder;
  Append(folder, "orders.log", Saved("Ada"));
  GetParam().plant(folder);
  const std::string mark = folder.File("orders.log.mark");
  const std::string before = WhatStands(mark), target = ReadFileBytes(folder.File("elsewhere"));
  const ToolRun run = New(folder);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, std::string("vendaric orders: orders.log.mark: ") + GetParam().says +
                         "; it is left as it is and nothing is printed\n");
  EXPECT_EQ(WhatStands(mark), before);
  EXPECT_EQ(ReadFileBytes(folder.File("elsewhere")), target);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NewOrdersPlantedMark,
    testing::Values(
        PlantedMark{"a link to another file", "a link, not a mark this tool wrote",
                    [](const TempFolder& f) {
                      f.Write("elsewhere", "keep me\n");
                      symlink("elsewhere", f.File("orders.log.mark").c_str());
                    }},
        PlantedMark{"a dangling link", "a link, not a mark this tool wrote",
                    [](const TempFolder& f) { symlink("elsewhere", f.File("orders.log.mark").c_str()); }},
        PlantedMark{"a mark others can write", "its mode is 0666, not 0600",
                    [](const TempFolder& f) {
                      f.Write("orders.log.mark", "# vendaric orders --new: the last record read of each file\n");
                      chmod(f.File("orders.log.mark").c_str(), 0666);
                    }},
        PlantedMark{"a folder", "not a plain file",
                    [](const TempFolder& f) { mkdir(f.File("orders.log.mark").c_str(), 0700); }},
        PlantedMark{"a file of something else",
                    "not a mark this tool wrote (its first line is not \"# vendaric orders --new: the last record "
                    "read of each file\")",
                    [](const TempFolder& f) {
                      f.Write("orders.log.mark", "12\n");
                      chmod(f.File("orders.log.mark").c_str(), 0600);
                    }}),
    [](const testing::TestParamInfo<PlantedMark>& info) { return CaseName(info.index, info.param.what); });

}  // namespace
}  // namespace vendaric
