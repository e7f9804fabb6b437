// The sysop's tools, with the built binary, when the sysop gets their command
// line wrong or runs them in the wrong folder: each says what was wrong, in
// one line on standard error before its usage, and ends with status 2.
#include <fcntl.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/board_harness.h"
#include "support/caller_view.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

struct Mistake {
  const char* what;
  std::vector<std::string> args;
  const char* config;  ///< the working folder's vendaric.cfg; nullptr for none
  const char* says;    ///< the start of standard error
};
void PrintTo(const Mistake& m, std::ostream* os) { *os << m.what; }

// The example shop's head with its character set misspelt: the door cannot
// start with it, and neither can the tools that read it.
constexpr char kMisspeltHead[] = "\"\"\r\nAUTO\r\n10\r\nUFT8\r\nA shop\r\n";

class SysopToolMistake : public testing::TestWithParam<Mistake> {};

TEST_P(SysopToolMistake, SaysWhatWasWrongAndEndsWith2) {
  const Mistake& m = GetParam();
  TempFolder folder;
  if (m.config != nullptr) folder.Write("vendaric.cfg", m.config);
  folder.Write("a.log", "");
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pipes;
  launch.cwd = folder.Path();
  launch.args = m.args;
  BoardSession s(launch);
  EXPECT_EQ(s.WaitExit(std::chrono::milliseconds(10000)), 2);
  const std::string err = s.Stderr();
  EXPECT_EQ(err.rfind(m.says, 0), 0u) << err;
  EXPECT_EQ(s.Output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SysopToolMistake,
    testing::Values(
        Mistake{"orders where no configuration is", {"orders"}, nullptr,
                "vendaric orders: vendaric.cfg: No such file or directory; name the log: vendaric orders LOG\n"},
        Mistake{"orders on a configuration the door cannot start with", {"orders"}, kMisspeltHead,
                "vendaric orders: vendaric.cfg: the door could not start with it (error 64: "},
        Mistake{"orders in two forms at once", {"orders", "a.log", "--csv", "--json"}, nullptr,
                "vendaric orders: --csv and --json: give one of them\nusage: vendaric orders"},
        Mistake{"orders since no date", {"orders", "a.log", "--since"}, nullptr,
                "vendaric orders: --since takes a date as YYYY-MM-DD or MM-DD-YYYY: nothing\n"},
        Mistake{"orders of two logs", {"orders", "a.log", "b.log"}, nullptr,
                "vendaric orders: more than one log named: a.log b.log\n"},
        Mistake{"orders new and as they come at once", {"orders", "a.log", "--new", "--follow"}, nullptr,
                "vendaric orders: --new and --follow: --follow prints records as they come, --new those since the "
                "last run; give one\nusage: vendaric orders"},
        Mistake{"orders with a second mark named as a path", {"orders", "a.log", "--new=../elsewhere"}, nullptr,
                "vendaric orders: --new=NAME takes a name of letters, digits, '-' and '_' (at most 64): "
                "--new=../elsewhere\n"},
        Mistake{"orders of one record and a log", {"orders", "a.log", "--record", "-"}, nullptr,
                "vendaric orders: --record prints the one record it reads as text, as it comes: it takes no log "
                "and no other option\n"},
        Mistake{"check of two configurations", {"check", "a.cfg", "b.cfg"}, nullptr,
                "vendaric check: more than one configuration named: a.cfg b.cfg\nusage: vendaric check"},
        Mistake{"check with an option it does not know", {"check", "--quiet"}, nullptr,
                "vendaric check: unknown option: --quiet\n"},
        Mistake{"a tool's name misspelt", {"chek", "vendaric.cfg"}, nullptr,
                "vendaric: no tool named chek; did you mean check?\n"},
        Mistake{"a tool's name with two letters swapped", {"ordres"}, nullptr,
                "vendaric: no tool named ordres; did you mean orders?\n"},
        Mistake{"new without a folder", {"new"}, nullptr,
                "vendaric new: no folder named\nusage: vendaric new DIR"},
        Mistake{"new with an empty name", {"new", ""}, nullptr,
                "vendaric new: an empty name given for the folder\n"}),
    [](const testing::TestParamInfo<Mistake>& info) {
      std::string name;
      for (const char* c = info.param.what; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

// The names in a folder that `show` might have left behind.
std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find("vendaric-show") != std::string::npos || name.find(".ansi-") != std::string::npos) {
      names.push_back(name);
    }
  }
  return names;
}

// What `show` writes its picture or the caller's bytes to: a device is
// written directly (its failure is the tool's failure), a FIFO refused at
// once with or without a reader, a full disk is a failure and leaves the
// earlier picture whole.
TEST(ShowOutput, EveryFailureToWriteIsAFailureAndNothingBlocks) {
  ShopCopy shop;
  ASSERT_EQ(mkfifo(shop.Path("fifo").c_str(), 0600), 0);
  const int reader = open(shop.Path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_EQ(mkfifo(shop.Path("lonely-fifo").c_str(), 0600), 0);
  ASSERT_GE(reader, 0);
  struct Case {
    const char* what;
    std::string option, target, shell;
    int status;
    std::string says;  ///< in standard error; "" for nothing
  };
  const std::string fifo_words = "a FIFO: show writes to a file or a device, never a FIFO";
  const Case cases[] = {
      {"a picture onto /dev/full", "--png", "/dev/full", "", 2,
       "vendaric show: cannot write /dev/full: No space left on device\n"},
      {"the caller's bytes onto /dev/full", "--ansi", "/dev/full", "", 2,
       "vendaric show: cannot write /dev/full: No space left on device\n"},
      {"a picture onto /dev/null", "--png", "/dev/null", "", 0, ""},
      {"a picture onto a FIFO nobody reads", "--png", shop.Path("lonely-fifo"), "", 2, fifo_words},
      {"a picture onto a FIFO with a reader", "--png", shop.Path("fifo"), "", 2, fifo_words},
      {"the caller's bytes onto a FIFO with a reader", "--ansi", shop.Path("fifo"), "", 2, fifo_words},
      // 2560 bytes: room for the tool's temporary ANSI, not for the picture.
      {"a picture on a full disk", "--png", shop.Path("main.png"), "ulimit -f 5", 2,
       "vendaric show: cannot write " + shop.Path("main.png") + ": File too large\n"},
  };
  shop.Write("main.png", "the earlier picture");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run = RunTool(shop.Folder(), {"show", c.option, c.target, shop.Config(), "main"}, c.shell);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.says.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
  }
  char byte;
  EXPECT_LE(read(reader, &byte, 1), 0) << "bytes went into the FIFO";
  close(reader);
  EXPECT_EQ(shop.Read("main.png"), "the earlier picture");
  EXPECT_TRUE(Leftovers(shop.Folder()).empty());
  EXPECT_TRUE(Leftovers("/dev").empty());
}

// A picture into a folder: written whole, with no temporary file left, and
// a link keeps leading to the file it led to.
TEST(ShowOutput, APictureReplacesTheFileWholeAndALinkStaysALink) {
  ShopCopy shop;
  ASSERT_EQ(mkdir(shop.Path("pictures").c_str(), 0700), 0);
  shop.Write("pictures/real.png", "old");
  ASSERT_EQ(symlink("real.png", shop.Path("pictures/link.png").c_str()), 0);
  for (const char* name : {"pictures/new.png", "pictures/link.png"}) {
    const ToolRun run = RunTool(shop.Folder(), {"show", "--png", shop.Path(name), shop.Config(), "main"});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  EXPECT_EQ(shop.Read("pictures/new.png").substr(1, 3), "PNG");
  EXPECT_EQ(shop.Read("pictures/real.png"), shop.Read("pictures/new.png"));
  EXPECT_TRUE(std::filesystem::is_symlink(shop.Path("pictures/link.png")));
  EXPECT_TRUE(Leftovers(shop.Path("pictures")).empty());
}

// A configuration the door cannot read: check says what stands under the
// name, in the system's words, never a bare error number or a modem's fault.
TEST(CheckUnreadable, SaysWhatTheFileIs) {
  TempFolder folder;
  folder.Write("big.cfg", std::string((1 << 20) + 1, '\n'));
  ASSERT_EQ(mkfifo(folder.File("fifo.cfg").c_str(), 0600), 0);
  ASSERT_EQ(symlink(folder.File("loop.cfg").c_str(), folder.File("loop.cfg").c_str()), 0);
  ASSERT_EQ(mkdir(folder.File("folder.cfg").c_str(), 0700), 0);
  const std::pair<std::string, std::string> cases[] = {
      {folder.File("big.cfg"), "(error 75): 1048577 bytes, more than the 1 MiB the door reads of a configuration"},
      {folder.File("fifo.cfg"), "(error 75): a FIFO, not a configuration file"},
      {"/dev/null", "(error 75): a character device, not a configuration file"},
      {folder.File("folder.cfg"), "(error 75): a folder, not a configuration file"},
      {folder.File("loop.cfg"), "(error 75): Too many levels of symbolic links"},
      {"/proc/self/mem", "(error 57): it cannot be read: Input/output error"},
      {folder.File("missing.cfg"), "(error 53): No such file or directory"},
  };
  for (const auto& [path, says] : cases) {
    const ToolRun run = RunTool(folder.Path(), {"check", path});
    EXPECT_EQ(run.status, 2) << path;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), path + ": the door could not start " + says + "\n");
  }
}

