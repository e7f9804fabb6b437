// Drop files: what the board tells the door about its caller. Reads DOOR.SYS,
// DORINFOn.DEF, CALLINFO.BBS, SFDOORS.DAT, PCBOARD.SYS (+ USERS.SYS),
// DOOR32.SYS and CHAIN.TXT into one CallerRecord. The door never writes one.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vendaric {

/// The formats in the folder's search order, the order of DropFormats()'s rows.
enum class DropFormat { Door32Sys, DoorSys, DorInfo, PcBoardSys, SfDoors, CallInfo, ChainTxt };

/// The caller as the board describes it. Names and places are CP437 bytes as
/// the board wrote them.
struct CallerRecord {
  DropFormat format = DropFormat::DoorSys;
  std::string file;       ///< the path actually read ("" from ParseDropFile)
  /// Why this file of a folder was read, naming the file passed over that came
  /// closest ("newer than DOOR32.SYS by 50 seconds", "first in the search
  /// order; DOOR.SYS passed over, dated 1 hour after the door's start"); ""
  /// for a file named itself.
  std::string chosen_because;
  std::string real_name;  ///< for the order record; falls back to the alias
  std::string alias;      ///< for greetings; falls back to the real name
  std::string phone;      ///< "" when the format has none or holds a placeholder
  /// Seconds left, clamped to [0, kMaxSecondsLeft]; nullopt when the file holds a known
  /// placeholder or nothing readable, so that the sysop's own cap applies alone.
  std::optional<long> seconds_left;
  bool ansi = true;        ///< the caller's graphics mode; ANSI when unreadable
  int node = 0;            ///< 0 = unknown
  int comm_type = -1;      ///< DOOR32.SYS line 1 (0 local, 1 serial, 2 telnet); -1 not given
  int socket_handle = -1;  ///< DOOR32.SYS line 2, or COM0:SOCKETnnn on DOOR.SYS line 1; -1 none
  bool local = false;      ///< the file says local; informational, never decides the I/O path
  long baud = 0;
};

/// Seconds-left values are held to this: 32767 minutes, the most the kit's
/// 16-bit count of minutes can carry.
inline constexpr long kMaxSecondsLeft = 32767L * 60;

/// Reads the caller from a drop file, or from a folder: of the known drop
/// files in it, the newest is this call's and the others leftovers of
/// earlier calls, whatever the gap; files dated within two seconds of each
/// other tie, and the search order decides (door32.sys first; see
/// docs/drop-files.md); a file dated more than two seconds after `started`
/// (the door's start) is never the newer. node_hint (0 = none) picks
/// DORINFOn.DEF in a folder. The file is
/// only opened read-only. Throws DoorFailure: 53 when nothing is found, 62 for
/// a file that ends before its core lines, 63 for one that is not its format,
/// 64 for a file name that is no drop file's, 75 for a path that is not a plain
/// file, and the errno's number when the read itself fails. The failure's note
/// names the file (or the folder and the names looked for) and what is wrong:
/// for 62 and 63 the first line (or byte) that does not fit.
CallerRecord ReadDropFile(const std::string& path, int node_hint,
                          std::chrono::system_clock::time_point started = std::chrono::system_clock::now());

/// The parser behind ReadDropFile: contents are the file's bytes; companion
/// is USERS.SYS's bytes for PCBOARD.SYS ("" when absent). Throws
/// DoorFailure{62} for contents that end too early, {63} for contents that are
/// not the format (the fields that must be numbers, Y/N, a COM port or a date
/// hold something else); the note says why, without a path ("not a DOOR.SYS
/// file: line 6 ...").
CallerRecord ParseDropFile(DropFormat format, std::string_view contents,
                           std::string_view companion = {});

/// One drop format, all the kit knows of it: the folder search, the reading
/// of a file's name, the parser and the sysop's name for it each read this
/// row, so a new format is a row here and its parser.
struct DropFormatRow {
  DropFormat format;
  std::string_view name;  ///< as the sysop knows it: DOOR.SYS, DORINFOn.DEF, ...
  /// The names looked for in a folder, in order, both cases ("" unused); none
  /// for a format whose names come from the node.
  std::array<std::string_view, 2> file_names;
  /// A format named by node (DORINFOn.DEF): the names a board writes for the
  /// node (0 for none given), most specific first; null for the others.
  std::vector<std::string> (*names_for_node)(int node);
  /// A format named by node: the node a file name gives (0 when it gives
  /// none), or nullopt when the name is none of the format's; null for the others.
  std::optional<int> (*node_of_name)(std::string_view base_name);
  /// The file beside it the parser also reads, in the order tried (USERS.SYS
  /// beside PCBOARD.SYS); "" for none.
  std::array<std::string_view, 2> companion_names;
  /// The bytes in, the caller out; `companion` is the companion file's bytes,
  /// "" when the format has none or it is absent. Throws as ParseDropFile.
  CallerRecord (*parse)(std::string_view contents, std::string_view companion);

  bool HasCompanion() const { return !companion_names[0].empty(); }
};

/// Every format, one row each, in the folder's search order (DOOR32.SYS
/// first); row i is the format whose DropFormat value is i.
std::span<const DropFormatRow> DropFormats();

/// The format's row.
const DropFormatRow& DropFormatOf(DropFormat format);

/// The format's name as the sysop knows it: DOOR.SYS, DORINFOn.DEF, ...
std::string_view FormatName(DropFormat format);

/// The format a file name names (case-insensitive; DORINFOx.DEF for any letter
/// or digit x), or nullopt. Only the last path component counts.
std::optional<DropFormat> FormatFromFileName(std::string_view name);

}  // namespace vendaric
