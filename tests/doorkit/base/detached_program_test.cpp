// A program started detached: it gets its input, its path as its only
// argument and the entries added to the environment, none of the starter's
// descriptors, a session of its own; its end (an exit, a signal, the time
// limit) and the first line of its standard error reach the activity log; a
// program that cannot be started is told at once.
#include "doorkit/base/detached_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/notify_programs.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Standard error of the test itself, caught into a file while `action` runs.
template <typename Action>
std::string StandardErrorOf(const TempFolder& folder, Action&& action) {
  const std::string path = folder.File("stderr.txt");
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // The duplicate keeps the real standard error reachable while descriptor 2 points at the file.
  // Without it the rest of the test run would go on writing into stderr.txt.
  const int saved = dup(2);
  // The redirection is made on the descriptor, not on a C++ stream, so whatever writes to
  // descriptor 2 during the action is caught.
  dup2(file, 2);
  action();
  dup2(saved, 2);
  close(saved);
  close(file);
  return ReadFileBytes(path);
}

// A request with the fields that shape the log line: node 7 and "notification" come back as "node
// 7 notification: " before the path. Input, environment and time limit keep their defaults until a
// test sets them.
DetachedProgram ProgramIn(const TempFolder& folder, const std::string& path) {
  DetachedProgram p;
  p.path = path;
  p.activity_log = folder.File("activity.log");
  p.node = 7;
  p.what = "notification";
  return p;
}

bool LogHolds(const TempFolder& folder, const std::string& text) {
  return folder.Read("activity.log").find(text) != std::string::npos;
}

TEST(DetachedProgram, GetsItsInputItsPathAloneTheEntriesAndNoneOfTheStartersDescriptors) {
  TempFolder folder;
  // The recorder leaves what it saw in files of the temporary folder, told apart by their endings:
  // .json for the input, .args, .env, .fd and .self.
  const std::string recorder = WriteRecorder(folder, "recorder.sh", folder.Path());
  // A descriptor the starter holds without close-on-exec, as a caller's socket is held.
  const int held = open(folder.Write("held-by-the-door", "").c_str(), O_RDONLY);
  // Fatal, because with no descriptor held the later search for "held-by-the-door" would find
  // nothing and pass without having tested anything.
  ASSERT_GE(held, 0);
  // A value already in the starter's environment under the same name as an added entry: the entry
  // must replace it, not stand beside it.
  setenv("VENDARIC_NODE", "stale", 1);
  DetachedProgram p = ProgramIn(folder, recorder);
  // A Linux pipe holds 65536 bytes by default, so these 200001 bytes arrive whole only if someone
  // keeps writing while the recorder reads.
  p.input = std::string(200000, 'x') + "\n";  // more than a pipe holds at once
  p.environment = {"VENDARIC_NODE=7", "VENDARIC_RECORD=saved"};
  // An empty string means the program was started; otherwise the result is the reason, as the
  // CannotBeStarted cases show.
  EXPECT_EQ(StartDetached(p), "");
  close(held);
  unsetenv("VENDARIC_NODE");
  // StartDetached returns before the program is done, so the recorder's files are read only after
  // its end stands in the log.
  ASSERT_TRUE(WaitFor([&] { return LogHolds(folder, "exited"); }, milliseconds(20000)))
      << folder.Read("activity.log");
  const std::vector<std::string> inputs = FilesEndingIn(folder.Path(), ".json");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0], p.input);
  EXPECT_EQ(FilesEndingIn(folder.Path(), ".args"), std::vector<std::string>{"0\n"});
  const std::string env = FilesEndingIn(folder.Path(), ".env").at(0);
  // The line end is part of the searched text, so that a value such as 70 would not pass for 7.
  EXPECT_NE(env.find("VENDARIC_NODE=7\n"), std::string::npos) << env;
  EXPECT_EQ(env.find("VENDARIC_NODE=stale"), std::string::npos) << env;
  EXPECT_NE(env.find("VENDARIC_RECORD=saved\n"), std::string::npos) << env;
  EXPECT_NE(env.find("PATH="), std::string::npos) << "the door's own environment stays";
  const std::string fds = FilesEndingIn(folder.Path(), ".fd").at(0);
  EXPECT_EQ(fds.find("held-by-the-door"), std::string::npos) << fds;
  EXPECT_NE(fds.find("0 -> pipe:"), std::string::npos) << fds;
  EXPECT_NE(fds.find("1 -> /dev/null"), std::string::npos) << fds;
  EXPECT_NE(fds.find("2 -> pipe:"), std::string::npos) << fds;
  // Standard input, output and error only: not the supervisor's answer to the starter either.
  const std::string self = FilesEndingIn(folder.Path(), ".self").at(0);
  EXPECT_EQ(InheritedDescriptors(self), (std::vector<int>{0, 1, 2})) << self;
  // The first 20 characters of the log are skipped unchecked. The rest must match to its end, so a
  // second log line would fail the test too.
  EXPECT_EQ(folder.Read("activity.log").substr(20),
            "node 7 notification: " + recorder + " exited with status 0\n");
}

