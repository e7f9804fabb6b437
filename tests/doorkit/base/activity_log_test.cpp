// The activity log's lines and its file: one line per event whatever the
// event holds, a file only its owner reads, lines appended after what is there.
#include "doorkit/base/activity_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace vendaric {
namespace {

TEST(ActivityLine, DateTimeNodeAndTheEventOnOneLine) {
  const LocalDateTime when{2026, 3, 7, 9, 5, 2};
  EXPECT_EQ(ActivityLine(when, 3, "hang-up: the caller's line closed"),
            "2026-03-07 09:05:02 node 3 hang-up: the caller's line closed\n");
  // A name from a drop file cannot break the line or forge another.
  EXPECT_EQ(ActivityLine(when, 12, "started: caller \"A\r\n2026-01-01 00:00:00 node 1 x\x1b[2J\""),
            "2026-03-07 09:05:02 node 12 started: caller \"A??2026-01-01 00:00:00 node 1 x?[2J\"\n");
}

// The log is UTF-8 with no control character, C0 or C1: a name in code page
// 437 shows its letters, one in UTF-8 stays as it is, and neither a raw CSI
// (0x9B) nor its UTF-8 form (C2 9B) reaches the sysop's terminal.
TEST(ActivityLine, TextsBecomePrintableUtf8WithoutC0OrC1Controls) {
  const LocalDateTime when{2026, 3, 7, 9, 5, 2};
  const std::pair<std::string, std::string> cases[] = {
      {"M\x81ller", "M\xC3\xBCller"},             // CP437 u-umlaut
      {"M\xC3\xBCller", "M\xC3\xBCller"},         // UTF-8 u-umlaut, kept
      {"a\x9B" "2Jb", "a\xC2\xA2" "2Jb"},          // CP437 0x9B is the cent sign
      {"a\xC2\x9B" "2Jb", "a?2Jb"},                 // U+009B, a C1 control
      {"a\xC2\x85" "b\x7F" "c", "a?b?c"},          // NEL and DEL
      {"\xE2\x82\xAC\xC2", "\xE2\x82\xAC\xE2\x94\xAC"},  // a cut sequence: its byte in CP437
  };
  for (const auto& [event, logged] : cases) {
    EXPECT_EQ(ActivityLine(when, 1, event), "2026-03-07 09:05:02 node 1 " + logged + "\n") << event;
  }
}

TEST(ActivityLine, OutsideTextsAreQuotedWithoutTheirQuotesAndControls) {
  EXPECT_EQ(Quoted("Ada Lovelace"), "\"Ada Lovelace\"");
  EXPECT_EQ(Quoted("a \"b\"\tc\x7F"), "\"a ?b??c?\"");
  EXPECT_EQ(Quoted(""), "\"\"");
}

TEST(ActivityLogFile, CreatedForItsOwnerOnlyAndAppendedTo) {
  TempFolder folder;
  folder.Write("kept.log", "an earlier line\n");
  ManualClock clock;
  for (const char* name : {"new.log", "kept.log"}) {
    std::string error;
    auto log = ActivityLog::Open(folder.File(name), clock, error);
    ASSERT_TRUE(log) << error;
    log->SetNode(2);
    log->Record("first");
    clock.Advance(Millis(61'000));
    log->Record("second");
  }
  EXPECT_EQ(folder.Read("new.log"),
            "2026-12-22 09:30:00 node 2 first\n2026-12-22 09:31:01 node 2 second\n");
  EXPECT_EQ(folder.Read("kept.log"),
            "an earlier line\n2026-12-22 09:31:01 node 2 first\n2026-12-22 09:32:02 node 2 second\n");
  struct stat st {};
  ASSERT_EQ(stat(folder.File("new.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ActivityLogFile, OnlyAPlainFileInAFolderThatIsThereServes) {
  TempFolder folder;
  ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0600), 0);
  ManualClock clock;
  folder.Write("other.txt", "the sysop's notes\n");
  ASSERT_EQ(symlink(folder.File("other.txt").c_str(), folder.File("link.log").c_str()), 0);
  ASSERT_EQ(symlink(folder.File("missing.txt").c_str(), folder.File("dangling.log").c_str()), 0);
  ASSERT_EQ(symlink(folder.File("loop.log").c_str(), folder.File("loop.log").c_str()), 0);
  const std::pair<std::string, std::string> cases[] = {
      {folder.Path(), "Is a directory"},
      {folder.File("fifo"), "not a plain file"},
      {"/dev/full", "not a plain file"},
      {folder.File("no/such/folder/door.log"), "No such file or directory"},
      {folder.File("link.log"), "a link, which the door never follows"},
      {folder.File("dangling.log"), "a link, which the door never follows"},
      {folder.File("loop.log"), "a link, which the door never follows"},
  };
  for (const auto& [path, says] : cases) {
    std::string error;
    EXPECT_FALSE(ActivityLog::Open(path, clock, error)) << path;
    EXPECT_EQ(error, says) << path;
  }
  // Nothing was written through a link, nor created at a dangling one's end.
  EXPECT_EQ(folder.Read("other.txt"), "the sysop's notes\n");
  struct stat st {};
  EXPECT_NE(lstat(folder.File("missing.txt").c_str(), &st), 0);
}

// Nodes append at once, each through its own descriptor: every line arrives
// whole, none lost, none glued to another.
TEST(ActivityLogFile, NodesAppendingAtOnceLeaveWholeLines) {
  TempFolder folder;
  constexpr int kNodes = 4, kLines = 400;
  const std::string event(200, 'e');
  std::vector<std::thread> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    nodes.emplace_back([&, node] {
      ManualClock clock;
      std::string error;
      auto log = ActivityLog::Open(folder.File("shared.log"), clock, error);
      ASSERT_TRUE(log) << error;
      log->SetNode(node);
      for (int k = 0; k < kLines; ++k) log->Record(event);
    });
  }
  for (auto& t : nodes) t.join();
  const std::string text = folder.Read("shared.log");
  const std::string tail = " " + event + "\n";
  int counts[kNodes + 1] = {};
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(at, end + 1 - at);
    ASSERT_EQ(line.rfind("2026-12-22 09:30:00 node ", 0), 0u) << line;
    const int node = line[25] - '0';
    ASSERT_EQ(line.substr(26), tail) << line;
    ++counts[node];
    at = end + 1;
  }
  for (int node = 1; node <= kNodes; ++node) EXPECT_EQ(counts[node], kLines) << "node " << node;
}

// A full disk (here a file-size limit) cuts a line; the next line does not
// continue it but starts on a line of its own.
TEST(ActivityLogFile, ALineAfterACutOneStartsOnItsOwnLine) {
  TempFolder folder;
  const std::string path = folder.File("full.log");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    small.rlim_cur = 40;
    setrlimit(RLIMIT_FSIZE, &small);
    ManualClock clock;
    std::string error;
    auto log = ActivityLog::Open(path, clock, error);
    if (!log) _exit(1);
    log->Record("first");                    // 33 bytes: whole
    log->Record("second, too long to fit");  // cut at byte 40
    setrlimit(RLIMIT_FSIZE, &limit);
    log->Record("third");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(folder.Read("full.log"),
            "2026-12-22 09:30:00 node 0 first\n2026-12\n2026-12-22 09:30:00 node 0 third\n");
}

// A line another node left cut is closed by the next node's first line.
TEST(ActivityLogFile, ALineCutByAnotherNodeIsClosedFirst) {
  TempFolder folder;
  folder.Write("shared.log", "2026-12-22 09:29:00 node 1 first\n2026-12");
  ManualClock clock;
  std::string error;
  auto log = ActivityLog::Open(folder.File("shared.log"), clock, error);
  ASSERT_TRUE(log) << error;
  log->SetNode(2);
  log->Record("next");
  EXPECT_EQ(folder.Read("shared.log"),
            "2026-12-22 09:29:00 node 1 first\n2026-12\n2026-12-22 09:30:00 node 2 next\n");
}

TEST(ActivityLogFile, ALineWaitsForTheLockAnotherNodeHolds) {
  TempFolder folder;
  ManualClock clock;
  std::string error;
  auto log = ActivityLog::Open(folder.File("held.log"), clock, error);
  ASSERT_TRUE(log) << error;
  const int held = ::open(folder.File("held.log").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  std::thread node([&] { log->Record("after the lock"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(folder.Read("held.log"), "");
  ::close(held);
  node.join();
  EXPECT_EQ(folder.Read("held.log"), "2026-12-22 09:30:00 node 0 after the lock\n");
}

}  // namespace
}  // namespace vendaric
