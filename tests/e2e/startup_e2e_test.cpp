// The built door started as a board starts it, in a pseudo-terminal: the
// opening screen and the main menu as the caller's terminal shows them, a
// configuration that ends early, a missing one, and the caller hanging up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/caller_view.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

bool ShowsOpeningScreen(const VtermScreen& term) {
  return ShowsAt(term, 2, 35, "Vendaric 1.1") &&
         ShowsAt(term, 10, 21, "Spitfire 3.x, Wildcat! 2.x, Wildcat! 3.x") &&
         ShowsAt(term, 12, 1, "Press any key to continue...");
}

// The main menu, down to the last pieces of its paint (the bottom corner and the minutes).
bool ShowsMainMenu(const VtermScreen& term) {
  return ShowsAt(term, 2, 4, "Blue Heron Computer Supply ") &&
         ShowsAt(term, 10, 8, "Gifts & Shirts") && term.GlyphAt(18, 79) == 0xBE &&
         term.GlyphAt(15, 74) != ' ';
}

TEST(StartupEndToEnd, TheOpeningScreenAppearsAndAKeyLeadsToTheMainMenu) {
  ShopCopy shop;
  PtyCaller caller({"-L", shop.Config()}, shop.Folder());
  ASSERT_TRUE(caller.WaitFor(ShowsOpeningScreen)) << Dump(caller.Screen());
  const VtermScreen& term = caller.Screen();
  EXPECT_EQ(Span(term, 1, 31, 49), " \xDA" + std::string(15, '\xC4') + "\xBF ");
  EXPECT_EQ(Span(term, 2, 31, 49), " \xB3  Vendaric 1.1 \xB3 ");
  EXPECT_EQ(Span(term, 3, 31, 49), " \xC0" + std::string(15, '\xC4') + "\xD9 ");
  EXPECT_TRUE(ShowsAt(term, 5, 27, "Compiled: December 31, 1991"));
  EXPECT_TRUE(ShowsAt(term, 7, 29, "OnLine Retail Sales Door"));
  EXPECT_TRUE(ShowsAt(term, 9, 21, "For PCBoard 14.x, GAP 5.x, RBBS-PC 17.x,"));
  caller.Send(" ");
  ASSERT_TRUE(caller.WaitFor(ShowsMainMenu)) << Dump(caller.Screen());
  EXPECT_TRUE(ShowsAt(term, 16, 71, "MINLEFT"));
  caller.Pty().HangUp();
  EXPECT_EQ(caller.Pty().WaitExit(), 0);
}

// A configuration cut short inside the first department's items: the door
// works with what was read, down to the one item whose name and file it got.
TEST(StartupEndToEnd, AConfigurationThatEndsEarlyStillReachesTheMenus) {
  ShopCopy shop;
  const std::string whole = shop.Read("vendaric.cfg");
  std::size_t cut = 0;
  for (int line = 0; line < 30; ++line) cut = whole.find('\n', cut) + 1;
  ASSERT_NE(cut, 0u);
  shop.Write("vendaric.cfg", whole.substr(0, cut));  // ends after "items/modem-2400.txt"

  PtyCaller caller({"-L", shop.Config()}, shop.Folder());
  ASSERT_TRUE(caller.WaitFor(ShowsOpeningScreen)) << Dump(caller.Screen());
  caller.Send(" ");
  ASSERT_TRUE(caller.WaitFor(ShowsMainMenu)) << Dump(caller.Screen());
  caller.Send("A");
  ASSERT_TRUE(caller.WaitFor([](const VtermScreen& term) {
    return ShowsAt(term, 2, 4, "Blue Heron Computer Supply-Modems & Communications");
  })) << Dump(caller.Screen());
  const VtermScreen& term = caller.Screen();
  EXPECT_TRUE(ShowsAt(term, 4, 8, "Heron 2400 External Modem"));
  EXPECT_EQ(Span(term, 5, 8, 78), std::string(71, ' '));  // never read
  // Its switch was never read either, so the item is open and its file shows.
  caller.Send("A");
  EXPECT_TRUE(caller.WaitForText("Catalogue no. HM-2400")) << Dump(caller.Screen());
  caller.Pty().HangUp();
  EXPECT_EQ(caller.Pty().WaitExit(), 0);
}

// The door run to its end with standard output and standard error on pipes of
// their own and nothing on standard input, so the two can be told apart.
struct Finished {
  int status = -1;  // the exit status, 128 + signal, or -1 when it had to be killed
  std::string out;
  std::string err;
};

