// What a sysop meets on the first day, with the built door: --help and
// --version on standard output, a mistake on the command line, a failure report
// that names the file and why, local mode with a drop file that is not there,
// a relative -D taken from the working folder, a misspelt head word, and a
// configuration saved by a modern editor (UTF-8, with a byte-order mark).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "doorkit/base/cp437.h"
#include "support/board_harness.h"
#include "tools/sysop_tools.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

/// The configuration with its 1-based line `number` replaced by `text`.
void ReplaceLine(const TempFolder& folder, int number, const std::string& text) {
  ReplaceFileLine(folder.File("vendaric.cfg"), number, text);
}

/// The door started locally on a pty for the configuration, led past the
/// opening screen to the main menu; false when a screen did not come.
bool AtMainMenu(BoardSession& s) {
  if (!s.ReadUntilScreen("Press any key to continue...")) return false;
  s.Send(" ");
  return s.ReadUntilScreen("MINLEFT");
}

DoorLaunch LocalOnPty(const TempFolder& folder, const std::string& config) {
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pty;
  launch.cwd = folder.Path();
  launch.args = {"-L", config};
  return launch;
}

/// The door run on pipes in the shop's folder, to its end.
struct Finished {
  int status;
  std::string out, err;
};
Finished RunDoor(const std::vector<std::string>& args) {
  TempFolder folder;
  CopyExampleShop(folder);
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pipes;
  launch.cwd = folder.Path();
  launch.args = args;
  BoardSession s(launch);
  const int status = s.WaitExit();
  return {status, s.Output(), s.Stderr()};
}

TEST(SysopStartEndToEnd, HelpListsEveryOptionAndToolOnStandardOutput) {
  for (const char* asked : {"--help", "-h"}) {
    SCOPED_TRACE(asked);
    const Finished run = RunDoor({asked});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("usage: vendaric [-D dropfile]", 0), 0u) << run.out;
    for (const char* option : {"-D, --dropfile=", "-N, --node=", "-S, --socket=", "-C, --connect=",
                               "-T, --telnet", "-M, --minutes=", "-L, --local", "-A, --log=", "-h, --help",
                               "    --version"}) {
      EXPECT_NE(run.out.find(std::string("\n  ") + option), std::string::npos) << option << "\n" << run.out;
    }
    for (const SysopToolEntry& tool : SysopTools()) {
      EXPECT_NE(run.out.find(std::string("\n  vendaric ") + tool.name + " "), std::string::npos)
          << tool.name << "\n" << run.out;
    }
  }
}