TEST(DetachedProgram, RunsInASessionOfItsOwnAndTheStarterDoesNotWaitForIt) {
  TempFolder folder;
  // Since exec keeps the shell's process number, the number in "pid" later names the sleep itself.
  // "sid" is written last, so once it has contents "pid" is complete.
  const std::string sleeper = WriteScript(folder, "sleeper.sh",
                                          "echo $$ > '" + folder.File("pid") +
                                              "'\n"
                                              "ps -o sid= -p $$ > '" +
                                              folder.File("sid") +
                                              "'\n"
                                              "exec sleep 600\n");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(StartDetached(ProgramIn(folder, sleeper)), "");
  // Five seconds against a sleep of 600: a starter that waited for the program would miss this by
  // far.
  EXPECT_LT(std::chrono::steady_clock::now() - started, seconds(5));
  ASSERT_TRUE(WaitFor([&] { return !folder.Read("sid").empty(); }, milliseconds(10000)));
  const pid_t pid = std::atoi(folder.Read("pid").c_str());
  ASSERT_TRUE(ProcessExists(pid));
  EXPECT_NE(std::atoi(folder.Read("sid").c_str()), getsid(0));
  // Not the starter's child: nothing of the test has it to wait for.
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
  // The -1 alone could come from another failure; ECHILD says that this process has no such child.
  // Nothing may run in between that could change errno.
  EXPECT_EQ(errno, ECHILD);
  // Ends the sleep, which would otherwise run on for ten minutes, and shows that the end is still
  // reported long after StartDetached has returned.
  kill(pid, SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return LogHolds(folder, "ended by signal 9"); }, milliseconds(10000)))
      << folder.Read("activity.log");
}

struct EndCase {
  const char* what;
  const char* body;
  const char* logged;  ///< what the activity log says after the program's path
};

class ProgramEnds : public testing::TestWithParam<EndCase> {};

TEST_P(ProgramEnds, TheActivityLogSaysHowAndTheFirstLineOfStandardError) {
  const EndCase& c = GetParam();
  TempFolder folder;
  const std::string program = WriteScript(folder, "program.sh", c.body);
  DetachedProgram p = ProgramIn(folder, program);
  // The limit holds for the quick scripts as well, which must end within the second to be logged
  // with their own status.
  p.time_limit = seconds(1);
  // None of the scripts reads its input, so the end must be reported although these bytes stay
  // unread.
  p.input = "{}\n";
  ASSERT_EQ(StartDetached(p), "");
  // Waits for a line end, not for some word, so that the log line is complete when compared. The
  // 30 seconds cover the limit and the extra wait before SIGKILL for the script that ignores
  // SIGTERM.
  ASSERT_TRUE(WaitFor([&] { return LogHolds(folder, "\n"); }, milliseconds(30000)))
      << "no end reported";
  EXPECT_EQ(folder.Read("activity.log").substr(20),
            std::string("node 7 notification: ") + program + " " + c.logged + "\n");
}

// Standard error is cut at its first line, so "more" is not logged. In "a\033[2Jb\r\n" the ESC
// becomes "?" and the CR goes with the line end, which gives "a?[2Jb". Past the limit signal 15
// comes first, and signal 9 ends the script that traps it.
const EndCase kEnds[] = {
    {"a failure with words", "echo 'mail: cannot reach the server' >&2\necho more >&2\nexit 3\n",
     "exited with status 3, standard error \"mail: cannot reach the server\""},
    {"words without a line end", "printf 'half a line' >&2\n",
     "exited with status 0, standard error \"half a line\""},
    {"a control byte in the words", "printf 'a\\033[2Jb\\r\\n' >&2\n",
     "exited with status 0, standard error \"a?[2Jb\""},
    {"input it never reads", "exit 0\n", "exited with status 0"},
    {"a signal", "kill -9 $$\n", "ended by signal 9"},
    {"past the time limit", "exec sleep 600\n",
     "ran past its time limit of 1 s, ended by signal 15"},
    {"past the time limit, deaf to SIGTERM", "trap '' TERM\nwhile :; do sleep 1; done\n",
     "ran past its time limit of 1 s, ended by signal 9"},
};

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEnds, testing::ValuesIn(kEnds),
                         [](const testing::TestParamInfo<EndCase>& info) {
                           // GoogleTest takes only letters, digits and underscores in a test's
                           // name and wants no two alike, while the descriptions hold blanks and
                           // commas.
                           return CaseName(info.index, info.param.what);
                         });