Finished RunWithPipes(const std::vector<std::string>& args, const std::string& cwd) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    if (chdir(cwd.c_str()) != 0 || null_in < 0) _exit(120);
    dup2(null_in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    std::string binary = VENDARIC_BINARY;
    std::vector<std::string> copies = args;
    std::vector<char*> argv{binary.data()};
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  Finished finished;
  struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&finished.out, &finished.err};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int open_pipes = 2;
  while (open_pipes > 0) {
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[k]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open_pipes;
      }
    }
  }
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  if (open_pipes > 0) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (open_pipes == 0) {
    finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return finished;
}

TEST(StartupEndToEnd, AMissingConfigurationIsReportedOnStandardErrorWithStatus53) {
  ShopCopy shop;
  shop.Remove("vendaric.cfg");
  const std::vector<std::vector<std::string>> cases = {
      {"-L", "missing.cfg"}, {"-L"},  // the default, vendaric.cfg in the working folder
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const Finished run = RunWithPipes(args, shop.Folder());
    EXPECT_EQ(run.status, 53);
    EXPECT_EQ(run.err,
              "File not found.\n"
              "Please notify SysOp: Program failure in Main Module of Vendaric.\n"
              "Error # 53 in line 1.\n"
              "vendaric: " + (args.size() > 1 ? args[1] : std::string("vendaric.cfg")) +
                  ": No such file or directory\n");
    EXPECT_EQ(run.out, "");
  }
}

// A configuration that is no plain file, or one far too large, is refused at
// once with its report: a FIFO without a writer would block the door before
// any screen, and /dev/zero or a file of gigabytes would grow it until it died.
// (RunWithPipes kills a door still running after five seconds.)
TEST(StartupEndToEnd, AConfigurationThatIsNoSmallPlainFileIsRefusedAtOnce) {
  ShopCopy shop;
  shop.Remove("vendaric.cfg");
  const std::string folder = shop.Folder() + "/";
  ASSERT_EQ(mkfifo((folder + "fifo.cfg").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", (folder + "zero.cfg").c_str()), 0);
  shop.Write("huge.cfg", "");
  ASSERT_EQ(truncate((folder + "huge.cfg").c_str(), 3LL << 30), 0);  // sparse: no disk used
  for (const char* name : {"fifo.cfg", "zero.cfg", "huge.cfg"}) {
    SCOPED_TRACE(name);
    const Finished run = RunWithPipes({"-L", name}, shop.Folder());
    EXPECT_EQ(run.status, 75) << run.err;
    EXPECT_NE(run.err.find("Path/File access error.\n"
                           "Please notify SysOp: Program failure in Main Module of Vendaric.\n"
                           "Error # 75 in line 1.\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// The caller hangs up while the door waits for a key: the door ends at once,
// as a call that ended, wherever it was waiting.
TEST(StartupEndToEnd, HangingUpWhileTheDoorWaitsEndsItWithinASecond) {
  struct Case {
    const char* where;
    std::vector<std::string> keys;
    std::function<bool(const VtermScreen&)> shows;
  };
  const Case cases[] = {
      {"opening screen", {}, ShowsOpeningScreen},
      {"main menu", {" "}, ShowsMainMenu},
      {"department menu",
       {" ", "D"},
       [](const VtermScreen& term) {
         return ShowsAt(term, 2, 4, "Blue Heron Computer Supply-Cables & Adapters") &&
                ShowsAt(term, 6, 8, "Two-way Printer Switch Box") && term.CursorRow() == 22;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ShopCopy shop;
    PtyCaller caller({"-L", shop.Config()}, shop.Folder());
    ASSERT_TRUE(caller.WaitFor(ShowsOpeningScreen)) << Dump(caller.Screen());
    for (const std::string& key : c.keys) {
      caller.Send(key);
      // Each key's screen has to be there before the next key is typed.
      ASSERT_TRUE(caller.WaitFor(key == " " ? ShowsMainMenu : c.shows)) << Dump(caller.Screen());
    }
    ASSERT_TRUE(c.shows(caller.Screen())) << Dump(caller.Screen());
    caller.Pty().HangUp();
    EXPECT_EQ(caller.Pty().WaitExit(milliseconds(1000)), 0);
  }
}

}  // namespace
}  // namespace vendaric
