// The parsers of the text drop files: DOOR.SYS (with DoorWay's six-line
// form), DORINFOn.DEF, CALLINFO.BBS, SFDOORS.DAT, DOOR32.SYS and CHAIN.TXT.
// Each checks its format's shape, then takes the caller; docs/drop-files.md
// lists every line.
#include "doorkit/base/dos_errors.h"
#include "doorkit/base/failure.h"
#include "doorkit/dropfiles/drop_parse.h"

namespace vendaric::drop_parse {

// ---- DOOR.SYS --------------------------------------------------------------

namespace {

// DoorWay's own six lines: name, port (0 local), baud, minutes, G/M, A/S.
// Checked closely: a damaged 52-line file must not pass for this form.
void CheckDoorWayShape(const DropLines& lines) {
  CheckShape(lines, {{2, kDoorWayPort, "port", true},
                     {3, kNumber, "baud rate"},
                     {4, kNumber, "minutes left"},
                     {5, kDoorWayGraphics, "graphics mode"},
                     {6, kDoorWayAlarm, "alarm"}});
  lines.Require(2);
}

CallerRecord ParseDoorWay(const DropLines& lines) {
  auto port = lines.Number(2);
  std::string graphics = lines.Text(5);
  CallerRecord caller;
  caller.real_name = lines.Text(1);
  SettleNames(caller);
  caller.local = *port == 0;
  caller.baud = Baud(lines.Number(3));
  caller.seconds_left = SecondsLeft({{lines.Number(4), 60, false}});
  // The shape check leaves only G or M here, in either case. A blank line keeps the record's
  // initial value.
  if (!graphics.empty()) caller.ansi = AsciiUpper(graphics[0]) == 'G';
  return caller;
}

}  // namespace

CallerRecord ParseDoorSys(const DropLines& lines) {
  std::string line1 = lines.Text(1);
  std::string_view after_colon;
  auto port = ComPort(line1, &after_colon);
  // A bare port number ("0" local, "1") is the usual form from a writer that
  // leaves out "COM"; DoorWay's line 1 is the caller's name.
  if (!port && AllDigits(line1) && line1.size() <= 3) port = std::stoi(line1);
  // Too short for either form: measured against the usual one.
  if (lines.Count() < 2) lines.Require(10);
  if (!port) {
    try {
      CheckDoorWayShape(lines);
    } catch (DoorFailure& failure) {
      // Most likely a damaged or foreign file rather than DoorWay's form: name line 1 first.
      if (failure.error_number == kErrBadRecord) {
        failure.file_note = Misfit("line 1", line1, "a COM port", "comm port") +
                            ", and the file is no six-line DoorWay DOOR.SYS either (" +
                            failure.file_note + ")";
      }
      // Rethrows the same object, caught by reference, so the note rewritten above travels with
      // it. Failures with another error number pass through unchanged.
      throw;
    }
    return ParseDoorWay(lines);
  }
  // Lines 2 and 4 (baud, node) are not demanded: writers put words there, read as unknown.
  CheckShape(lines, {{3, kNumber, "data bits"},
                     {5, kNumberOrYesNo, "DTE rate"},
                     {6, kYesNo, "sysop screen flag"},
                     {7, kYesNo, "printer flag"},
                     {8, kYesNo, "page bell flag"},
                     {9, kYesNo, "caller alarm flag"},
                     {15, kNumber, "security level"},
                     {16, kNumber, "count of calls"},
                     {17, kDate, "date of the last call"},
                     {22, kYesNo, "expert mode flag"}});
  lines.Require(10);

  CallerRecord caller;
  // Port 0 has three readings: "COM0:SOCKET1234" gives socket handle 1234, nothing after the colon
  // means a local caller, and any other text there means a remote one.
  if (*port == 0) {
    if (StartsWithIgnoringAsciiCase(after_colon, "SOCKET")) {
      // Skips the six letters of "SOCKET". A handle that is missing or outside 0 to 65535 is not
      // stored.
      auto handle = LeadingNumber(after_colon.substr(6));
      if (handle && *handle >= 0 && *handle <= 65535)
        caller.socket_handle = static_cast<int>(*handle);
    } else {
      caller.local = after_colon.empty();
    }
  }
  // Line 5 is the locked DTE rate, or in the 1988 form a Y/N "locked at 19200" flag.
  caller.baud = Baud(lines.Number(2));
  if (caller.baud == 0) {
    std::string locked = lines.Text(5);
    caller.baud = EqualsIgnoringAsciiCase(locked, "Y") ? 19200 : Baud(LeadingNumber(locked));
  }
  caller.node = Node(lines.Number(4));
  caller.real_name = lines.Text(10);
  caller.alias = lines.Text(36);
  // The names are settled before RealPhone is called, because RealPhone is handed the caller
  // record along with the number.
  SettleNames(caller);
  caller.phone = RealPhone(lines.Text(12), caller);
  if (caller.phone.empty()) caller.phone = RealPhone(lines.Text(13), caller);
  caller.seconds_left = SecondsLeft({{lines.Number(18), 1, true}, {lines.Number(19), 60, true}});
  std::string graphics = lines.Text(20);
  // Matching by prefix accepts longer spellings such as "GR". Text that fits neither branch, or a
  // blank line, leaves the initial value of ansi alone.
  if (StartsWithIgnoringAsciiCase(graphics, "RIP") || StartsWithIgnoringAsciiCase(graphics, "G")) {
    caller.ansi = true;
  } else if (StartsWithIgnoringAsciiCase(graphics, "N") ||
             StartsWithIgnoringAsciiCase(graphics, "7")) {
    caller.ansi = false;
  }
  return caller;
}

// ---- DORINFOn.DEF ----------------------------------------------------------

CallerRecord ParseDorInfo(const DropLines& lines) {
  CheckShape(lines, {{4, kComPort, "comm port", true},
                     {5, kNumber, "baud rate"},
                     {10, kNumber, "graphics mode"},
                     {11, kNumber, "security level"},
                     {12, kNumber, "minutes left"},
                     {13, kNumber, "FOSSIL flag"}});
  lines.Require(7);
  CallerRecord caller;
  // An optional without a value does not equal 0, so only a port actually read as 0 marks the
  // caller as local.
  caller.local = ComPort(lines.Text(4)) == 0;
  caller.baud = Baud(lines.Number(5));
  std::string first = lines.Text(7);
  std::string last = lines.Text(8);
  // The blank is added only when both parts are present, so a caller with a single name gets no
  // stray space at either end.
  caller.real_name = last.empty() ? first : first.empty() ? last : first + " " + last;
  SettleNames(caller);
  // Every nonzero mode counts as ANSI. With no number on the line, the field keeps its initial
  // value.
  if (auto graphics = lines.Number(10)) caller.ansi = *graphics != 0;
  caller.seconds_left = SecondsLeft({{lines.Number(12), 60, true}});
  return caller;
}

// ---- CALLINFO.BBS ----------------------------------------------------------

CallerRecord ParseCallInfo(const DropLines& lines) {
  CheckShape(lines, {{2, kBaudCode, "baud code", true},
                     {4, kNumber, "security level"},
                     {5, kNumber, "minutes left"},
                     {6, kColorMono, "graphics mode"},
                     {28, kLocalRemote, "local flag"},
                     {29, kComPort, "comm port"},
                     {35, kNumber, "node"}});
  lines.Require(2);
  auto code = lines.Number(2);
  constexpr long kBaudByCode[] = {2400, 300, 1200, 9600, 19200, 0, 38400};
  CallerRecord caller;
  caller.real_name = lines.Text(1);
  SettleNames(caller);
  caller.local = *code == 5 || EqualsIgnoringAsciiCase(lines.Text(28), "LOCAL");
  caller.baud = *code == 7 ? Baud(lines.Number(31)) : kBaudByCode[*code];
  caller.seconds_left = SecondsLeft({{lines.Number(5), 60, false}});
  std::string graphics = lines.Text(6);
  if (StartsWithIgnoringAsciiCase(graphics, "M")) caller.ansi = false;
  if (StartsWithIgnoringAsciiCase(graphics, "C")) caller.ansi = true;
  caller.phone = RealPhone(lines.Text(17), caller);
  caller.node = Node(lines.Number(35));
  return caller;
}

// ---- SFDOORS.DAT -----------------------------------------------------------

CallerRecord ParseSfDoors(const DropLines& lines) {
  CheckShape(lines, {{1, kNumber, "user number", true},
                     {5, kNumber, "baud rate"},
                     {6, kNumber, "comm port"},
                     {7, kNumber, "minutes left"},
                     {10, kTrueFalse, "ANSI flag"},
                     {11, kNumber, "security level"},
                     {17, kTrueFalse, "sysop-next flag"},
                     {18, kTrueFalse, "front-end flag"},
                     {19, kTrueFalse, "flow-control flag"},
                     {21, kTrueFalse, "error-correction flag"},
                     {24, kNumber, "node"}});
  lines.Require(2);
  CallerRecord caller;
  caller.real_name = lines.Text(2);
  SettleNames(caller);
  auto baud = lines.Number(5);
  caller.local = baud && *baud == 0;
  caller.baud = Baud(baud);
  caller.seconds_left = SecondsLeft({{lines.Number(7), 60, false}});
  std::string ansi = lines.Text(10);
  if (EqualsIgnoringAsciiCase(ansi, "TRUE")) caller.ansi = true;
  if (EqualsIgnoringAsciiCase(ansi, "FALSE")) caller.ansi = false;
  caller.node = Node(lines.Number(24));
  caller.phone = RealPhone(lines.Text(31), caller);
  return caller;
}

// ---- DOOR32.SYS ------------------------------------------------------------

CallerRecord ParseDoor32Sys(const DropLines& lines) {
  CheckShape(lines, {{1, kCommType, "comm type", true},
                     {2, kNumber, "comm handle"},
                     {3, kNumber, "baud rate"},
                     {5, kNumber, "user number"},
                     {8, kNumber, "security level"},
                     {9, kNumber, "time left"},
                     {10, kNumber, "emulation"},
                     {11, kNumber, "node"}});
  lines.Require(6);
  auto comm_type = lines.Number(1);
  CallerRecord caller;
  caller.comm_type = static_cast<int>(*comm_type);
  caller.local = caller.comm_type == 0;
  auto handle = lines.Number(2);
  // The handle is stored whatever the comm type, so it has to be read together with comm_type.
  // Values outside 0 to 65535 are left out.
  if (handle && *handle >= 0 && *handle <= 65535) caller.socket_handle = static_cast<int>(*handle);
  caller.baud = Baud(lines.Number(3));
  caller.real_name = lines.Text(6);
  caller.alias = lines.Text(7);
  SettleNames(caller);
  // WWIV writes seconds on line 9 where everyone else writes minutes.
  bool seconds = StartsWithIgnoringAsciiCase(lines.Text(4), "WWIV");
  caller.seconds_left = SecondsLeft({{lines.Number(9), seconds ? 1 : 60, true}});
  // 0 is plain text and 1 to 4 count as ANSI. A number outside that range says nothing, and ansi
  // keeps its initial value.
  if (auto emulation = lines.Number(10); emulation && *emulation >= 0 && *emulation <= 4) {
    caller.ansi = *emulation != 0;
  }
  caller.node = Node(lines.Number(11));
  return caller;
}

// ---- CHAIN.TXT -------------------------------------------------------------

CallerRecord ParseChainTxt(const DropLines& lines) {
  CheckShape(lines, {{1, kNumber, "user number", true},
                     {5, kNumber, "age"},
                     {7, kNumber, "gold"},
                     {9, kNumber, "screen width"},
                     {10, kNumber, "screen lines"},
                     {11, kNumber, "security level"},
                     {12, kNumber, "co-sysop flag"},
                     {13, kNumber, "sysop flag"},
                     {14, kNumber, "ANSI flag"},
                     {15, kNumber, "remote flag"},
                     {16, kNumber, "seconds left"},
                     {20, kNumberOrKb, "baud rate"},
                     {21, kNumber, "comm port"}});
  lines.Require(2);
  CallerRecord caller;
  // The alias comes first here, the reverse of DOOR32.SYS. Only two lines are demanded, so the
  // real name may be missing when SettleNames runs.
  caller.alias = lines.Text(2);
  caller.real_name = lines.Text(3);
  SettleNames(caller);
  if (auto ansi = lines.Number(14)) caller.ansi = *ansi != 0;
  std::string baud = lines.Text(20);
  caller.local = lines.Number(15) == 0 || EqualsIgnoringAsciiCase(baud, "KB");
  caller.seconds_left = SecondsLeft({{lines.Number(16), 1, false}});
  caller.baud = Baud(LeadingNumber(baud));
  return caller;
}

}  // namespace vendaric::drop_parse