TEST(DetachedProgram, TheWholeProcessGroupEndsAtTheTimeLimit) {
  TempFolder folder;
  // A program whose own child would outlive it if only the program were ended.
  const std::string program = WriteScript(
      folder, "program.sh", "sleep 600 &\necho $! > '" + folder.File("child") + "'\nwait\n");
  DetachedProgram p = ProgramIn(folder, program);
  p.time_limit = seconds(1);
  ASSERT_EQ(StartDetached(p), "");
  ASSERT_TRUE(WaitFor([&] { return LogHolds(folder, "time limit"); }, milliseconds(30000)));
  const pid_t child = std::atoi(folder.Read("child").c_str());
  // Polled rather than checked once, because the child may still be on its way out when the log
  // line appears.
  EXPECT_TRUE(WaitFor([&] { return !ProcessExists(child); }, milliseconds(10000)));
  // Reached with a living child only when the expectation above has failed; it keeps the sleep
  // from outliving the test.
  if (ProcessExists(child)) kill(child, SIGKILL);
}

struct StartCase {
  const char* what;
  const char* file;  ///< made in the folder: "" none, "dir/" a folder
  const char* body;  ///< the file's contents
  mode_t mode;
  const char* why;
};

class CannotBeStarted : public testing::TestWithParam<StartCase> {};

// The same reason must appear in three places: the returned string, one line on standard error,
// and the activity log. The log is read without waiting, so it must be written before
// StartDetached returns.
TEST_P(CannotBeStarted, OneLineOnStandardErrorAndInTheActivityLog) {
  const StartCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.File("notify.sh");
  if (std::string(c.file) == "dir/") {
    mkdir(path.c_str(), 0755);
  } else if (*c.file != '\0') {
    folder.Write("notify.sh", c.body);
    // chmod is not subject to the umask, so the file gets exactly the mode of the case.
    chmod(path.c_str(), c.mode);
  }
  std::string why;
  const std::string said =
      StandardErrorOf(folder, [&] { why = StartDetached(ProgramIn(folder, path)); });
  EXPECT_EQ(why, c.why);
  EXPECT_EQ(said, "vendaric: notification " + path + " cannot be started: " + c.why + "\n");
  EXPECT_EQ(folder.Read("activity.log").substr(20),
            "node 7 notification: " + path + " cannot be started: " + c.why + "\n");
}

// The system gives the same "No such file or directory" for a missing program and for a missing
// interpreter, so the reason must go on to name the interpreter. With CR LF line ends the CR
// becomes part of that name: "/bin/sh\r".
const StartCase kCannotStart[] = {
    {"missing", "", "", 0, "No such file or directory"},
    {"not executable", "notify.sh", "#!/bin/sh\n", 0644, "Permission denied"},
    {"a folder", "dir/", "", 0, "not a plain file"},
    {"its interpreter missing", "notify.sh", "#!/nowhere/sh\n", 0755,
     "No such file or directory: its interpreter \"/nowhere/sh\", named on its first line, cannot be started: No "
     "such file or directory"},
    {"saved with CR LF line ends", "notify.sh", "#!/bin/sh\r\nexit 0\r\n", 0755,
     "No such file or directory: its first line \"#!/bin/sh\" ends in a CR (it was saved with CR LF line ends), so "
     "the system looks for an interpreter named \"/bin/sh\\r\", which is not there; save it with LF line ends"},
    {"no program at all", "notify.sh",
     "\x7f"
     "ELF garbage",
     0755, "Exec format error"},
};

INSTANTIATE_TEST_SUITE_P(Programs, CannotBeStarted, testing::ValuesIn(kCannotStart),
                         [](const testing::TestParamInfo<StartCase>& info) {
                           return CaseName(info.index, info.param.what);
                         });

}  // namespace
}  // namespace vendaric
