// The kit's settings: its command line and the head of the configuration file.
//
//   vendaric [-D dropfile] [-N node] [-S socket] [-C port|path] [-T] [-M minutes] [-L] [config]
//
// The head is the configuration file's first four fields: the drop file's path
// ("" to take it from the command line), the connection (AUTO, STDIO, SOCKET,
// LOCAL), idle minutes (0 for none) and the character set (CP437, UTF8, AUTO,
// each optionally followed by REP or NOREP).
// An option on the command line wins over the head.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vendaric {

enum class Connection { Auto, Stdio, Socket, Connect, Local };
enum class CharsetChoice { Cp437, Utf8, Auto };
/// REP (repeat the preceding glyph): tested by the AUTO probe, or forced.
enum class RepeatChoice { Probe, On, Off };

struct CommandLine {
  std::string drop_file;               ///< -D: a drop file or the folder holding it
  int node = 0;                        ///< -N
  std::optional<int> socket;           ///< -S: an inherited socket descriptor
  std::string connect;                 ///< -C: a loopback port, or a Unix socket path
  bool telnet = false;                 ///< -T: the line is a raw telnet stream
  std::optional<int> max_minutes;      ///< -M: the sysop's cap on the door's time
  bool local = false;                  ///< -L: the sysop's own terminal, no drop file needed
  bool help = false;                   ///< -h or --help
  std::string config_path = "vendaric.cfg";
  std::string error;                   ///< what was wrong with the command line, "" when nothing
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

/// The usage text for the sysop.
const char* UsageText();

struct KitHead {
  std::string drop_file;
  Connection connection = Connection::Auto;
  int idle_minutes = 0;
  CharsetChoice charset = CharsetChoice::Cp437;
  RepeatChoice repeat = RepeatChoice::Probe;
};

/// Readings of the head's words; case does not matter and an empty field reads
/// as the default (AUTO, CP437). A word that is none of the known ones is
/// nothing: the kit reports it rather than guess.
std::optional<Connection> ConnectionFromText(const std::string& text);
std::optional<CharsetChoice> CharsetFromText(const std::string& text);
/// The character set's field may name REP after the set: "UTF8 REP" sends
/// REP without a test, "AUTO NOREP" never sends it; with no second word the
/// AUTO probe tests it and CP437 or UTF8 alone never send it.
std::optional<RepeatChoice> RepeatFromText(const std::string& text);

}  // namespace vendaric
