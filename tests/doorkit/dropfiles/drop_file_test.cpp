// Drop files as boards really write them, damaged ones included, against the
// caller the door must see; the folder search and the read-only read.
#include "doorkit/dropfiles/drop_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>
#include <ostream>
#include <sstream>
#include <vector>

#include "doorkit/base/ascii.h"
#include "doorkit/base/failure.h"

namespace vendaric {
namespace {

using Lines = std::vector<std::string>;

// Every line gets the line end, the last one too. A case that needs a file without the final line
// end therefore cuts the last two bytes off again.
std::string Joined(const Lines& lines, const char* eol = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + eol;
  return text;
}

/// The lines with some of them (1-based) replaced.
Lines With(Lines lines, const std::map<std::size_t, std::string>& changes) {
  for (const auto& [n, text] : changes) lines.at(n - 1) = text;
  return lines;
}

/// The first n lines, as from a writer that stopped there.
Lines Cut(const Lines& lines, std::size_t n) { return Lines(lines.begin(), lines.begin() + n); }

// The added strings are empty, so Joined turns them into bare line ends: 31 lines with 21 blank
// ones give a file as long as the full 52-line form that still holds no alias.
Lines Padded(Lines lines, std::size_t blank_lines) {
  lines.insert(lines.end(), blank_lines, "");
  return lines;
}

// ---- Fixtures written from the formats' line tables ------------------------
// clang-format off

const Lines kDoorSys = {
    "COM1:", "38400", "8", "3", "38400", "Y", "N", "Y", "Y", "Ada Lovelace",         // 1-10
    "London, UK", "555-201-3344", "555-201-9988", "SECRET", "50", "12", "12/20/26",  // 11-17
    "2700", "45", "GR", "24", "N", "1,2,3", "1", "12/31/27", "7", "Z", "0", "0",      // 18-29
    "0", "9999", "01/01/70", "C:\\BBS\\", "C:\\BBS\\GEN\\", "Sam Sysop", "Countess",  // 30-36
    "00:00", "Y", "N", "Y", "7", "0", "12/20/26", "09:30", "08:00", "100", "0", "0",  // 37-48
    "0", "a comment", "4", "9"};                                                      // 49-52

const Lines kDoorWay = {"Grace Hopper", "1", "2400", "30", "M", "S"};

const Lines kDorInfo = {"Blue Heron BBS", "SAM", "SYSOP", "COM2", "19200 BAUD,N,8,1", "0",
                        "GRACE", "HOPPER", "ARLINGTON, VA", "1", "50", "42", "-1"};

const Lines kCallInfo = {
    "Grace Hopper", "3", "Arlington", "50", "25", "MONO", "PW", "12", "0", "09:30",     // 1-10
    "09:30 12/22/26", "A", "0", "0", "0", "0", "703-555-0142", "12/22/26 09:30",       // 11-18
    "EXPERT", "Zmodem", "12/20/26", "10", "24", "100", "0", "0", "8", "REMOTE",        // 19-28
    "COM1", "01/01/70", "9600", "TRUE", "Normal Connection", "12/22/26 09:30", "4", "1"};

const Lines kSfDoors = {
    "17", "Grace Hopper", "PW", "Grace", "14400", "1", "33", "34200", "C:\\SF", "FALSE",  // 1-10
    "50", "0", "0", "60", "33000", "0", "FALSE", "FALSE", "FALSE", "38400", "TRUE",      // 11-21
    "1", "1", "2", "10", "0", "1000", "0", "0", "0", "(703) 555-0142", "Arlington, VA"};

const Lines kDoor32 = {"2", "5", "115200", "Mystic 1.12 A47", "1", "Grace Hopper",
                       "Amazing Grace", "50", "45", "1", "4"};

const Lines kChain = {
    "1", "AMAZING GRACE", "Grace Hopper", "", "45", "F", "      0.00", "12/20/26", "80",  // 1-9
    "25", "50", "0", "0", "1", "1", "    3600.00", "gfiles/", "data/", "log", "38400",   // 10-20
    "1", "Blue Heron BBS", "Sam Sysop", "34200", "120", "0", "0", "0", "0", "8N1",       // 21-30
    "38400", "0", "N", "N", "N", "", ""};

// clang-format on

/// A PCBOARD.SYS of the 14.x layout: ASCII booleans, space-padded texts,
/// 16-bit little-endian numbers.
struct PcBoard {
  // 'Y' reads as ANSI and '7' as a caller without graphics; 'G' is no value of this field and
  // makes the parser refuse the file.
  char graphics = 'Y';
  // Five bytes wide in the record, so "Local" just fits. That word in place of a rate means a
  // local caller with rate 0.
  std::string connect = "14400";
  std::string name = "GRACE HOPPER";
  // Signed, as the cases need negative values: 40 minutes become 2400 seconds, -12 count as 0
  // left, and 1000 become 60000, more than a signed 16-bit number of seconds could hold.
  std::int16_t minutes = 40;
  char node = 3;  // binary, as Synchronet and WWIV write it
  // The cases use 128, the least the parser takes, and 256 for a file with a second block, which
  // must not change what is read.
  std::size_t size = 128;

