// The built door started with each board's drop file as that board writes it:
// the caller's name and phone reach the order record's stamp and phone lines.
// A drop file that is not there, or not of its name's format, ends the door
// with its report; a leftover of an earlier call never beats this call's file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/board_harness.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const auto& l : lines) text += l + end;
  return text;
}

/// `count` lines, the given ones placed at their 1-based numbers, the rest `fill`.
std::vector<std::string> Numbered(std::size_t count, const std::vector<std::pair<int, std::string>>& placed,
                                  const std::string& fill = "0") {
  std::vector<std::string> lines(count, fill);
  for (const auto& [number, text] : placed) lines[static_cast<std::size_t>(number - 1)] = text;
  return lines;
}

/// Synchronet's 52-line DOOR.SYS for a native door: LF only, both phones the same.
std::string SynchronetDoorSys() {
  return Lines(Numbered(52, {{1, "COM1:"}, {2, "38400"}, {3, "8"}, {4, "1"}, {5, "38400"}, {6, "Y"},
                             {7, "N"}, {8, "Y"}, {9, "Y"}, {10, "Ada Lovelace"}, {11, "Springfield, OR"},
                             {12, "503-555-0142"}, {13, "503-555-0142"}, {14, "PASSWORD"}, {15, "50"},
                             {16, "12"}, {17, "12/20/26"}, {18, "1800"}, {19, "30"}, {20, "GR"},
                             {21, "24"}, {22, "N"}, {36, "ada"}}),
               "\n");
}

/// WWIV's door.sys: COMn without a colon, the real name again on line 13.
std::string WwivDoorSys() {
  return Lines(Numbered(52, {{1, "COM1"}, {2, "38400"}, {3, "8"}, {4, "1"}, {5, "38400"}, {6, "Y"},
                             {7, "N"}, {8, "Y"}, {9, "Y"}, {10, "Grace Hopper"}, {11, "Arlington, VA"},
                             {12, "703-555-0199"}, {13, "Grace Hopper"}, {14, "X"}, {15, "50"},
                             {16, "12"}, {17, "12/20/26"}, {18, "1800"}, {19, "30"}, {20, "GR"},
                             {21, "25"}, {22, "N"}, {36, "AMAZING"}}),
               "\r\n");
}

std::string DorinfoDef() {
  return Lines({"Blue Heron BBS", "Ann", "Sysop", "COM1", "38400 BAUD,N,8,1", "0", "Alan", "Turing",
                "Wilmslow", "1", "50", "30"},
               "\r\n");
}

std::string CallinfoBbs() {
  return Lines(Numbered(36, {{1, "Katherine Johnson"}, {2, "3"}, {3, "Hampton, VA"}, {4, "50"},
                             {5, "30"}, {6, "COLOR"}, {7, "PASSWORD"}, {8, "12"}, {10, "09:30"},
                             {11, "09:30 12/20/26"}, {12, "A"}, {17, "757-555-0123"},
                             {19, "EXPERT"}, {20, "Zmodem"}, {27, "8"}, {28, "REMOTE"}, {29, "COM1"},
                             {31, "9600"}, {32, "TRUE"}, {33, "Normal Connection"}, {35, "1"}}),
               "\r\n");
}

std::string SfdoorsDat() {
  return Lines(Numbered(32, {{1, "7"}, {2, "Hedy Lamarr"}, {3, "PASSWORD"}, {4, "Hedy"}, {5, "38400"},
                             {6, "1"}, {7, "30"}, {8, "34200"}, {9, "C:\\SF"}, {10, "TRUE"},
                             {11, "50"}, {17, "FALSE"}, {18, "FALSE"}, {19, "FALSE"}, {20, "38400"},
                             {21, "TRUE"}, {24, "1"}, {31, "310-555-0177"}, {32, "Los Angeles, CA"}}),
               "\r\n");
}

void Put(std::string& bytes, std::size_t offset, const std::string& text) { bytes.replace(offset, text.size(), text); }

/// PCBoard 14.x: the 128-byte record, text fields padded with blanks.
std::string PcboardSys() {
  std::string b(128, ' ');
  for (std::size_t at : {0u, 2u, 4u, 6u, 9u}) Put(b, at, " 0");
  Put(b, 0, "-1");
  Put(b, 11, "Y");
  Put(b, 12, "A");
  Put(b, 13, "38400");
  Put(b, 18, "38400");
  Put(b, 23, std::string("\x07\x00", 2));
  Put(b, 25, "JOHN");
  Put(b, 40, "PASSWORD");
  Put(b, 84, "JOHN VON NEUMANN");
  Put(b, 109, std::string("\x1E\x00", 2));  // 30 minutes
  Put(b, 111, "\x01");                     // node 1, in binary as Synchronet and WWIV write it
  Put(b, 125, "1");
  return b;
}

