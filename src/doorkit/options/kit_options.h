// The kit's settings: its command line and the head of the configuration file.
//
//   vendaric [-D dropfile] [-N node] [-S socket] [-C port|path] [-T] [-M minutes] [-L] [-A logfile] [config]
//
// Read with libc's getopt_long, so it follows the conventions of every other
// program: attached values (-D/bbs/node3, -N3), long forms (--node=3,
// --node 3), options before or after the configuration, and -- to end them.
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

#include "doorkit/base/failure.h"
#include "doorkit/base/field_file.h"

namespace vendaric {

enum class Connection { Auto, Stdio, Socket, Connect, Local };

/// The sysop's notification program, started with each stored order record
/// on its standard input (see ordering/order_notify.h).
struct NotifyChoice {
  std::string program;      ///< "" for none
  bool all = false;         ///< aborted and call-ended records too, not only saved orders
  bool full_cards = false;  ///< card numbers whole instead of their last four digits
};

/// The notification program as the command line and the head chose it, and
/// what its supervisor needs to tell the activity log how it ended.
struct Notification {
  NotifyChoice choice;       ///< choice.program "" when there is none
  std::string activity_log;  ///< the activity log's path, "" when there is none
  int node = 0;              ///< the node the log's lines name
};
enum class CharsetChoice { Cp437, Utf8, Auto };
/// REP (repeat the preceding glyph): tested by the AUTO probe, or forced.
enum class RepeatChoice { Probe, On, Off };

/// `-M 0`: no limit of the sysop's own, kept as the most a call can have
/// (MinutesLeft is a 16-bit count): the drop file's time alone, and a call
/// the drop file gives no time is not timed.
inline constexpr int kNoLimitMinutes = 32767;

struct CommandLine {
  std::string drop_file;               ///< -D: a drop file or the folder holding it
  int node = 0;                        ///< -N
  std::optional<int> socket;           ///< -S: an inherited socket descriptor
  std::string connect;                 ///< -C: a loopback port, or a Unix socket path
  bool telnet = false;                 ///< -T: the line is a raw telnet stream
  std::optional<int> max_minutes;      ///< -M: the sysop's cap on the door's time (0 reads as kNoLimitMinutes)
  bool local = false;                  ///< -L: the sysop's own terminal, no drop file needed
  bool help = false;                   ///< -h or --help
  bool version = false;                ///< --version
  /// -A or --log: the sysop's activity log; set but empty, none even if the head names one
  std::optional<std::string> activity_log;
  /// --notify: the notification program; set but empty, none even if the head names one
  std::optional<std::string> notify;
  bool notify_all = false;   ///< --notify-all
  bool notify_full = false;  ///< --notify-full
  /// --seal: the public key card numbers are sealed to; set but empty, none even if the head names one
  std::optional<std::string> seal;
  std::string config_path = "vendaric.cfg";
  std::string error;                   ///< what was wrong with the command line, "" when nothing
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

/// The usage line for the sysop.
const char* UsageText();
/// The usage line and one line for each option, for --help.
std::string OptionsHelpText();

/// The head's fields by their place in the configuration file; 0 stands for
/// a field that is none of the head's where a number is shared with them.
inline constexpr int kHeadDropFile = 1;
inline constexpr int kHeadConnection = 2;
inline constexpr int kHeadIdleMinutes = 3;
inline constexpr int kHeadCharset = 4;
inline constexpr int kHeadFieldCount = 4;

struct KitHead {
  std::string drop_file;
  Connection connection = Connection::Auto;
  int idle_minutes = 0;
  CharsetChoice charset = CharsetChoice::Cp437;
  RepeatChoice repeat = RepeatChoice::Probe;
  std::string activity_log;  ///< `LOG=FILE` after the connection word, "" for none
  NotifyChoice notify;       ///< `NOTIFY=PROGRAM` after the connection word
  std::string seal_key;      ///< `SEAL=FILE` after the connection word, "" for none
};

/// The head's connection field: its word and, after blanks, its settings:
/// `LOG=FILE` naming the activity log, `SEAL=FILE` the public key card
/// numbers are sealed to, and `NOTIFY=PROGRAM` naming the
/// notification program, with ALL and FULL before the `=` when it is to hear
/// of every record (`NOTIFY ALL=`) or get whole card numbers (`NOTIFY FULL=`,
/// `NOTIFY ALL FULL=`). A setting's value runs to the blank before the next
/// setting or to the end of the field, blanks included. Anything else after
/// the word stays part of the word, so it is reported as unknown.
struct ConnectionField {
  std::string word;
  std::string activity_log;
  NotifyChoice notify;
  std::string seal_key;
  /// Settings named more than once ("LOG", "NOTIFY", "SEAL"), once for each repeat:
  /// the last one given wins.
  std::vector<std::string> repeated;
};
ConnectionField SplitConnectionField(const std::string& text);

/// The connection's word as the head writes it, in lower case (for the activity log).
const char* ConnectionWord(Connection connection);

/// Readings of the head's words; case does not matter and an empty field reads
/// as the default (AUTO, CP437). A word that is none of the known ones is
/// nothing: the kit reports it rather than guess.
std::optional<Connection> ConnectionFromText(const std::string& text);
std::optional<CharsetChoice> CharsetFromText(const std::string& text);
/// The character set's field may name REP after the set: "UTF8 REP" sends
/// REP without a test, "AUTO NOREP" never sends it; with no second word the
/// AUTO probe tests it and CP437 or UTF8 alone never send it.
std::optional<RepeatChoice> RepeatFromText(const std::string& text);

/// The head field's name in the sysop's words: "drop file", "connection",
/// "idle minutes", "character set" (kHeadDropFile to kHeadCharset).
const char* HeadFieldName(int head);

/// What the door says of a head field it refuses (the connection or the
/// character set), for the failure report and for `vendaric check` alike:
/// `the head's connection "X" is none of AUTO, STDIO, SOCKET or LOCAL`, with
/// the right form where a spaced `LOG = FILE` was meant as `LOG=FILE`.
/// "" when the field is one the kit takes.
std::string HeadFieldRefusal(int head, const std::string& text);

/// Told of each head field as it is read (kHeadDropFile to kHeadCharset), before it is judged.
class HeadFieldObserver {
 public:
  virtual ~HeadFieldObserver() = default;
  virtual void HeadFieldRead(int head, const std::string& text, const FieldFile::FieldPlace& place) = 0;
};

/// The one reader of the configuration's head, for the door, `check` and
/// `show` alike: the four fields from `file` (opened at its start), each a
/// step under `failures`. A connection or a character set the kit does not
/// know is a step that fails with 64 and the note `CONFIG: line N: ` and
/// HeadFieldRefusal's words. The command line's options are not applied.
KitHead ReadKitHead(FieldFile& file, FailureHandler& failures, const std::string& config_path,
                    HeadFieldObserver* observer = nullptr);

}  // namespace vendaric