  std::string Bytes() const {
    // At least 128 bytes are laid out whatever the size, since the fields below reach up to byte
    // 125; a smaller size is cut at the end.
    std::string b(std::max<std::size_t>(size, 128), ' ');
    // Replaces exactly `width` bytes, cutting a longer text and padding a shorter one with blanks,
    // so the record keeps its length and the fields after it stay in place. "9600" in the five
    // bytes at 18 is written with one blank behind it.
    auto put = [&b](std::size_t at, std::string_view text, std::size_t width) {
      b.replace(at, width,
                std::string(text.substr(0, width)) +
                    std::string(width - std::min(width, text.size()), ' '));
    };
    put(0, "-1", 2);
    put(2, " 0", 2);
    put(4, "-1", 2);
    put(6, " 0", 2);
    put(9, "-1", 2);
    b[11] = graphics;
    b[12] = 'A';
    put(13, "38400", 5);
    put(18, connect, 5);
    // The first name has a field of its own; it becomes the caller's name when the full name at 84
    // is blank.
    put(25, "GRACE", 15);
    put(84, name, 25);
    // Low byte first: 40 is written as 28 00, 1000 as E8 03 and -12 as F4 FF in hexadecimal. The
    // masks keep a negative number's sign bits out of the single bytes.
    b[109] = static_cast<char>(minutes & 0xFF);
    b[110] = static_cast<char>((minutes >> 8) & 0xFF);
    b[111] = node;
    // The COM port as a digit. The parser also takes it as the binary byte 1, but refuses a letter
    // here.
    b[125] = '1';
    b.resize(size);
    return b;
  }
};

/// USERS.SYS: a 40-byte header, then NUL-terminated name and phones.
std::string UsersSys(std::string_view name, std::string_view business, std::string_view home) {
  // The zeros that fill the record also end its texts. The business phone at 104 has 14 bytes
  // before the home phone at 118 begins, so the 12-character numbers of the cases keep a zero
  // behind them.
  std::string b(258, '\0');
  b[0] = static_cast<char>(145 & 0xFF);
  b.replace(40, name.size(), name);
  b.replace(104, business.size(), business);
  b.replace(118, home.size(), home);
  return b;
}

/// The older 128-byte PCBOARD.SYS: the name at position 15, baud as 4
/// characters at 11, times as binary reals.
std::string OldPcBoardSys() {
  // The ten characters of flags end in "N" at byte 9 and the rate starts at byte 10, so a reader
  // of the newer layout finds "N2" in the two bytes where it wants a flag of "-1" or " 0". This is
  // the misfit that the note for this file quotes.
  std::string b(128, '\0');
  b.replace(0, 10, "-1-1 0 0 N");
  b.replace(10, 4, "2400");
  b.replace(14, 25, "GRACE HOPPER             ");
  return b;
}

/// The failure the parser refuses the contents with, or nullopt when it reads a caller.
std::optional<DoorFailure> Refusal(DropFormat format, const std::string& contents) {
  // Only DoorFailure is caught, the way in which a parser says no. Another exception leaves this
  // function and fails the test that called it.
  try {
    ParseDropFile(format, contents);
  } catch (const DoorFailure& failure) {
    return failure;
  }
  return std::nullopt;
}

// ---- The caller the door must see -------------------------------------------

struct Seen {
  std::string real_name, alias, phone;
  // No value means that the file gives no usable time, which is not the same as 0, a caller with
  // no time left.
  std::optional<long> seconds;
  bool ansi;
  // Node 0 stands for unknown and socket -1 for none, so neither can be mistaken for a value read
  // from a file.
  int node, socket;
  bool local;
  long baud;
  // Compares the members one by one in their order. A member added to the struct takes part at
  // once, but PrintTo and SeenOf must be extended by hand.
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this function by its name and argument type and calls it when a comparison
// fails, so the message shows readable fields rather than raw bytes.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{" << s.real_name << " / " << s.alias << ", phone '" << s.phone << "', seconds "
      << (s.seconds ? std::to_string(*s.seconds) : "none") << ", ansi " << s.ansi << ", node "
      << s.node << ", socket " << s.socket << ", local " << s.local << ", baud " << s.baud << "}";
}

// The values are matched to the members by position alone, so this order must follow the
// declaration. Node and socket are both int and stand side by side: swapped, they would still
// compile.
Seen SeenOf(const CallerRecord& c) {
  return {c.real_name, c.alias,         c.phone, c.seconds_left, c.ansi,
          c.node,      c.socket_handle, c.local, c.baud};
}

// For rows whose time is unknown: the file stops before the time, or holds a fixed figure that a
// board writes for each caller, such as 546 minutes.
const std::optional<long> kNone = std::nullopt;
const char* const kAda = "Ada Lovelace";
const char* const kGrace = "Grace Hopper";

// One file and the caller expected from it. Most rows start from a good sample and change a line
// or two, so a failing row points at the rule for those lines.
struct DropCase {
  const char* what;
  DropFormat format;
  std::string contents;
  Seen seen;
  // The bytes of the file that belongs beside the drop file, here a USERS.SYS. The default lets
  // rows without one leave the member out.
  std::string companion = {};
};

std::vector<DropCase> DropCases() {
  using F = DropFormat;
  const Seen ada = {kAda, "Countess", "555-201-3344", 2700, true, 3, -1, false, 38400};
  // Works on a copy, so that a change made for one row does not reach the next.
  auto ada_with = [&ada](auto change) {
    Seen s = ada;
    change(s);
    return s;
  };
  return {
      // DOOR.SYS: the 52-line form and the shorter and older ones.
      {"DOOR.SYS 52 lines, CR LF", F::DoorSys, Joined(kDoorSys), ada},
      {"DOOR.SYS LF only (Synchronet native)", F::DoorSys, Joined(kDoorSys, "\n"), ada},
      {"DOOR.SYS last line without a line end", F::DoorSys,
       Joined(kDoorSys).substr(0, Joined(kDoorSys).size() - 2), ada},
      {"DOOR.SYS 31-line form: no alias line", F::DoorSys, Joined(Cut(kDoorSys, 31)),
       ada_with([](Seen& s) { s.alias = kAda; })},
      {"DOOR.SYS 31 lines padded with 21 empty ones", F::DoorSys,
       Joined(Padded(Cut(kDoorSys, 31), 21)), ada_with([](Seen& s) { s.alias = kAda; })},
      {"DOOR.SYS stops after the graphics line", F::DoorSys, Joined(Cut(kDoorSys, 20)),
       ada_with([](Seen& s) { s.alias = kAda; })},
      {"DOOR.SYS stops after the phone: time unknown, ANSI by default", F::DoorSys,
       Joined(Cut(kDoorSys, 12)), ada_with([](Seen& s) {
         s.alias = kAda;
         s.seconds = std::nullopt;
       })},
      {"DOOR.SYS padded with NULs and an end-of-file byte", F::DoorSys,
       Joined(kDoorSys) + std::string(100, '\0') + "\x1A", ada},
      {"DOOR.SYS extra lines are ignored", F::DoorSys, Joined(Padded(kDoorSys, 30)) + "junk\r\n",
       ada},
      {"DOOR.SYS padded lines", F::DoorSys,
       Joined(With(kDoorSys, {{4, "  3 "}, {10, "  Ada Lovelace  "}, {18, "   2700"}})), ada},
      // Texts keep printable characters only: escapes, BEL, CR, BS and DEL
      // would act on the caller's screen and sit in the order log.
      {"DOOR.SYS control bytes in the name, phone and alias are dropped", F::DoorSys,
       Joined(With(kDoorSys, {{10, "\x1b[2J\x07" "Ada\tLove\x08\x7flace\r"},
                              {12, "555-\x1b[1m201-3344\x1b"},
                              {36, "Count\x1b]0;owned\x07" "ess\xff"}})),
       ada_with([](Seen& s) {
         // The tab becomes a blank, while ESC, BEL, BS, DEL and CR vanish. Just the control byte
         // of an escape sequence goes: "[2J" stays behind as harmless text in the name. In the
         // alias the byte 0xFF is dropped too.
         s.real_name = "[2JAda Lovelace";
         s.alias = "Count]0;ownedess";
         s.phone = "555-[1m201-3344";
       })},
      {"DOOR.SYS huge conference line is cut, later lines still read", F::DoorSys,
       Joined(With(kDoorSys, {{23, std::string(200000, '1')}})), ada},
      {"DOOR.SYS 1988 form: line 5 Y is 19200 when line 2 is no rate", F::DoorSys,
       Joined(With(Cut(kDoorSys, 31), {{2, "0"}, {5, "Y"}})), ada_with([](Seen& s) {
         s.alias = kAda;
         s.baud = 19200;
       })},
      {"DOOR.SYS 1988 form: line 5 N keeps line 2", F::DoorSys,
       Joined(With(Cut(kDoorSys, 31), {{2, "2400"}, {5, "N"}})), ada_with([](Seen& s) {
         s.alias = kAda;
         s.baud = 2400;
       })},
      {"DOOR.SYS COM0: is local", F::DoorSys, Joined(With(kDoorSys, {{1, "COM0:"}})),
       ada_with([](Seen& s) { s.local = true; })},
      {"DOOR.SYS COM0:SOCKET7 names the socket", F::DoorSys,
       Joined(With(kDoorSys, {{1, "COM0:SOCKET7"}})), ada_with([](Seen& s) { s.socket = 7; })},
      {"DOOR.SYS WWIV: COM1 without colon, real name on line 13", F::DoorSys,
       Joined(With(kDoorSys, {{1, "COM1"}, {13, kAda}, {14, "X"}})), ada},
      {"DOOR.SYS WWIV: no home phone, the name on line 13 is no phone", F::DoorSys,
       Joined(With(kDoorSys, {{1, "COM1"}, {12, ""}, {13, "ADA LOVELACE"}})),
       ada_with([](Seen& s) { s.phone = ""; })},
      {"DOOR.SYS home phone placeholder falls back to the data phone", F::DoorSys,
       Joined(With(kDoorSys, {{12, "000-000-0000"}})),
       ada_with([](Seen& s) { s.phone = "555-201-9988"; })},
      {"DOOR.SYS enigma: fixed phones, 15360 s, 256 min", F::DoorSys,
       Joined(With(
           kDoorSys,
           {{12, "123-456-7890"}, {13, "123-456-7890"}, {14, "NOPE"}, {18, "15360"}, {19, "256"}})),
       ada_with([](Seen& s) {
         // The 15360 seconds are the 256 minutes of the next line, 256 times 60. This pair is
         // taken for a board's fixed figure and not for the caller's time, so the time is unknown.
         // The number 123-456-7890 on both phone lines is a placeholder and gives no phone.
         s.phone = "";
         s.seconds = std::nullopt;
       })},
      {"DOOR.SYS Magicka: phones 00-0000-0000", F::DoorSys,
       Joined(With(kDoorSys, {{12, "00-0000-0000"}, {13, "00-0000-0000"}})),
       ada_with([](Seen& s) { s.phone = ""; })},
      {"DOOR.SYS seconds past 16 bits are kept", F::DoorSys,
       Joined(With(kDoorSys, {{18, "99999"}, {19, "1666"}})),
       ada_with([](Seen& s) { s.seconds = 99999; })},
      {"DOOR.SYS seconds above 32767 minutes are clamped", F::DoorSys,
       Joined(With(kDoorSys, {{18, "99999999"}, {19, "1666666"}})),
       ada_with([](Seen& s) { s.seconds = 32767L * 60; })},
      {"DOOR.SYS negative time is none left", F::DoorSys,
       Joined(With(kDoorSys, {{18, "-120"}, {19, "-2"}})),
       ada_with([](Seen& s) { s.seconds = 0; })},
      {"DOOR.SYS seconds unreadable: minutes count", F::DoorSys,
       Joined(With(kDoorSys, {{18, "lots"}, {19, "20"}})),
       ada_with([](Seen& s) { s.seconds = 1200; })},
      {"DOOR.SYS no readable time at all", F::DoorSys,
       Joined(With(kDoorSys, {{18, ""}, {19, "?"}})),
       ada_with([](Seen& s) { s.seconds = std::nullopt; })},
      {"DOOR.SYS NG is no graphics", F::DoorSys, Joined(With(kDoorSys, {{20, "NG"}})),
       ada_with([](Seen& s) { s.ansi = false; })},
      {"DOOR.SYS 7E is no graphics", F::DoorSys, Joined(With(kDoorSys, {{20, "7E"}})),
       ada_with([](Seen& s) { s.ansi = false; })},
      {"DOOR.SYS RIP has ANSI", F::DoorSys, Joined(With(kDoorSys, {{20, "RIP"}})), ada},
      {"DOOR.SYS unreadable graphics keeps ANSI", F::DoorSys, Joined(With(kDoorSys, {{20, "??"}})),
       ada},
      {"DOOR.SYS blank name line: the alias stands in", F::DoorSys,
       Joined(With(kDoorSys, {{10, ""}})), ada_with([](Seen& s) { s.real_name = "Countess"; })},
      {"DOOR.SYS non-numbers for node and baud", F::DoorSys,
       Joined(With(kDoorSys, {{2, "fast"}, {4, "one"}, {5, "N"}})), ada_with([](Seen& s) {
         s.node = 0;
         s.baud = 0;
       })},
      {"DOOR.SYS CP437 name bytes pass as they stand", F::DoorSys,
       Joined(With(kDoorSys, {{10, "Ren\x82 Mar\x8An"}, {36, ""}})),
       ada_with([](Seen& s) { s.real_name = s.alias = "Ren\x82 Mar\x8An"; })},
      // DoorWay's six-line DOOR.SYS.
      {"DoorWay DOOR.SYS",
       F::DoorSys,
       Joined(kDoorWay),
       {kGrace, kGrace, "", 1800, false, 0, -1, false, 2400}},
      {"DoorWay DOOR.SYS local, graphics",
       F::DoorSys,
       Joined(With(kDoorWay, {{2, "0"}, {3, "0"}, {5, "G"}})),
       {kGrace, kGrace, "", 1800, true, 0, -1, true, 0}},
      // DORINFOn.DEF
      {"DORINFO",
       F::DorInfo,
       Joined(kDorInfo),
       {"GRACE HOPPER", "GRACE HOPPER", "", 2520, true, 0, -1, false, 19200}},
      {"DORINFO without the FOSSIL line, LF",
       F::DorInfo,
       Joined(Cut(kDorInfo, 12), "\n"),
       {"GRACE HOPPER", "GRACE HOPPER", "", 2520, true, 0, -1, false, 19200}},
      {"DORINFO local: COM0, 0 BAUD",
       F::DorInfo,
       Joined(With(kDorInfo, {{4, "COM0"}, {5, "0 BAUD,N,8,1"}})),
       {"GRACE HOPPER", "GRACE HOPPER", "", 2520, true, 0, -1, true, 0}},
      {"DORINFO enigma: graphics 2, fixed 546 minutes",
       F::DorInfo,
       Joined(With(kDorInfo, {{10, "2"}, {12, "546"}})),
       {"GRACE HOPPER", "GRACE HOPPER", "", kNone, true, 0, -1, false, 19200}},
      {"DORINFO one-word name, no graphics, negative minutes",
       F::DorInfo,
       Joined(With(kDorInfo, {{8, ""}, {10, "0"}, {12, "-5"}})),
       {"GRACE", "GRACE", "", 0, false, 0, -1, false, 19200}},
      {"DORINFO control bytes in the names are dropped, the CP437 letters kept",
       F::DorInfo,
       Joined(With(kDorInfo, {{7, "GR\x1b" "ACE"}, {8, "HOPP\x82R\x0c"}})),
       {"GRACE HOPP\x82R", "GRACE HOPP\x82R", "", 2520, true, 0, -1, false, 19200}},
      {"DORINFO stops after the first name",
       F::DorInfo,
       Joined(Cut(kDorInfo, 7)),
       {"GRACE", "GRACE", "", kNone, true, 0, -1, false, 19200}},
      // CALLINFO.BBS
      {"CALLINFO",
       F::CallInfo,
       Joined(kCallInfo),
       {kGrace, kGrace, "703-555-0142", 1500, false, 4, -1, false, 9600}},
      {"CALLINFO local code 5, COLOR",
       F::CallInfo,
       Joined(With(kCallInfo, {{2, "5"}, {6, "COLOR"}, {28, "LOCAL"}})),
       {kGrace, kGrace, "703-555-0142", 1500, true, 4, -1, true, 0}},
      {"CALLINFO WWIV's deviations do not disturb",
       F::CallInfo,
       Joined(With(kCallInfo, {{3, " "}, {7, "X"}, {11, "0"}, {27, "8N1"}, {29, "1"}})),
       {kGrace, kGrace, "703-555-0142", 1500, false, 4, -1, false, 9600}},
      {"CALLINFO code 7 takes the rate from line 31",
       F::CallInfo,
       Joined(With(kCallInfo, {{2, "7"}, {31, "57600"}})),
       {kGrace, kGrace, "703-555-0142", 1500, false, 4, -1, false, 57600}},
      {"CALLINFO stops after the time",
       F::CallInfo,
       Joined(Cut(kCallInfo, 5)),
       {kGrace, kGrace, "", 1500, true, 0, -1, false, 9600}},
      // SFDOORS.DAT
      {"SFDOORS",
       F::SfDoors,
       Joined(kSfDoors),
       {kGrace, kGrace, "(703) 555-0142", 1980, false, 2, -1, false, 14400}},
      {"SFDOORS local baud 0, ANSI TRUE",
       F::SfDoors,
       Joined(With(kSfDoors, {{5, "0"}, {10, "TRUE"}})),
       {kGrace, kGrace, "(703) 555-0142", 1980, true, 2, -1, true, 0}},
      {"SFDOORS stops after the ANSI line",
       F::SfDoors,
       Joined(Cut(kSfDoors, 10)),
       {kGrace, kGrace, "", 1980, false, 0, -1, false, 14400}},
      // PCBOARD.SYS, with and without USERS.SYS
      {"PCBOARD.SYS 128 bytes",
       F::PcBoardSys,
       PcBoard{}.Bytes(),
       {"GRACE HOPPER", "GRACE HOPPER", "", 2400, true, 3, -1, false, 14400}},
      {"PCBOARD.SYS 14.5 with the second block",
       F::PcBoardSys,
       PcBoard{.size = 256}.Bytes(),
       {"GRACE HOPPER", "GRACE HOPPER", "", 2400, true, 3, -1, false, 14400}},
      {"PCBOARD.SYS control bytes in the name and USERS.SYS phone are dropped",
       F::PcBoardSys,
       PcBoard{.name = "GRACE\x1b[5m HOPPER\x07"}.Bytes(),
       {"GRACE[5m HOPPER", "GRACE[5m HOPPER", "703-555-0142", 2400, true, 3, -1, false, 14400},
       UsersSys("GRACE[5m HOPPER", "", "703-\x08" "555-0142\x7f")},
      {"PCBOARD.SYS node as an ASCII digit",
       F::PcBoardSys,
       PcBoard{.node = '7'}.Bytes(),
       {"GRACE HOPPER", "GRACE HOPPER", "", 2400, true, 7, -1, false, 14400}},
      {"PCBOARD.SYS node blank, negative minutes",
       F::PcBoardSys,
       PcBoard{.minutes = -12, .node = ' '}.Bytes(),
       {"GRACE HOPPER", "GRACE HOPPER", "", 0, true, 0, -1, false, 14400}},
      {"PCBOARD.SYS local, 7E1 graphics, minutes past the 16-bit seconds",
       F::PcBoardSys,
       PcBoard{.graphics = '7', .connect = "Local", .minutes = 1000}.Bytes(),
       {"GRACE HOPPER", "GRACE HOPPER", "", 60000, false, 3, -1, true, 0}},
      {"PCBOARD.SYS blank full name: the first name",
       F::PcBoardSys,
       PcBoard{.name = ""}.Bytes(),
       {"GRACE", "GRACE", "", 2400, true, 3, -1, false, 14400}},
      {"PCBOARD.SYS with USERS.SYS: the home phone",
       F::PcBoardSys,
       PcBoard{}.Bytes(),
       {"GRACE HOPPER", "GRACE HOPPER", "703-555-0142", 2400, true, 3, -1, false, 14400},
       UsersSys("GRACE HOPPER", "703-555-9999", "703-555-0142")},
      {"PCBOARD.SYS with USERS.SYS: no home phone, the business one",
       F::PcBoardSys,
       PcBoard{}.Bytes(),
       {"GRACE HOPPER", "GRACE HOPPER", "703-555-9999", 2400, true, 3, -1, false, 14400},
       UsersSys("GRACE HOPPER", "703-555-9999", "")},
      {"PCBOARD.SYS with another caller's USERS.SYS: no phone",
       F::PcBoardSys,
       PcBoard{}.Bytes(),
       {"GRACE HOPPER", "GRACE HOPPER", "", 2400, true, 3, -1, false, 14400},
       UsersSys("ADA LOVELACE", "555-201-9988", "555-201-3344")},
      {"PCBOARD.SYS with a short USERS.SYS: no phone",
       F::PcBoardSys,
       PcBoard{}.Bytes(),
       {"GRACE HOPPER", "GRACE HOPPER", "", 2400, true, 3, -1, false, 14400},
       UsersSys("GRACE HOPPER", "", "703-555-0142").substr(0, 100)},
      // DOOR32.SYS
      {"DOOR32.SYS",
       F::Door32Sys,
       Joined(kDoor32),
       {kGrace, "Amazing Grace", "", 2700, true, 4, 5, false, 115200}},
      {"DOOR32.SYS WWIV: comm type 0 with a socket, seconds on line 9",
       F::Door32Sys,
       Joined(With(kDoor32, {{1, "0"}, {4, "WWIV 5.7.2"}, {9, "2700"}}), "\n"),
       {kGrace, "Amazing Grace", "", 2700, true, 4, 5, true, 115200}},
      {"DOOR32.SYS enigma: handle -1, 546 minutes",
       F::Door32Sys,
       Joined(With(kDoor32, {{2, "-1"}, {4, "ENiGMA-BBS"}, {9, "546"}})),
       {kGrace, "Amazing Grace", "", kNone, true, 4, -1, false, 115200}},
      {"DOOR32.SYS Synchronet stdio, LF, ASCII caller",
       F::Door32Sys,
       Joined(With(kDoor32, {{1, "0"}, {2, "-1"}, {10, "0"}}), "\n"),
       {kGrace, "Amazing Grace", "", 2700, false, 4, -1, true, 115200}},
      {"DOOR32.SYS EleBBS empty 12th line, RIP emulation",
       F::Door32Sys,
       Joined(Padded(With(kDoor32, {{10, "3"}}), 1)),
       {kGrace, "Amazing Grace", "", 2700, true, 4, 5, false, 115200}},
      {"DOOR32.SYS minutes past the 16-bit seconds",
       F::Door32Sys,
       Joined(With(kDoor32, {{9, "999"}})),
       {kGrace, "Amazing Grace", "", 59940, true, 4, 5, false, 115200}},
      {"DOOR32.SYS stops after the real name",
       F::Door32Sys,
       Joined(Cut(kDoor32, 6)),
       {kGrace, kGrace, "", kNone, true, 0, 5, false, 115200}},
      // CHAIN.TXT
      {"CHAIN.TXT WWIV, seconds as a padded float",
       F::ChainTxt,
       Joined(kChain),
       {kGrace, "AMAZING GRACE", "", 3600, true, 0, -1, false, 38400}},
      {"CHAIN.TXT Synchronet 30 lines, LF, integer seconds",
       F::ChainTxt,
       Joined(With(Cut(kChain, 30), {{16, "1800"}}), "\n"),
       {kGrace, "AMAZING GRACE", "", 1800, true, 0, -1, false, 38400}},
      {"CHAIN.TXT local KB, no ANSI",
       F::ChainTxt,
       Joined(With(kChain, {{14, "0"}, {15, "0"}, {20, "KB"}})),
       {kGrace, "AMAZING GRACE", "", 3600, false, 0, -1, true, 0}},
      {"CHAIN.TXT no real name: the alias",
       F::ChainTxt,
       Joined(With(kChain, {{3, ""}})),
       {"AMAZING GRACE", "AMAZING GRACE", "", 3600, true, 0, -1, false, 38400}},
  };
}

// Feeds the contents straight to the parser, with no file on disk, so neither the search nor the
// node hint plays a part.
TEST(DropFile, EachWriterGivesTheCallerTheDoorMustSee) {
  for (const auto& c : DropCases()) {
    SCOPED_TRACE(c.what);
    // The try stands inside the loop, so that a file refused by mistake fails its own row and the
    // rows after it still run.
    try {
      CallerRecord caller = ParseDropFile(c.format, c.contents, c.companion);
      EXPECT_EQ(SeenOf(caller), c.seen);
      // The format is not part of Seen, so it is compared on its own.
      EXPECT_EQ(caller.format, c.format);
    } catch (const DoorFailure& failure) {
      ADD_FAILURE() << "refused with error " << failure.error_number;
    }
  }
}

// Seen does not carry the comm type, so it is checked here. The three valid values pass through as
// they are; a format that has no such line, like DOOR.SYS, leaves -1.
TEST(DropFile, DoorThirtyTwoCommType) {
  const std::pair<const char*, int> table[] = {{"0", 0}, {"1", 1}, {"2", 2}};
  for (const auto& [line1, comm_type] : table) {
    SCOPED_TRACE(line1);
    EXPECT_EQ(ParseDropFile(DropFormat::Door32Sys, Joined(With(kDoor32, {{1, line1}}))).comm_type,
              comm_type);
  }
  EXPECT_EQ(ParseDropFile(DropFormat::DoorSys, Joined(kDoorSys)).comm_type, -1);
}

struct RefusedCase {
  const char* what;
  DropFormat format;
  std::string contents;
  int error_number;
};

TEST(DropFile, FilesThatAreNotTheirFormatAreRefused) {
  using F = DropFormat;
  std::string with_nul = Joined(kDoorSys);
  // Index 3 is the digit of "COM1:", so the first line itself holds the NUL. NULs after the last
  // line are mere padding and are accepted, as the DropCases show.
  with_nul[3] = '\0';
  const RefusedCase cases[] = {
      {"empty DOOR.SYS", F::DoorSys, "", 62},
      {"DOOR.SYS ends before the name", F::DoorSys, Joined(Cut(kDoorSys, 9)), 62},
      {"DOOR.SYS without any name", F::DoorSys, Joined(With(kDoorSys, {{10, ""}, {36, " "}})), 63},
      {"DOOR.SYS with a blank first line", F::DoorSys, "\r\n" + Joined(kDoorSys), 63},
      {"DOOR.SYS with a damaged port line is no DoorWay file", F::DoorSys,
       Joined(With(kDoorSys, {{1, "XYZ"}})), 63},
      {"DOOR.SYS with binary bytes", F::DoorSys, with_nul, 63},
      {"DoorWay with a port that is no port", F::DoorSys, Joined(With(kDoorWay, {{2, "COM1"}})),
       63},
      {"DORINFO that stops before the caller", F::DorInfo, Joined(Cut(kDorInfo, 6)), 62},
      {"DORINFO with neither port nor rate", F::DorInfo,
       Joined(With(kDorInfo, {{4, "Grace"}, {5, "Hopper"}})), 63},
      {"CALLINFO with a baud code that is none", F::CallInfo,
       Joined(With(kCallInfo, {{2, "fast"}})), 63},
      {"CALLINFO of one line", F::CallInfo, "Grace Hopper\r\n", 62},
      {"SFDOORS without a user number", F::SfDoors, Joined(With(kSfDoors, {{1, "Grace"}})), 63},
      {"DOOR32.SYS comm type out of range", F::Door32Sys, Joined(With(kDoor32, {{1, "7"}})), 63},
      {"DOOR32.SYS that is a DOOR.SYS", F::Door32Sys, Joined(kDoorSys), 63},
      {"DOOR32.SYS ends before the real name", F::Door32Sys, Joined(Cut(kDoor32, 5)), 62},
      {"CHAIN.TXT without a user number", F::ChainTxt, Joined(With(kChain, {{1, ""}})), 63},
      {"PCBOARD.SYS shorter than 128 bytes", F::PcBoardSys, PcBoard{}.Bytes().substr(0, 127), 62},
      {"PCBOARD.SYS of the pre-14 layout", F::PcBoardSys, OldPcBoardSys(), 63},
      {"PCBOARD.SYS with a graphics byte that is none", F::PcBoardSys,
       PcBoard{.graphics = 'G'}.Bytes(), 63},
      {"PCBOARD.SYS that is a text file", F::PcBoardSys, Joined(kDoorSys), 63},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto refusal = Refusal(c.format, c.contents);
    // The optional must not be used when it is empty, so a file that was read after all is
    // reported here and its row left.
    if (!refusal) {
      ADD_FAILURE() << "read as a caller";
      continue;
    }
    EXPECT_EQ(refusal->error_number, c.error_number);
  }
}

// A file of one format saved under another's name, or damaged where its format
// keeps numbers, flags, ports and dates: refused, and the note names the first
// line (or byte) that does not fit.
struct MisfitCase {
  const char* what;
  DropFormat format;
  std::string contents;
  int error_number;
  // Compared as a whole, so a change of wording in the parser has to be made here too. Text
  // formats count lines from 1, while PCBOARD.SYS counts bytes from 0.
  std::string note;
};

TEST(DropFile, AFileOfAnotherShapeIsRefusedAtItsFirstMisfit) {
  using F = DropFormat;
  std::string pcboard_dte = PcBoard{}.Bytes();
  // Five bytes for five, so the later fields keep their positions and the DTE rate at byte 13 is
  // the only thing wrong.
  pcboard_dte.replace(13, 5, "GRACE");
  std::string pcboard_port = PcBoard{}.Bytes();
  pcboard_port[125] = 'x';
  std::string nul_in_line_2 = Joined(kDoorSys);
  nul_in_line_2[std::string("COM1:\r\n38").size()] = '\0';
  const MisfitCase cases[] = {
      {"DOOR.SYS text as DORINFO1.DEF", F::DorInfo, Joined(kDoorSys), 63,
       "not a DORINFOn.DEF file: line 10 \"Ada Lovelace\", where the graphics mode belongs, is not a number"},
      {"DOOR32.SYS text as DORINFO1.DEF", F::DorInfo, Joined(kDoor32), 63,
       "not a DORINFOn.DEF file: line 4 \"Mystic 1.12 A47\", where the comm port belongs, is not a COM port"},
      {"DORINFO with a blank port line", F::DorInfo, Joined(With(kDorInfo, {{4, ""}})), 63,
       "not a DORINFOn.DEF file: line 4 is blank where the comm port belongs (a COM port)"},
      {"DORINFO with words for the security level", F::DorInfo, Joined(With(kDorInfo, {{11, "high"}})), 63,
       "not a DORINFOn.DEF file: line 11 \"high\", where the security level belongs, is not a number"},
      {"CHAIN.TXT text as DOOR32.SYS", F::Door32Sys, Joined(kChain), 63,
       "not a DOOR32.SYS file: line 2 \"AMAZING GRACE\", where the comm handle belongs, is not a number"},
      {"DORINFO text as DOOR32.SYS", F::Door32Sys, Joined(kDorInfo), 63,
       "not a DOOR32.SYS file: line 1 \"Blue Heron BBS\", where the comm type belongs, is not a comm type "
       "0, 1 or 2"},
      {"DOOR32.SYS text as CHAIN.TXT", F::ChainTxt, Joined(kDoor32), 63,
       "not a CHAIN.TXT file: line 7 \"Amazing Grace\", where the gold belongs, is not a number"},
      {"SFDOORS.DAT text as CHAIN.TXT", F::ChainTxt, Joined(kSfDoors), 63,
       "not a CHAIN.TXT file: line 9 \"C:\\SF\", where the screen width belongs, is not a number"},
      {"CHAIN.TXT text as SFDOORS.DAT", F::SfDoors, Joined(kChain), 63,
       "not a SFDOORS.DAT file: line 6 \"F\", where the comm port belongs, is not a number"},
      {"SFDOORS with a flag that is no TRUE or FALSE", F::SfDoors, Joined(With(kSfDoors, {{17, "1"}})), 63,
       "not a SFDOORS.DAT file: line 17 \"1\", where the sysop-next flag belongs, is not TRUE or FALSE"},
      {"DOOR32.SYS text as CALLINFO.BBS", F::CallInfo, Joined(kDoor32), 63,
       "not a CALLINFO.BBS file: line 4 \"Mystic 1.12 A47\", where the security level belongs, is not a number"},
      {"CALLINFO with a graphics word that is none", F::CallInfo, Joined(With(kCallInfo, {{6, "ANSI"}})), 63,
       "not a CALLINFO.BBS file: line 6 \"ANSI\", where the graphics mode belongs, is not COLOR or MONO"},
      {"CALLINFO.BBS text as DOOR.SYS", F::DoorSys, Joined(kCallInfo), 63,
       "not a DOOR.SYS file: line 1 \"Grace Hopper\", where the comm port belongs, is not a COM port, and the "
       "file is no six-line DoorWay DOOR.SYS either (line 3 \"Arlington\", where the baud rate belongs, is "
       "not a number)"},
      {"DOOR.SYS with a name where a flag belongs", F::DoorSys, Joined(With(kDoorSys, {{7, "Ada"}})), 63,
       "not a DOOR.SYS file: line 7 \"Ada\", where the printer flag belongs, is not Y or N"},
      {"DOOR.SYS with words for the last call's date", F::DoorSys,
       Joined(With(kDoorSys, {{17, "yesterday"}})), 63,
       "not a DOOR.SYS file: line 17 \"yesterday\", where the date of the last call belongs, is not a date"},
      {"DOOR.SYS with a three-digit year", F::DoorSys, Joined(With(kDoorSys, {{17, "12/20/026"}})), 63,
       "not a DOOR.SYS file: line 17 \"12/20/026\", where the date of the last call belongs, is not a date"},
      {"DOOR.SYS with a CP437 letter in a flag: shown by its code", F::DoorSys,
       Joined(With(kDoorSys, {{6, "\xB0Y"}})), 63,
       "not a DOOR.SYS file: line 6 \"\\xB0Y\", where the sysop screen flag belongs, is not Y or N"},
      {"DOOR.SYS with a NUL inside", F::DoorSys, nul_in_line_2, 63,
       "not a DOOR.SYS file: line 2 holds NUL bytes, as a binary file does"},
      {"DOOR.SYS without any name", F::DoorSys, Joined(With(kDoorSys, {{10, ""}, {36, ""}})), 63,
       "not a DOOR.SYS file: it names no caller: every name line is blank"},
      {"empty DOOR.SYS", F::DoorSys, "", 62, "too short for a DOOR.SYS file: 0 lines, at least 10 needed"},
      {"DOOR32.SYS that stops at the user number", F::Door32Sys, Joined(Cut(kDoor32, 5)), 62,
       "too short for a DOOR32.SYS file: 5 lines, at least 6 needed"},
      {"PCBOARD.SYS of the pre-14 layout", F::PcBoardSys, OldPcBoardSys(), 63,
       "not a PCBOARD.SYS file: byte 9 \"N2\", where the error-correction flag belongs, is not -1 or \" 0\""},
      {"PCBOARD.SYS with a name where the DTE rate belongs", F::PcBoardSys, pcboard_dte, 63,
       "not a PCBOARD.SYS file: byte 13 \"GRACE\", where the DTE rate belongs, is not a number"},
      {"PCBOARD.SYS with a COM port that is no digit", F::PcBoardSys, pcboard_port, 63,
       "not a PCBOARD.SYS file: byte 125 \"x\", where the COM port belongs, is not a digit"},
      {"PCBOARD.SYS cut short", F::PcBoardSys, PcBoard{}.Bytes().substr(0, 100), 62,
       "too short for a PCBOARD.SYS file: 100 bytes, at least 128 needed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto refusal = Refusal(c.format, c.contents);
    if (!refusal) {
      ADD_FAILURE() << "read as a caller";
      continue;
    }
    EXPECT_EQ(refusal->error_number, c.error_number);
    // Checked apart from the number, since most of these cases share 63 and the note alone tells
    // them from one another.
    EXPECT_EQ(refusal->file_note, c.note);
  }
}

// What real boards write differently from the format documents must still be
// read: lower-case flags, local ports with and without the colon or as a bare
// 0, four-digit years, blank fields where numbers and flags belong.
TEST(DropFile, TheVariationsBoardsWriteStillFitTheirFormats) {
  using F = DropFormat;
  std::string pcboard_padded = PcBoard{.connect = "9600"}.Bytes();
  // The length is given because the string would otherwise end before the NUL. The DTE rate is
  // then padded with a NUL, while the connect rate set above is padded with a blank; both must
  // read as numbers.
  pcboard_padded.replace(13, 5, std::string("9600\0", 5));
  pcboard_padded[125] = '\x01';  // the port as a binary byte
  // These rows ask only whether the file is accepted; the values read from such files are the
  // business of DropCases. A reader made stricter to catch more misfits is most likely to fail
  // here.
  const std::tuple<const char*, DropFormat, std::string> cases[] = {
      {"DOOR.SYS lower-case flags", F::DoorSys,
       Joined(With(kDoorSys, {{6, "y"}, {7, "n"}, {8, "yes"}, {9, "No"}, {22, "n"}}))},
      {"DOOR.SYS blank flags, security and date", F::DoorSys,
       Joined(With(kDoorSys, {{6, ""}, {7, ""}, {15, ""}, {17, ""}}))},
      {"DOOR.SYS MBSE date MM-DD-YYYY", F::DoorSys, Joined(With(kDoorSys, {{17, "12-20-2026"}}))},
      {"DOOR.SYS Magicka date with a dotted year", F::DoorSys, Joined(With(kDoorSys, {{17, "1.1.71"}}))},
      {"DOOR.SYS COM0:STDIO", F::DoorSys, Joined(With(kDoorSys, {{1, "COM0:STDIO"}}))},
      {"DOOR.SYS a bare port 0", F::DoorSys, Joined(With(kDoorSys, {{1, "0"}}))},
      {"DOOR.SYS a bare port 1", F::DoorSys, Joined(With(kDoorSys, {{1, "1"}}))},
      {"DOOR.SYS placeholders past line 22 (zeros where dates and flags belong)", F::DoorSys,
       Joined(With(kDoorSys, {{25, "0"}, {32, "0"}, {37, "none"}, {38, "0"}, {39, "0"}, {40, "0"}}))},
      {"DORINFO COM0: with a colon", F::DorInfo, Joined(With(kDorInfo, {{4, "COM0:"}}))},
      {"DORINFO bare port 0", F::DorInfo, Joined(With(kDorInfo, {{4, "0"}, {5, "0 BAUD"}}))},
      {"DORINFO blank graphics, security and minutes", F::DorInfo,
       Joined(With(kDorInfo, {{10, ""}, {11, ""}, {12, ""}}))},
      {"DORINFO WWIV: the whole sysop name, no last name", F::DorInfo,
       Joined(With(kDorInfo, {{2, "SAM SYSOP"}, {3, ""}}))},
      {"SFDOORS lower-case true and false", F::SfDoors, Joined(With(kSfDoors, {{10, "true"}, {17, "false"}}))},
      {"CALLINFO WWIV: bare port, 8N1 data bits", F::CallInfo,
       Joined(With(kCallInfo, {{27, "8N1"}, {29, "1"}, {28, "local"}}))},
      {"DOOR32.SYS Windows handle and an empty 12th line", F::Door32Sys,
       Joined(Padded(With(kDoor32, {{2, "1234567"}}), 1))},
      {"CHAIN.TXT decimal seconds and KB baud", F::ChainTxt,
       Joined(With(kChain, {{16, "    3600.00"}, {20, "kb"}}))},
      {"PCBOARD.SYS speeds padded with NULs, the COM port in binary", F::PcBoardSys, pcboard_padded},
  };
  for (const auto& [what, format, contents] : cases) {
    SCOPED_TRACE(what);
    auto refusal = Refusal(format, contents);
    // GoogleTest evaluates the streamed text only when the expectation fails, which here means
    // that a refusal exists. So the optional is not used while it is empty.
    EXPECT_FALSE(refusal.has_value()) << "refused with error " << refusal->error_number << ": "
                                      << refusal->file_note;
  }
}

TEST(DropFile, FormatFromFileName) {
  using F = DropFormat;
  // The last part of the path decides, in either case of letters. DORINFO must be followed by
  // exactly one character, so "DORINFO.DEF" and "DORINFO10.DEF" name no format; nor does a path
  // that ends in a slash, or USERS.SYS, which is a companion file only.
  const std::pair<const char*, std::optional<DropFormat>> table[] = {
      {"DOOR.SYS", F::DoorSys},
      {"door.sys", F::DoorSys},
      {"/bbs/node1/Door32.Sys", F::Door32Sys},
      {"DORINFO1.DEF", F::DorInfo},
      {"dorinfoa.def", F::DorInfo},
      {"DORINFO0.DEF", F::DorInfo},
      {"CALLINFO.BBS", F::CallInfo},
      {"sfdoors.dat", F::SfDoors},
      {"PCBOARD.SYS", F::PcBoardSys},
      {"chain.txt", F::ChainTxt},
      {"DORINFO.DEF", std::nullopt},
      {"DORINFO10.DEF", std::nullopt},
      {"USERS.SYS", std::nullopt},
      {"door.sys.bak", std::nullopt},
      {"/bbs/door.sys/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, format] : table) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FormatFromFileName(name), format);
  }
}

// ---- Reading from disk --------------------------------------------------------

class DropFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen letters over the six X's in place, so it needs a string of its own
    // that it may change. Afterwards the string holds the folder's name.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "drop_file_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  // Takes the folder away with whatever a test left in it, a FIFO or a read-only file included:
  // removing a file needs write permission on its folder, not on the file.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Put(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    // Binary mode keeps the line ends as given. The stream is a temporary that closes at the end
    // of this statement, so the bytes are written before the path is returned, and a file already
    // there is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  /// The failure ReadDropFile refuses the path with, or nullopt when it reads a caller.
  std::optional<DoorFailure> FailureReading(const std::string& path, int node_hint = 0) {
    // The counterpart of Refusal for files on disk: it goes through the search, the reading and
    // the node hint, not through the parser alone.
    try {
      ReadDropFile(path, node_hint);
    } catch (const DoorFailure& failure) {
      return failure;
    }
    return std::nullopt;
  }

  // 0 means that a caller was read, so a test that expects an error also fails when the file is
  // accepted.
  int ErrorReading(const std::string& path, int node_hint = 0) {
    auto failure = FailureReading(path, node_hint);
    return failure ? failure->error_number : 0;
  }

  // Holds no slash at its end; the tests build the expected paths as folder_ + "/" + name and
  // compare them with the record's file.
  std::string folder_;
};

TEST_F(DropFolder, FolderWithLowerCaseDoor32) {
  Put("door32.sys", Joined(kDoor32, "\n"));
  CallerRecord caller = ReadDropFile(folder_, 0);
  EXPECT_EQ(caller.format, DropFormat::Door32Sys);
  // The path must carry the name as it stands on disk, not the upper-case name of the format.
  EXPECT_EQ(caller.file, folder_ + "/door32.sys");
  EXPECT_EQ(caller.real_name, kGrace);
}

TEST_F(DropFolder, DoorThirtyTwoIsPreferredOverTheOthers) {
  // WWIV writes every format at once.
  Put("door.sys", Joined(kDoorSys));
  // The files are written one right after the other, so their times count as equal and the order
  // of the search decides, not the order in which they were written.
  Put("chain.txt", Joined(kChain));
  Put("dorinfo1.def", Joined(kDorInfo));
  Put("DOOR32.SYS", Joined(kDoor32));
  // A slash after the folder's name must make no difference to the search.
  EXPECT_EQ(ReadDropFile(folder_ + "/", 1).format, DropFormat::Door32Sys);
  // With the first choice gone the next in the order must win, which shows that the others had
  // been readable all the while.
  std::filesystem::remove(folder_ + "/DOOR32.SYS");
  EXPECT_EQ(ReadDropFile(folder_, 1).format, DropFormat::DoorSys);
}

// Every row of the table of formats: its name, each file name it claims read
// back to it and found in a folder, its parser reading the format's sample,
// and its companion file found beside it.
TEST_F(DropFolder, EveryFormatOfTheTableIsNamedFoundAndRead) {
  using F = DropFormat;
  // One good file for each format, with the real name expected from it. The bytes themselves do
  // not say which format they are, so the names in the table have to lead to the right parser.
  const std::map<DropFormat, std::pair<std::string, const char*>> samples = {
      {F::Door32Sys, {Joined(kDoor32, "\n"), kGrace}}, {F::DoorSys, {Joined(kDoorSys), kAda}},
      {F::DorInfo, {Joined(kDorInfo), "GRACE HOPPER"}}, {F::PcBoardSys, {PcBoard{}.Bytes(), "GRACE HOPPER"}},
      {F::SfDoors, {Joined(kSfDoors), kGrace}},         {F::CallInfo, {Joined(kCallInfo), kGrace}},
      {F::ChainTxt, {Joined(kChain), kGrace}},
  };
  // A format added to the table without a sample here fails at once, instead of going untested.
  ASSERT_EQ(DropFormats().size(), samples.size());
  for (const DropFormatRow& row : DropFormats()) {
    SCOPED_TRACE(std::string(row.name));
    // Compares addresses, so the lookup must return the row of the table itself and not a copy.
    // The loop variable has to stay a reference for this to hold.
    EXPECT_EQ(&DropFormatOf(row.format), &row);
    EXPECT_EQ(FormatName(row.format), row.name);
    ASSERT_TRUE(samples.count(row.format)) << "no sample of this format";
    const auto& [sample, real_name] = samples.at(row.format);
    // Calls the row's own parser first, with no companion. The next line goes through
    // ParseDropFile, so a row with the wrong parser and a wrong lookup can be told apart.
    EXPECT_EQ(row.parse(sample, "").real_name, real_name);
    EXPECT_EQ(ParseDropFile(row.format, sample).format, row.format);

    std::vector<std::string> names(row.file_names.begin(), row.file_names.end());
    // A format whose file name depends on the node builds its names by a function. Node 1 is used
    // here and again as the hint of the search below, and the two must agree.
    if (row.names_for_node != nullptr) names = row.names_for_node(1);
    // A row may leave some of its name places empty. Such a name would make a path that is just
    // the folder, so they are dropped before the loop.
    std::erase(names, "");
    EXPECT_FALSE(names.empty());
    if (row.names_for_node == nullptr) {
      // A fixed name is the format's own, looked for in both cases.
      EXPECT_EQ(std::count(names.begin(), names.end(), std::string(row.name)), 1);
      EXPECT_EQ(std::count(names.begin(), names.end(), AsciiLower(row.name)), 1);
    }
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      EXPECT_EQ(FormatFromFileName(name), row.format);
      // Each name is tried with no other drop file in the folder, since the file is removed at the
      // end of the round; one left behind could be found in place of the next.
      const std::string path = Put(name, sample);
      const CallerRecord caller = ReadDropFile(folder_, 1);
      EXPECT_EQ(caller.format, row.format);
      EXPECT_EQ(caller.file, path);
      EXPECT_EQ(caller.real_name, real_name);
      for (std::string_view companion : row.companion_names) {
        if (companion.empty()) continue;
        SCOPED_TRACE(std::string(companion));
        // The companion names the caller of the sample. With another name in it the phone would be
        // ignored, so a new format with a companion needs a sample whose caller is GRACE HOPPER.
        const std::string beside = Put(std::string(companion), UsersSys("GRACE HOPPER", "", "703-555-0142"));
        EXPECT_EQ(ReadDropFile(folder_, 1).phone, "703-555-0142");
        // Removed so that the next companion name has to be found by itself.
        std::filesystem::remove(beside);
      }
      std::filesystem::remove(path);
    }
  }
}

TEST_F(DropFolder, DorInfoNamesForTheNode) {
  struct NodeCase {
    const char* file;
    int node_hint;
    int node;  // 0: the file must not be taken for this node
  };
  // The letter's case matters. In an upper-case name "A" is node 10, while "DORINFOa.DEF" is node
  // 11; the wholly lower-case "dorinfoa.def" is again node 10. So a search that simply ignored
  // case would hand node 10 the file of node 11. DORINFO1.DEF is taken for whatever node is asked
  // for.
  const NodeCase cases[] = {
      {"DORINFOA.DEF", 10, 10},  // Synchronet hex, OpenDoors letters
      {"dorinfoa.def", 10, 10},  // Synchronet with lower-case names
      {"DORINFO0.DEF", 10, 10},  // enigma
      {"DORINFOa.DEF", 11, 11},  // enigma from node 11
      {"DORINFOC.DEF", 12, 12}, {"dorinfo3.def", 3, 3},
      {"DORINFO1.DEF", 5, 5},  // written for every node
      {"DORINFOA.DEF", 11, 0},  {"DORINFO3.DEF", 4, 0},
      {"DORINFOa.DEF", 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " for node " + std::to_string(c.node_hint));
    std::string path = Put(c.file, Joined(kDorInfo));
    if (c.node == 0) {
      // The file exists but belongs to another node, and the search must answer as if the folder
      // were empty rather than read another caller's data.
      EXPECT_EQ(ErrorReading(folder_, c.node_hint), 53);
    } else {
      CallerRecord caller = ReadDropFile(folder_, c.node_hint);
      EXPECT_EQ(caller.file, path);
      EXPECT_EQ(caller.node, c.node);
    }
    // One file at a time, otherwise a DORINFO1.DEF left from an earlier row would be accepted for
    // the later nodes.
    std::filesystem::remove(path);
  }
}

TEST_F(DropFolder, NodeFromANamedDorInfoFile) {
  // With hint 0 the node comes from the name alone: "4" is 4, "B" is 11 and "0" is 10.
  // "DORINFOb.DEF" gives no node, and the 0 says unknown.
  const std::pair<const char*, int> table[] = {
      {"DORINFO4.DEF", 4}, {"DORINFOB.DEF", 11}, {"DORINFO0.DEF", 10}, {"DORINFOb.DEF", 0}};
  for (const auto& [name, node] : table) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadDropFile(Put(name, Joined(kDorInfo)), 0).node, node);
  }
  // The command line's node wins: DORINFO1.DEF is written for every node.
  EXPECT_EQ(ReadDropFile(Put("DORINFO1.DEF", Joined(kDorInfo)), 6).node, 6);
  // Elsewhere the file's own node wins, and the hint fills an unknown one.
  EXPECT_EQ(ReadDropFile(Put("DOOR.SYS", Joined(kDoorSys)), 6).node, 3);
  EXPECT_EQ(ReadDropFile(Put("CHAIN.TXT", Joined(kChain)), 6).node, 6);
}