/// PCBoard's USERS.SYS: a 40-byte header, then the user record with
/// NUL-terminated texts.
std::string UsersSys() {
  std::string b(218 + 40, '\0');
  Put(b, 0, std::string("\x91\x00", 2));  // version 145
  Put(b, 40, "JOHN VON NEUMANN");
  Put(b, 66, "PRINCETON, NJ");
  Put(b, 104, "609-555-0100");
  Put(b, 118, "609-555-0111");
  return b;
}

std::string Door32Sys() {
  // Mystic over stdio: the handle on line 2 is no descriptor of the door's.
  return Lines({"2", "7", "38400", "Mystic 1.12 A48", "3", "Margaret Hamilton", "mham", "100", "30", "1", "1"},
               "\r\n");
}

std::string ChainTxt() {
  return Lines({"1", "LINUS", "Linus Torvalds", "", "30", "M", "      0.00", "12/20/26", "80", "25", "100",
                "0", "0", "1", "1", "    1800.00", "gfiles", "data", "log", "38400", "1", "Test BBS",
                "Ann Sysop", "34200", "0", "0", "0", "0", "0", "8N1", "38400", "0", "N", "N", "N", "", ""},
               "\r\n");
}

/// The door started in the folder (its working folder) with these arguments.
DoorLaunch LaunchIn(const TempFolder& folder, DoorLaunch::Stdio stdio, std::vector<std::string> args) {
  DoorLaunch launch;
  launch.stdio = stdio;
  launch.cwd = folder.Path();
  launch.args = std::move(args);
  return launch;
}

/// The example shop copied into the folder, with an empty node folder of the
/// given name beside it for the board's files; the configuration's path.
std::string ShopWithNodeFolder(const TempFolder& folder, const std::string& node) {
  const std::string config = CopyExampleShop(folder);
  std::filesystem::create_directory(folder.File(node));
  return config;
}