TEST(SysopStartEndToEnd, VersionTellsNameVersionAndBuildDate) {
  const Finished run = RunDoor({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(std::regex_match(run.out, std::regex(R"(vendaric \d+\.\d+, built [A-Z][a-z]{2} [ \d]\d \d{4}\n)")))
      << run.out;
}

// A mistake still says what was wrong and how the line goes, then the report.
TEST(SysopStartEndToEnd, AMistakeOnTheCommandLineEndsWithTheReportFor64) {
  const Finished run = RunDoor({"-L", "--nodes=3", "vendaric.cfg"});
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "vendaric: unknown option --nodes\n"
            "usage: vendaric [-D dropfile] [-N node] [-S socket] [-C port|path] [-T] [-M minutes] [-L] [-A logfile] [config]\n"
            "Bad file name specified. (Contact Author)\n"
            "Please notify SysOp: Program failure in Main Module of Vendaric.\n"
            "Error # 64 in line 1.\n");
}

struct ReportCase {
  const char* what;
  void (*prepare)(const TempFolder& folder);
  std::vector<std::string> args;  ///< run in the shop's folder
  int status;
  const char* message;  ///< the report's first line
  const char* note;     ///< the line about the file under the report
};

const ReportCase kReportCases[] = {
    {"a missing configuration", nullptr, {"-L", "missing.cfg"}, 53, "File not found.",
     "vendaric: missing.cfg: No such file or directory"},
    {"a configuration that is a folder", nullptr, {"-L", "items"}, 75, "Path/File access error.",
     "vendaric: items: Is a directory"},
    {"a missing drop file", nullptr, {"-D", "node1/DOOR.SYS", "vendaric.cfg"}, 53, "File not found.",
     "vendaric: node1/DOOR.SYS: No such file or directory"},
    {"a drop file of no board",
     [](const TempFolder& f) {
       std::filesystem::create_directory(f.File("node1"));
       f.Write("node1/USER.DAT", "Ada\r\n");
     },
     {"-D", "node1/USER.DAT", "vendaric.cfg"}, 64, "Bad file name specified. (Contact Author)",
     "vendaric: node1/USER.DAT: not a name the door knows"},
    {"a misspelt connection", [](const TempFolder& f) { ReplaceLine(f, 2, "SOCKT"); },
     {"-L", "vendaric.cfg"}, 64, "Bad file name specified. (Contact Author)",
     "vendaric: vendaric.cfg: line 2: the head's connection \"SOCKT\" is none of AUTO, STDIO, SOCKET or LOCAL"},
    {"an activity log named with blanks around '='",
     [](const TempFolder& f) { ReplaceLine(f, 2, "AUTO LOG = act.log"); }, {"-L", "vendaric.cfg"}, 64,
     "Bad file name specified. (Contact Author)",
     "vendaric: vendaric.cfg: line 2: the head's connection \"AUTO LOG = act.log\" is none of AUTO, STDIO, "
     "SOCKET or LOCAL; the activity log is named without blanks around '=': AUTO LOG=act.log"},
    {"a misspelt setting after the connection word",
     [](const TempFolder& f) { ReplaceLine(f, 2, "AUTO NOTIFIY=notify/mail.sh"); }, {"-L", "vendaric.cfg"}, 64,
     "Bad file name specified. (Contact Author)",
     "vendaric: vendaric.cfg: line 2: the head's connection field \"AUTO NOTIFIY=notify/mail.sh\" names "
     "NOTIFIY=, which is no setting the head knows: after the connection word come LOG=FILE and NOTIFY=PROGRAM "
     "(or NOTIFY ALL=, NOTIFY FULL=, NOTIFY ALL FULL=)"},
    {"a comma in the head's second line",
     [](const TempFolder& f) { ReplaceLine(f, 2, "AUTO, LOG=act.log"); }, {"-L", "vendaric.cfg"}, 64,
     "Bad file name specified. (Contact Author)",
     "vendaric: vendaric.cfg: line 2: a comma ends the head's connection at \"AUTO\", so \"LOG=act.log\" is "
     "read as the idle minutes and every later head field moves one place (line 3: the head's character set "
     "\"10\" is none of CP437, UTF8 or AUTO); the head holds one field a line"},
    {"a configuration saved as UTF-16",
     [](const TempFolder& f) {
       std::string wide = "\xFF\xFE";
       for (char c : f.Read("vendaric.cfg")) wide += std::string(1, c) + '\0';
       f.Write("vendaric.cfg", wide);
     },
     {"-L", "vendaric.cfg"}, 64, "Bad file name specified. (Contact Author)",
     "vendaric: vendaric.cfg: the head holds NUL bytes: the file is saved in UTF-16 or UTF-32, which the door "
     "does not read; save it as plain text (code page 437 or UTF-8)"},
    {"a misspelt character set", [](const TempFolder& f) { ReplaceLine(f, 4, "UFT8"); },
     {"-L", "vendaric.cfg"}, 64, "Bad file name specified. (Contact Author)",
     "vendaric: vendaric.cfg: line 4: the head's character set \"UFT8\" is none of CP437, UTF8 or AUTO"},
};

// The report's own three lines stay as they are; one more names the file.
TEST(SysopStartEndToEnd, AFailureReportAboutAFileNamesItAndWhy) {
  for (const ReportCase& c : kReportCases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    CopyExampleShop(folder);
    if (c.prepare != nullptr) c.prepare(folder);
    DoorLaunch launch;
    launch.stdio = DoorLaunch::Stdio::Pipes;
    launch.cwd = folder.Path();
    launch.args = c.args;
    BoardSession s(launch);
    EXPECT_EQ(s.WaitExit(), c.status);
    EXPECT_EQ(s.Stderr(), std::string(c.message) + "\n" +
                              "Please notify SysOp: Program failure in Main Module of Vendaric.\n" +
                              "Error # " + std::to_string(c.status) + " in line 1.\n" + c.note + "\n");
    EXPECT_TRUE(s.Output().empty());
  }
}

// Local mode needs no drop file: one named but not there means the sysop.
TEST(SysopStartEndToEnd, LocalModeWithAMissingDropFileTakesTheSysopAsTheCaller) {
  TempFolder folder;
  const std::string config = CopyExampleShop(folder);
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pty;
  launch.cwd = folder.Path();
  launch.args = {"-L", "-D", folder.File("node9/DOOR.SYS"), config};
  std::string why;
  EXPECT_EQ(OrderedBy(launch, folder.File("orders.log"), &why), "Sysop") << why;
}

// A relative -D is the board's name, taken from where the board started the
// door; the configuration's folder holds another caller's file that must not be read.
TEST(SysopStartEndToEnd, ARelativeDropFileIsTakenFromTheWorkingFolder) {
  TempFolder folder;
  const std::string config = CopyExampleShop(folder);
  std::filesystem::create_directories(folder.File("board/node1"));
  std::filesystem::create_directories(folder.File("node1"));
  folder.Write("board/node1/DOOR.SYS", SampleDoorSys("Ada Lovelace", "503-555-0142", 30));
  folder.Write("node1/DOOR.SYS", SampleDoorSys("Wrong Caller", "000-000-0000", 30));
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pty;
  launch.cwd = folder.File("board");
  launch.args = {"-D", "node1/DOOR.SYS", "-N", "1", config};
  std::string why;
  EXPECT_EQ(OrderedBy(launch, folder.File("orders.log"), &why), "Ada Lovelace") << why;
}

// The example shop saved as UTF-8 with a byte-order mark: the head still
// reads, and every text reaches the caller in the door's code page, exactly
// as from the file in code page 437.
TEST(SysopStartEndToEnd, AUtf8ConfigurationWithAByteOrderMarkShowsAsItsCodePage437Original) {
  std::string main_menu[2];
  for (int utf8 = 0; utf8 < 2; ++utf8) {
    SCOPED_TRACE(utf8 ? "UTF-8 with a mark" : "code page 437");
    TempFolder folder;
    const std::string config = CopyExampleShop(folder);
    ReplaceLine(folder, 5, "Caf\x82 H\x82ron \xC4 Supply");
    if (utf8) {
      std::string text = "\xEF\xBB\xBF";
      for (char c : folder.Read("vendaric.cfg")) {
        const auto byte = static_cast<std::uint8_t>(c);
        AppendUtf8(text, byte < 0x80 ? byte : Cp437ToUnicode(byte));  // line ends stay
      }
      folder.Write("vendaric.cfg", text);
    }
    BoardSession s(LocalOnPty(folder, config));
    ASSERT_TRUE(AtMainMenu(s)) << s.ScreenDump() << s.Stderr();
    ASSERT_TRUE(s.ReadUntilScreen("Gifts & Shirts")) << s.ScreenDump();
    EXPECT_EQ(s.ScreenRow(2).substr(3, 19), "Caf\x82 H\x82ron \xC4 Supply") << s.ScreenDump();
    main_menu[utf8] = s.ScreenDump();
    s.HangUp();
    EXPECT_EQ(s.WaitExit(), 0);
  }
  EXPECT_EQ(main_menu[1], main_menu[0]);
}

// The order log is a file too: a folder that is not there is reported to the
// caller as always, and the board's log is told which file.
TEST(SysopStartEndToEnd, AnOrderLogInAMissingFolderIsNamedUnderTheReport) {
  TempFolder folder;
  const std::string config = CopyExampleShop(folder);
  ReplaceLine(folder, 341, "gone/orders.log");
  BoardSession s(LocalOnPty(folder, config));
  ASSERT_TRUE(AtMainMenu(s)) << s.ScreenDump() << s.Stderr();
  s.Send("1");
  ASSERT_TRUE(s.ReadUntilScreen("Do you want to continue [y/N]?")) << s.ScreenDump();
  s.Send("y\r");
  EXPECT_EQ(s.WaitExit(), 76);
  EXPECT_TRUE(s.ScreenHas("Path not found.")) << s.ScreenDump();
  EXPECT_EQ(s.Stderr(), "vendaric: " + folder.Path() + "/gone/orders.log: No such file or directory\n");
}

// A shop whose fields moved still runs, but the door says so at start-up, on
// standard error and in the activity log, with the line and the tool to run;
// a shop that reads well (a head word misspelt aside) gets no such line.
TEST(SysopStartEndToEnd, AShiftedShopIsNamedAtStartUpAndTheDoorStillRuns) {
  struct Case {
    const char* what;
    int line;
    const char* text;
    const char* says;  ///< "" for no warning
  };
  const Case cases[] = {
      {"an unquoted comma in the title", 5, "Blue Heron, Computer Supply",
       "shifted shop: the configuration's fields most likely moved at vendaric.cfg line 5 (an unquoted comma "
       "splits it): later fields are read out of place; run vendaric check vendaric.cfg"},
      {"a department's line missing", 9, "",
       "shifted shop: a value does not fit its field at vendaric.cfg line 10: a field is most likely missing "
       "or extra before it; run vendaric check vendaric.cfg"},
      {"idle minutes written as a word", 3, "ten", ""},
      {"a shop as it came", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    CopyExampleShop(folder);
    if (c.line != 0) ReplaceLine(folder, c.line, c.text);
    DoorLaunch launch = LocalOnPty(folder, "vendaric.cfg");
    launch.args = {"-L", "-A", "activity.log", "vendaric.cfg"};
    BoardSession s(launch);
    ASSERT_TRUE(AtMainMenu(s)) << s.ScreenDump();
    s.HangUp();
    EXPECT_EQ(s.WaitExit(std::chrono::milliseconds(10000)), 0);
    const std::string err = s.Stderr();
    const std::string log = folder.Read("activity.log");
    if (*c.says == '\0') {
      EXPECT_EQ(err.find("shifted shop"), std::string::npos) << err;
      EXPECT_EQ(log.find("shifted shop"), std::string::npos) << log;
      continue;
    }
    EXPECT_NE(err.find(std::string("vendaric: ") + c.says + "\n"), std::string::npos) << err;
    const std::size_t at = log.find(std::string(" node 0 ") + c.says + "\n");
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("shifted shop", at + 20), std::string::npos) << "more than one line:\n" << log;
  }
}

}  // namespace
}  // namespace vendaric