TEST_F(DropFolder, PcBoardSysTakesThePhoneFromUsersSysBesideIt) {
  std::string path = Put("PCBOARD.SYS", PcBoard{}.Bytes());
  // Read once before USERS.SYS exists, so that the phone found afterwards can only have come from
  // that file.
  EXPECT_EQ(ReadDropFile(path, 0).phone, "");
  Put("USERS.SYS", UsersSys("GRACE HOPPER", "", "703-555-0142"));
  EXPECT_EQ(ReadDropFile(folder_, 0).phone, "703-555-0142");
}

TEST_F(DropFolder, NothingFoundIsFileNotFound) {
  EXPECT_EQ(ErrorReading(folder_), 53);
  EXPECT_EQ(ErrorReading(folder_ + "/DOOR.SYS"), 53);
  EXPECT_EQ(ErrorReading(""), 53);
  // A companion is no drop file: alone in the folder it must not be taken for one, and the answer
  // stays 53.
  Put("USERS.SYS", UsersSys("GRACE HOPPER", "", "703-555-0142"));
  EXPECT_EQ(ErrorReading(folder_), 53);
}

/// The door's start in the folder tests: a fixed moment.
constexpr time_t kStart = 1'800'000'000;

/// Sets a file's modification time to `age` seconds before the door's start
/// (after it, for a negative age).
void SetAge(const std::string& path, long age) {
  // Sets the access and the modification time alike. A positive age is subtracted from the start,
  // so 50 means 50 seconds before it and -90 means 90 seconds after it.
  const timespec times[2] = {{kStart - age, 0}, {kStart - age, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A folder may hold a leftover of an earlier call beside this call's file:
// the newer file is read, whatever the gap; files within two seconds of each
// other tie and the search order decides; a file dated after the door's start
// is never the newer. The record names the file passed over and why.
TEST_F(DropFolder, ALeftoverNeverBeatsThisCallsFile) {
  struct Written {
    const char* name;
    // Points at one of the sample constants above, which live as long as the program, so the rows
    // need no copies of the lines.
    const Lines* lines;
    long age;  // seconds before the door's start
  };
  struct LeftoverCase {
    const char* what;
    std::vector<Written> files;
    const char* read;
    const char* because;
  };
  constexpr long kDay = 86400;
  // Gaps are told in whole units, rounded down: 2 days and 5 seconds read "2 days", and 90 seconds
  // after the start read "1 minute". With three files the newest is measured against the first in
  // the search order, so CHAIN.TXT is newer than DOOR32.SYS by 3 days although DOOR.SYS lies
  // between. A file 2 seconds after the start still counts by its own time, hence 50 + 2 = 52
  // seconds.
  const LeftoverCase cases[] = {
      {"alone",
       {{"DOOR.SYS", &kDoorSys, 30}},
       "DOOR.SYS",
       "first in the search order"},
      {"a DOOR32.SYS two days old beside a fresh DOOR.SYS",
       {{"DOOR32.SYS", &kDoor32, 2 * kDay + 5}, {"DOOR.SYS", &kDoorSys, 0}},
       "DOOR.SYS",
       "newer than DOOR32.SYS by 2 days"},
      {"50 seconds is a leftover too",
       {{"DOOR32.SYS", &kDoor32, 50}, {"DOOR.SYS", &kDoorSys, 0}},
       "DOOR.SYS",
       "newer than DOOR32.SYS by 50 seconds"},
      {"3 seconds apart is no tie",
       {{"DOOR32.SYS", &kDoor32, 3}, {"DOOR.SYS", &kDoorSys, 0}},
       "DOOR.SYS",
       "newer than DOOR32.SYS by 3 seconds"},
      {"2 seconds apart ties: the search order",
       {{"DOOR32.SYS", &kDoor32, 2}, {"DOOR.SYS", &kDoorSys, 0}},
       "DOOR32.SYS",
       "first in the search order; DOOR.SYS passed over, written with it (2 seconds later)"},
      {"all written at once, as WWIV does: the search order, the latest named",
       {{"door32.sys", &kDoor32, 1}, {"door.sys", &kDoorSys, 2}, {"chain.txt", &kChain, 0}},
       "door32.sys",
       "first in the search order; chain.txt passed over, written with it (1 second later)"},
      {"in the same second",
       {{"DOOR32.SYS", &kDoor32, 0}, {"DOOR.SYS", &kDoorSys, 0}},
       "DOOR32.SYS",
       "first in the search order; DOOR.SYS passed over, written with it (in the same second)"},
      {"the first one is the newer",
       {{"DOOR32.SYS", &kDoor32, 0}, {"DOOR.SYS", &kDoorSys, 3 * kDay}},
       "DOOR32.SYS",
       "newer than DOOR.SYS by 3 days"},
      {"the newest of several later ones, against the first",
       {{"DOOR32.SYS", &kDoor32, 3 * kDay}, {"DOOR.SYS", &kDoorSys, 2 * kDay}, {"CHAIN.TXT", &kChain, 0}},
       "CHAIN.TXT",
       "newer than DOOR32.SYS by 3 days"},
      {"hours",
       {{"DOOR.SYS", &kDoorSys, 5 * 3600 + 10}, {"DORINFO1.DEF", &kDorInfo, 0}},
       "DORINFO1.DEF",
       "newer than DOOR.SYS by 5 hours"},
      {"a DOOR.SYS from 90 seconds in the future",
       {{"DOOR32.SYS", &kDoor32, 0}, {"DOOR.SYS", &kDoorSys, -90}},
       "DOOR32.SYS",
       "first in the search order; DOOR.SYS passed over, dated 1 minute after the door's start"},
      {"a DOOR.SYS from an hour in the future beside an old DOOR32.SYS",
       {{"DOOR32.SYS", &kDoor32, kDay}, {"DOOR.SYS", &kDoorSys, -3600}},
       "DOOR32.SYS",
       "first in the search order; DOOR.SYS passed over, dated 1 hour after the door's start"},
      {"a DOOR32.SYS from the future loses to a later name",
       {{"DOOR32.SYS", &kDoor32, -30}, {"DOOR.SYS", &kDoorSys, 10}},
       "DOOR.SYS",
       "DOOR32.SYS passed over, dated 30 seconds after the door's start"},
      {"2 seconds after the start is no future: a clock a little ahead",
       {{"DOOR32.SYS", &kDoor32, 50}, {"DOOR.SYS", &kDoorSys, -2}},
       "DOOR.SYS",
       "newer than DOOR32.SYS by 52 seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs a folder of its own making, since a file of the row before would join the
    // comparison.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directory(folder_);
    // The age is set after the contents are written, because writing gives the file the present
    // time.
    for (const auto& file : c.files) SetAge(Put(file.name, Joined(*file.lines)), file.age);
    // The start is passed in, so the ages are measured from kStart and the result does not depend
    // on the clock of the machine.
    CallerRecord caller = ReadDropFile(folder_, 1, std::chrono::system_clock::from_time_t(kStart));
    EXPECT_EQ(caller.file, folder_ + "/" + c.read);
    // An exact text, so it also fixes which of several files is named and whether the unit is
    // singular or plural.
    EXPECT_EQ(caller.chosen_because, c.because);
  }
}

// A file named by itself is read whatever stands beside it.
TEST_F(DropFolder, ANamedFileIsReadWhateverIsBesideIt) {
  // The ages are chosen against the named file: a search of this folder would take DOOR32.SYS,
  // which is newer by three days.
  SetAge(Put("DOOR.SYS", Joined(kDoorSys)), 3 * 86400);
  SetAge(Put("DOOR32.SYS", Joined(kDoor32)), 0);
  CallerRecord caller = ReadDropFile(folder_ + "/DOOR.SYS", 0);
  EXPECT_EQ(caller.real_name, kAda);
  // No choice was made, so there is no reason to record.
  EXPECT_EQ(caller.chosen_because, "");
}

// The sysop is told what was looked for, not that an existing folder is "not found".
TEST_F(DropFolder, AnEmptyFolderIsNamedWithTheNamesLookedFor) {
  Put("USERS.SYS", UsersSys("GRACE HOPPER", "", "703-555-0142"));
  // The node's own DORINFO names come before DORINFO1.DEF, the one shared by all nodes. Node 0 has
  // just the shared name, node 3 gets DORINFO3.DEF first, and node 11 gets two names, "B" and the
  // small "a". The order of the list is the order of the search.
  const std::pair<int, std::string> table[] = {
      {0, "DOOR32.SYS, DOOR.SYS, DORINFO1.DEF, PCBOARD.SYS, SFDOORS.DAT, CALLINFO.BBS, CHAIN.TXT"},
      {3, "DOOR32.SYS, DOOR.SYS, DORINFO3.DEF, DORINFO1.DEF, PCBOARD.SYS, SFDOORS.DAT, CALLINFO.BBS, "
          "CHAIN.TXT"},
      {11, "DOOR32.SYS, DOOR.SYS, DORINFOB.DEF, DORINFOa.DEF, DORINFO1.DEF, PCBOARD.SYS, SFDOORS.DAT, "
           "CALLINFO.BBS, CHAIN.TXT"},
  };
  for (const auto& [node, names] : table) {
    SCOPED_TRACE(node);
    auto failure = FailureReading(folder_, node);
    // Fatal, because the lines below use the failure and an empty optional must not be used.
    ASSERT_TRUE(failure.has_value()) << "a caller was read";
    EXPECT_EQ(failure->error_number, 53);
    EXPECT_EQ(failure->file_note,
              "no drop file in folder " + folder_ + " (looked for " + names + "; upper or lower case)");
  }
}

// The note of a refused file starts with its path, and says what the file
// really is when another format's reader takes it.
TEST_F(DropFolder, ARefusedFileIsNamedWithWhatItReadsAs) {
  // A good DOOR.SYS under a DORINFO name: the name picks the parser and the contents do not change
  // that choice. The other formats are tried only to complete the note, and the file stays
  // refused.
  const std::string path = Put("DORINFO1.DEF", Joined(kDoorSys));
  auto failure = FailureReading(folder_, 1);
  ASSERT_TRUE(failure.has_value()) << "a caller was read";
  EXPECT_EQ(failure->error_number, 63);
  EXPECT_EQ(failure->file_note, path +
                                    ": not a DORINFOn.DEF file: line 10 \"Ada Lovelace\", where the "
                                    "graphics mode belongs, is not a number; it reads as a DOOR.SYS file");
  // Three short lines of bytes that suit no format. The file is named by itself, so the
  // DORINFO1.DEF from above does not come into play.
  const std::string junk = Put("DOOR.SYS", Joined({"\xB0\xB1\xB2", "\xDB", "\xDB"}));
  failure = FailureReading(junk);
  ASSERT_TRUE(failure.has_value()) << "a caller was read";
  // rfind with position 0 asks whether the note starts with this text. Bytes outside ASCII are
  // quoted by their codes, so the note can be shown on any terminal.
  EXPECT_EQ(failure->file_note.rfind(junk + ": not a DOOR.SYS file: line 1 \"\\xB0\\xB1\\xB2\", where", 0),
            0u)
      << failure->file_note;
  // When no other parser takes the file, the note must not guess at a format.
  EXPECT_EQ(failure->file_note.find("reads as"), std::string::npos);
}

TEST_F(DropFolder, UnreadableFilesAreRefused) {
  Put("caller.txt", Joined(kDoorSys));
  // The contents are a good DOOR.SYS, yet the name decides for a file named by itself, and this
  // one belongs to no format.
  EXPECT_EQ(ErrorReading(folder_ + "/caller.txt"), 64);  // no drop file's name
  std::string junk(300, '\xFF');
  Put("door32.sys", junk);
  EXPECT_EQ(ErrorReading(folder_), 63);  // found but not its format: no fallback
  // Opening a FIFO for reading normally blocks until a writer comes, and here none does. A plain
  // open would leave the test hanging instead of failing.
  ASSERT_EQ(::mkfifo((folder_ + "/DOOR.SYS").c_str(), 0600), 0);
  EXPECT_EQ(ErrorReading(folder_ + "/DOOR.SYS"), 75);  // a FIFO must not hang the door
}

// No board writes a drop file of megabytes: a huge one is refused before it
// is read, so it cannot grow the door; one just under the bound still reads.
TEST_F(DropFolder, AHugeFileIsRefusedAndOneWithinTheBoundReads) {
  std::string huge = Joined(With(kDoorSys, {{50, std::string(8 << 20, 'x')}}));
  EXPECT_EQ(ErrorReading(Put("DOOR.SYS", huge)), 75);
  // One million bytes in the same line. Reading the alias shows that the file was taken in and
  // parsed, not merely let past the size check.
  std::string large = Joined(With(kDoorSys, {{50, std::string(1000 * 1000, 'x')}}));
  EXPECT_EQ(ReadDropFile(Put("DOOR.SYS", large), 0).alias, "Countess");
}

TEST_F(DropFolder, ReadingLeavesTheFileUntouched) {
  std::string bytes = Joined(kDoorSys);
  std::string path = Put("DOOR.SYS", bytes);
  // A moment long past, so that even a rewrite with the same bytes would show as a changed time.
  const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  // Without write permission an open for reading and writing fails for an ordinary user, so the
  // reader has to ask for reading alone.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

  EXPECT_EQ(ReadDropFile(path, 0).real_name, kAda);
  // The folder search looks at the times of files, so it is tried as well as the direct read, and
  // both must leave the file as it was.
  EXPECT_EQ(ReadDropFile(folder_, 0).real_name, kAda);

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The modification time is compared but not the access time, which a mere read may move on.
  EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000'000);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  std::ifstream in(path, std::ios::binary);
  std::stringstream back;
  back << in.rdbuf();
  EXPECT_EQ(back.str(), bytes);
}

}  // namespace
}  // namespace vendaric