struct DropCase {
  const char* name;
  /// The files the board writes, in the folder's `node1` subfolder.
  std::vector<std::pair<std::string, std::string>> files;
  /// What -D names: one of the files, or the folder itself when empty.
  std::string given;
  std::string caller;
  std::string phone;
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class DropFileTest : public ::testing::TestWithParam<DropCase> {};

// One order per board's drop file: the record carries the caller the board named.
TEST_P(DropFileTest, TheCallerReachesTheOrderRecord) {
  const DropCase& c = GetParam();
  TempFolder folder;
  const std::string config = ShopWithNodeFolder(folder, "node1");
  for (const auto& [name, bytes] : c.files) folder.Write("node1/" + name, bytes);
  const DoorLaunch launch = LaunchIn(
      folder, DoorLaunch::Stdio::Pty,
      {"-D", folder.Path() + "/node1" + (c.given.empty() ? "" : "/" + c.given), "-N", "1", config});
  BoardSession s(launch);

  std::string why;
  ASSERT_TRUE(PlaceOrder(s, OrderAnswers{}, &why)) << why << s.Stderr();
  s.HangUp();
  EXPECT_EQ(s.WaitExit(), 0);

  const std::vector<std::string> log = SplitCrLfLines(folder.Read("orders.log"));
  ASSERT_EQ(log.size(), 17u) << folder.Read("orders.log");
  std::smatch stamp;
  ASSERT_TRUE(std::regex_match(log[1], stamp, std::regex(R"( \d\d-\d\d-\d{4} / \(\d\d:\d\d:\d\d\)  \| (.*))")))
      << log[1];
  EXPECT_EQ(stamp[1].str(), c.caller);
  EXPECT_EQ(log[2], " Phone: " + c.phone);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, DropFileTest,
    ::testing::Values(
        DropCase{"SynchronetDoorSysLfOnly", {{"DOOR.SYS", SynchronetDoorSys()}}, "DOOR.SYS", "Ada Lovelace",
                 "503-555-0142"},
        DropCase{"WwivDoorSysWithoutColon", {{"door.sys", WwivDoorSys()}}, "door.sys", "Grace Hopper",
                 "703-555-0199"},
        DropCase{"Dorinfo1Def", {{"DORINFO1.DEF", DorinfoDef()}}, "DORINFO1.DEF", "Alan Turing", ""},
        DropCase{"CallinfoBbs", {{"CALLINFO.BBS", CallinfoBbs()}}, "CALLINFO.BBS", "Katherine Johnson",
                 "757-555-0123"},
        DropCase{"SfdoorsDat", {{"SFDOORS.DAT", SfdoorsDat()}}, "SFDOORS.DAT", "Hedy Lamarr", "310-555-0177"},
        DropCase{"PcboardSysWithUsersSys",
                 {{"PCBOARD.SYS", PcboardSys()}, {"USERS.SYS", UsersSys()}},
                 "PCBOARD.SYS",
                 "JOHN VON NEUMANN",
                 "609-555-0111"},
        DropCase{"Door32Sys", {{"DOOR32.SYS", Door32Sys()}}, "DOOR32.SYS", "Margaret Hamilton", ""},
        DropCase{"ChainTxt", {{"CHAIN.TXT", ChainTxt()}}, "CHAIN.TXT", "Linus Torvalds", ""},
        // Only printable characters of the board's texts reach the record.
        DropCase{"DoorSysWithControlBytes",
                 {{"DOOR.SYS", SampleDoorSys("Ada \x1b[5mLovelace\x07\x7f", "503-555\x08\x08\x08" "-0142\x1b", 30)}},
                 "DOOR.SYS",
                 "Ada [5mLovelace",
                 "503-555-0142"},
        // WWIV's folder of lower-case files: door32.sys is taken first.
        DropCase{"FolderWithLowerCaseDoor32Sys",
                 {{"door32.sys", Door32Sys()}, {"door.sys", WwivDoorSys()}, {"chain.txt", ChainTxt()}},
                 "",
                 "Margaret Hamilton",
                 ""}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

// A drop file that is not there: the report on standard error, status 53,
// and nothing sent towards the caller.
TEST(MissingDropFileTest, ReportsFileNotFoundAndEndsWith53) {
  TempFolder folder;
  const std::string config = CopyExampleShop(folder);
  const DoorLaunch launch =
      LaunchIn(folder, DoorLaunch::Stdio::Pipes, {"-D", folder.Path() + "/node1/DOOR.SYS", config});
  BoardSession s(launch);
  EXPECT_EQ(s.WaitExit(), 53);
  EXPECT_EQ(s.Stderr(),
            "File not found.\n"
            "Please notify SysOp: Program failure in Main Module of Vendaric.\n"
            "Error # 53 in line 1.\n"
            "vendaric: " + folder.Path() + "/node1/DOOR.SYS: No such file or directory\n");
  EXPECT_TRUE(s.Output().empty());
  EXPECT_TRUE(folder.Read("orders.log").empty());
}

// A drop file of another format saved under a DORINFO name, as sysops do when
// they copy a board's file by hand: the report, the file and its first line
// that does not fit on standard error, status 63, and no order taken.
struct WrongShapeCase {
  const char* name;
  std::string contents;
  std::string why;
};

void PrintTo(const WrongShapeCase& c, std::ostream* os) { *os << c.name; }

class WrongShapeDropFileTest : public ::testing::TestWithParam<WrongShapeCase> {};

TEST_P(WrongShapeDropFileTest, IsRefusedWithTheLineThatDoesNotFit) {
  const WrongShapeCase& c = GetParam();
  TempFolder folder;
  const std::string config = ShopWithNodeFolder(folder, "node1");
  const std::string drop = folder.Write("node1/DORINFO1.DEF", c.contents);
  const DoorLaunch launch = LaunchIn(folder, DoorLaunch::Stdio::Pipes,
                                     {"-D", folder.Path() + "/node1", "-N", "1", config});
  BoardSession s(launch);
  EXPECT_EQ(s.WaitExit(), 63);
  EXPECT_EQ(s.Stderr(),
            "Bad record number. (Contact Author)\n"
            "Please notify SysOp: Program failure in Main Module of Vendaric.\n"
            "Error # 63 in line 1.\n"
            "vendaric: " + drop + ": not a DORINFOn.DEF file: " + c.why + "\n");
  EXPECT_TRUE(s.Output().empty());
  EXPECT_TRUE(folder.Read("orders.log").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Boards, WrongShapeDropFileTest,
    ::testing::Values(
        WrongShapeCase{"DoorSysTextAsDorinfo1Def", SynchronetDoorSys(),
                       "line 10 \"Ada Lovelace\", where the graphics mode belongs, is not a number; "
                       "it reads as a DOOR.SYS file"},
        WrongShapeCase{"Door32SysTextAsDorinfo1Def", Door32Sys(),
                       "line 4 \"Mystic 1.12 A48\", where the comm port belongs, is not a COM port; "
                       "it reads as a DOOR32.SYS file"}),
    [](const ::testing::TestParamInfo<WrongShapeCase>& info) { return std::string(info.param.name); });

/// Sets a file's modification time to `age` seconds before it was written
/// (after, for a negative age).
void MakeOlder(const std::string& path, long age) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - age, st.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

struct LeftoverCase {
  const char* name;
  long door32_age;    ///< seconds, of Mystic's DOOR32.SYS (Margaret Hamilton)
  long door_sys_age;  ///< seconds, of Synchronet's DOOR.SYS (Ada Lovelace); negative: in the future
  std::string caller;
  std::string read;
  std::string because;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

class LeftoverDropFileTest : public ::testing::TestWithParam<LeftoverCase> {};

// A node folder holding a DOOR32.SYS and a DOOR.SYS: the order goes in the name
// of this call's caller, and the activity log says which file was read, which
// was passed over and why.
TEST_P(LeftoverDropFileTest, TheOrderIsThisCallersAndTheLogSaysWhichFile) {
  const LeftoverCase& c = GetParam();
  TempFolder folder;
  const std::string config = ShopWithNodeFolder(folder, "node1");
  MakeOlder(folder.Write("node1/DOOR32.SYS", Door32Sys()), c.door32_age);
  MakeOlder(folder.Write("node1/DOOR.SYS", SynchronetDoorSys()), c.door_sys_age);
  const DoorLaunch launch = LaunchIn(
      folder, DoorLaunch::Stdio::Pty,
      {"-D", folder.Path() + "/node1", "-N", "1", "-A", folder.File("activity.log"), config});
  std::string why;
  EXPECT_EQ(OrderedBy(launch, folder.File("orders.log"), &why), c.caller) << why;
  const std::string activity = folder.Read("activity.log");
  const std::string line = "node 1 drop file " + folder.Path() + "/node1/" + c.read + " read: " + c.because + "\n";
  EXPECT_NE(activity.find(line), std::string::npos) << activity;
}

INSTANTIATE_TEST_SUITE_P(
    Boards, LeftoverDropFileTest,
    ::testing::Values(LeftoverCase{"StaleDoor32SysIsPassedOver", 2 * 86400 + 30, 0, "Ada Lovelace", "DOOR.SYS",
                                   "newer than DOOR32.SYS by 2 days"},
                      LeftoverCase{"Door32Sys50SecondsOlderIsPassedOver", 50, 0, "Ada Lovelace", "DOOR.SYS",
                                   "newer than DOOR32.SYS by 50 seconds"},
                      LeftoverCase{"BothWrittenForThisCallDoor32SysFirst", 1, 0, "Margaret Hamilton", "DOOR32.SYS",
                                   "first in the search order; DOOR.SYS passed over, written with it (1 second "
                                   "later)"},
                      LeftoverCase{"DoorSys90SecondsInTheFutureIsPassedOver", 0, -90, "Margaret Hamilton",
                                   "DOOR32.SYS",
                                   "first in the search order; DOOR.SYS passed over, dated 1 minute after the "
                                   "door's start"},
                      LeftoverCase{"DoorSysAnHourInTheFutureIsPassedOver", 0, -4000, "Margaret Hamilton",
                                   "DOOR32.SYS",
                                   "first in the search order; DOOR.SYS passed over, dated 1 hour after the "
                                   "door's start"}),
    [](const ::testing::TestParamInfo<LeftoverCase>& info) { return std::string(info.param.name); });

// A folder that exists but holds no drop file is said to be just that, with
// the names the door looked for.
TEST(MissingDropFileTest, AFolderWithoutADropFileIsNamedWithTheNamesLookedFor) {
  TempFolder folder;
  const std::string config = ShopWithNodeFolder(folder, "node2");
  folder.Write("node2/USERS.SYS", UsersSys());
  const DoorLaunch launch = LaunchIn(folder, DoorLaunch::Stdio::Pipes,
                                     {"-D", folder.Path() + "/node2", "-N", "2", config});
  BoardSession s(launch);
  EXPECT_EQ(s.WaitExit(), 53);
  EXPECT_EQ(s.Stderr(),
            "File not found.\n"
            "Please notify SysOp: Program failure in Main Module of Vendaric.\n"
            "Error # 53 in line 1.\n"
            "vendaric: no drop file in folder " + folder.Path() + "/node2 (looked for DOOR32.SYS, DOOR.SYS, "
            "DORINFO2.DEF, DORINFO1.DEF, PCBOARD.SYS, SFDOORS.DAT, CALLINFO.BBS, CHAIN.TXT; upper or lower case)\n");
  EXPECT_TRUE(s.Output().empty());
}

}  // namespace
}  // namespace vendaric