// Run as root, check can read and write everything, so it says so; with
// --user it takes the board user's rights and finds what that user cannot.
TEST(CheckAsUser, TheBoardUsersRightsAreTestedOrSaidToBeUntested) {
  if (geteuid() != 0) GTEST_SKIP() << "taking another user's rights needs root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  ShopCopy shop;
  // The board's user may read the shop but not write its folder, nor the
  // order log that stands there.
  ASSERT_EQ(chmod(shop.Folder().c_str(), 0755), 0);
  std::filesystem::permissions(shop.Folder(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(shop.Folder())) {
    chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
  }
  const ToolRun as_root = RunTool(shop.Folder(), {"check", shop.Config()});
  EXPECT_EQ(as_root.status, 0) << as_root.out;
  EXPECT_NE(as_root.out.find("\nRun as root: the board user's rights were not tested"), std::string::npos)
      << as_root.out;

  const ToolRun as_board = RunTool(shop.Folder(), {"check", "--user", "nobody", shop.Config()});
  EXPECT_EQ(as_board.status, 1) << as_board.out << as_board.err;
  EXPECT_EQ(as_board.out.rfind("Checked with the rights of user nobody (uid " + std::to_string(nobody->pw_uid), 0),
            0u)
      << as_board.out;
  EXPECT_NE(as_board.out.find("order log: the door cannot create the log in"), std::string::npos) << as_board.out;
  EXPECT_NE(as_board.out.find("Permission denied (error 70 at the first order)"), std::string::npos) << as_board.out;
  EXPECT_EQ(as_board.out.find("Run as root"), std::string::npos) << as_board.out;

  // A shop the board's user cannot even read: the door could not start.
  ASSERT_EQ(chmod(shop.Config().c_str(), 0600), 0);
  const ToolRun unreadable = RunTool(shop.Folder(), {"check", "--user", "nobody", shop.Config()});
  EXPECT_EQ(unreadable.status, 2) << unreadable.out;
  EXPECT_NE(unreadable.out.find(": the door could not start (error 70): it cannot be read: Permission denied\n"), std::string::npos)
      << unreadable.out;

  const ToolRun unknown = RunTool(shop.Folder(), {"check", "--user", "no-such-user-here", shop.Config()});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "vendaric check: no user named no-such-user-here on this system\n");
}

// A configuration saved as Windows-1252 or Latin-1 and read as code page 437:
// check warns, for the configuration's texts and for a file it shows.
TEST(CheckEncoding, Latin1LettersReadAsCodePage437AreWarnedOf) {
  ShopCopy shop;
  std::string config = shop.Read("vendaric.cfg");
  const std::size_t title = config.find("Blue Heron Computer Supply");
  config.replace(title, 26, "Caf\xE9 \xC9lan");
  shop.Write("vendaric.cfg", config);
  const ToolRun run = RunTool(shop.Folder(), {"check", shop.Config()});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("line 5: catalogue title: reads \"Caf\xCE\x98 \xE2\x95\x94lan\" as code page 437; it looks "
                         "like text saved as Windows-1252 or Latin-1 (\"Caf\xC3\xA9 \xC3\x89lan\")"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace vendaric
