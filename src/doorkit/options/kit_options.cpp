// Parsing the kit's command line and reading the words of its head.
#include "doorkit/options/kit_options.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include <getopt.h>

#include "doorkit/base/ascii.h"
#include "doorkit/base/dos_errors.h"

namespace vendaric {

namespace {

// Takes plain digits only, so a sign, a blank or an empty text gives nullopt. The cap of nine
// digits keeps the value at or below 999999999, which fits a 32-bit int, so atoi cannot overflow;
// leading zeros count towards the nine.
std::optional<int> WholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::atoi(text.c_str());
}

}  // namespace

const char* UsageText() {
  return "usage: vendaric [-D dropfile] [-N node] [-S socket] [-C port|path] [-T] [-M minutes] "
         "[-L] [-A logfile] [config]";
}

namespace {

// The options without a one-letter form.
constexpr int kNotifyOption = 256;
constexpr int kNotifyAllOption = 257;
constexpr int kNotifyFullOption = 258;
constexpr int kSealOption = 259;

// The val in long_form ties a row to its case in TakeOption. A new option needs a row here and a
// case there, and, if it has a letter, that letter in the string given to getopt_long; without the
// case its value would be dropped silently.
struct OptionEntry {
  option long_form;
  const char* value;  ///< what the option's value is, for the messages; nullptr: no value
  const char* help;   ///< the option's line in --help
};

// One table for getopt_long, the messages and --help.
const OptionEntry kOptions[] = {
    {{"dropfile", required_argument, nullptr, 'D'}, "a drop file",
     "  -D, --dropfile=FILE     the board's drop file, or the folder that holds it"},
    {{"node", required_argument, nullptr, 'N'}, "a node number",
     "  -N, --node=N            the node number (picks DORINFOn.DEF in a folder)"},
    {{"socket", required_argument, nullptr, 'S'}, "a socket descriptor",
     "  -S, --socket=FD         talk to the caller on this inherited socket"},
    {{"connect", required_argument, nullptr, 'C'}, "a port or a socket path",
     "  -C, --connect=TARGET    connect to the board: a port on 127.0.0.1, or a socket path"},
    {{"telnet", no_argument, nullptr, 'T'}, nullptr,
     "  -T, --telnet            the line is the caller's raw telnet connection"},
    {{"minutes", required_argument, nullptr, 'M'}, "a number of minutes",
     "  -M, --minutes=N         the sysop's cap on the door's time; 0 for no limit"},
    {{"local", no_argument, nullptr, 'L'}, nullptr,
     "  -L, --local             the sysop's own terminal; no drop file needed"},
    {{"log", required_argument, nullptr, 'A'}, "a log file",
     "  -A, --log=FILE          the sysop's activity log; \"\" for none, whatever the head says"},
    {{"notify", required_argument, nullptr, kNotifyOption}, "a program",
     "      --notify=PROGRAM    start PROGRAM with each saved order on its input; \"\" for none"},
    {{"notify-all", no_argument, nullptr, kNotifyAllOption}, nullptr,
     "      --notify-all        tell the program of aborted and call-ended records too"},
    {{"notify-full", no_argument, nullptr, kNotifyFullOption}, nullptr,
     "      --notify-full       hand the program whole card numbers, not the last four digits"},
    {{"seal", required_argument, nullptr, kSealOption}, "a public key file",
     "      --seal=KEYFILE.pub  seal each card number to this public key; \"\" for none"},
    {{"help", no_argument, nullptr, 'h'}, nullptr, "  -h, --help              this help, on standard output"},
    {{"version", no_argument, nullptr, 'V'}, nullptr,
     "      --version           the name, the version and the date it was built"},
};

// Finds a row by its val, be it a letter or one of the codes from 256 up. It returns nullptr for
// anything else; TakeOption skips that check because N, S and M all have rows.
const OptionEntry* EntryFor(int short_name) {
  for (const OptionEntry& entry : kOptions) {
    if (entry.long_form.val == short_name) return &entry;
  }
  return nullptr;
}

// The option as the sysop typed it ("-N", "--node"), for the messages. A
// mistake getopt_long found (an unknown option, a missing value) leaves the
// option itself just before optind.
std::string AsTyped(int name, int long_index, const char* before_optind) {
  // The index also fits kOptions because ParseCommandLine copies the rows in the same order. The
  // table's name is used, so an abbreviated --dropf is reported as --dropfile.
  if (long_index >= 0) return std::string("--") + kOptions[long_index].long_form.name;
  if (name != '?' && name != ':') return std::string("-") + static_cast<char>(name);
  const std::string arg = before_optind != nullptr ? before_optind : "";
  // An unknown --colour=red is reported as --colour, without its value.
  if (arg.rfind("--", 0) == 0) return arg.substr(0, arg.find('='));
  // For a one-letter mistake optopt holds the letter itself, which matters when letters are
  // joined: -TX is reported as -X.
  return std::string("-") + static_cast<char>(optopt);
}

// Takes one option's value into the command line; false with `error` set for a mistake.
bool TakeOption(CommandLine& cl, int name, const std::string& typed, const std::string& value) {
  std::optional<int> number;
  if (name == 'N' || name == 'S' || name == 'M') {
    number = WholeNumber(value);
    if (!number) {
      cl.error = "option " + typed + " needs " + EntryFor(name)->value + ", not '" + value + "'";
      return false;
    }
  }
  switch (name) {
    case 'D': cl.drop_file = value; break;
    case 'N': cl.node = *number; break;
    case 'S': cl.socket = *number; break;
    case 'C': cl.connect = value; break;
    case 'M': cl.max_minutes = *number == 0 ? kNoLimitMinutes : *number; break;
    case 'T': cl.telnet = true; break;
    case 'L': cl.local = true; break;
    case 'h': cl.help = true; break;
    case 'V': cl.version = true; break;
    case 'A': cl.activity_log = value; break;
    case kNotifyOption: cl.notify = value; break;
    case kNotifyAllOption: cl.notify_all = true; break;
    case kNotifyFullOption: cl.notify_full = true; break;
    case kSealOption: cl.seal = value; break;
    default: break;
  }
  return true;
}

}  // namespace

std::string OptionsHelpText() {
  std::string text = std::string(UsageText()) + "\n\nThe door, as a board starts it:\n";
  for (const OptionEntry& entry : kOptions) text += std::string(entry.help) + "\n";
  text += "  config                  the configuration file; default vendaric.cfg in this folder\n";
  return text;
}

// Stops at the first mistake and returns with error set, so the fields then hold just what came
// before it. An option given twice keeps its last value. getopt works on process-wide variables,
// so two threads must not parse at the same time.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  std::vector<std::string> copies;
  copies.reserve(args.size() + 1);
  copies.emplace_back("vendaric");
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // getopt_long wants writable char pointers and skips the first entry, hence the copies and the
  // program name in front. The pointers lead into the strings of copies, so that vector must not
  // change from here on.
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<option> long_options;
  for (const OptionEntry& entry : kOptions) long_options.push_back(entry.long_form);
  // A row of zeros marks the end of the list for getopt_long.
  long_options.push_back(option{nullptr, 0, nullptr, 0});

  // '-' first: each argument that is no option comes back in turn, in every
  // environment (POSIXLY_CORRECT would otherwise stop at the first one); ':'
  // next: a missing value is told apart from an unknown option. The messages
  // are the door's own, so getopt prints none.
  optind = 0;
  // Setting optind to 0 rather than 1 makes glibc's getopt drop its hidden scan state, so a second
  // parse in the same process starts clean.
  opterr = 0;
  const int argc = static_cast<int>(copies.size());
  for (;;) {
    // Reset on each turn, because getopt_long writes it only when a long option matched. A stale
    // index would make AsTyped name the earlier long option: after --node=3, a bad -M would be
    // reported as --node.
    int long_index = -1;
    const int name = getopt_long(argc, argv.data(), "-:D:N:S:C:TM:LhA:", long_options.data(), &long_index);
    if (name == -1) break;
    // With the leading '-' in the option string, getopt_long returns 1 for an argument that is no
    // option and puts its text in optarg.
    if (name == 1) {
      cl.config_path = optarg;  // the last argument that is no option wins
      continue;
    }
    const std::string typed = AsTyped(name, long_index, argv[static_cast<std::size_t>(optind - 1)]);
    if (name == '?') {
      cl.error = "unknown option " + typed;
      return cl;
    }
    if (name == ':') {
      // For a missing value optopt holds the val of the option concerned, long or short, so the
      // row gives the wording: a final -D yields "option -D needs a drop file".
      const OptionEntry* entry = EntryFor(optopt);
      cl.error = "option " + typed + " needs " + (entry != nullptr ? entry->value : "a value");
      return cl;
    }
    if (!TakeOption(cl, name, typed, optarg != nullptr ? optarg : "")) return cl;
  }
  // What follows -- is no option either.
  if (optind < argc) cl.config_path = argv[static_cast<std::size_t>(argc - 1)];
  return cl;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One setting's name at `at`: LOG=, SEAL=, or NOTIFY with ALL and FULL before its =.
struct SettingName {
  bool log = false;
  bool seal = false;
  NotifyChoice notify;   ///< its all and full_cards, for NOTIFY
  std::size_t value = 0; ///< where the value begins, after the =
};

std::optional<SettingName> SettingAt(const std::string& text, std::size_t at) {
  SettingName name;
  if (AsciiUpper(text.substr(at, 4)) == "LOG=") {
    name.log = true;
    name.value = at + 4;
    return name;
  }
  if (AsciiUpper(text.substr(at, 5)) == "SEAL=") {
    name.seal = true;
    name.value = at + 5;
    return name;
  }
  if (AsciiUpper(text.substr(at, 6)) != "NOTIFY") return std::nullopt;
  std::size_t i = at + 6;
  for (;;) {
    if (i < text.size() && text[i] == '=') {
      name.value = i + 1;
      return name;
    }
    const std::size_t word = text.find_first_not_of(" \t", i);
    if (word == i || word == std::string::npos) return std::nullopt;
    if (AsciiUpper(text.substr(word, 3)) == "ALL" && !name.notify.all) {
      name.notify.all = true;
      i = word + 3;
    } else if (AsciiUpper(text.substr(word, 4)) == "FULL" && !name.notify.full_cards) {
      name.notify.full_cards = true;
      i = word + 4;
    } else {
      return std::nullopt;
    }
  }
}

// A connection field of the word alone, no setting after it.
ConnectionField WordAlone(std::string word) {
  ConnectionField field;
  field.word = std::move(word);
  return field;
}

}  // namespace

ConnectionField SplitConnectionField(const std::string& text) {
  const std::size_t blank = text.find_first_of(" \t");
  if (blank == std::string::npos) return WordAlone(text);
  const std::size_t at = text.find_first_not_of(" \t", blank);
  if (at == std::string::npos) return WordAlone(text.substr(0, blank));
  std::optional<SettingName> name = SettingAt(text, at);
  if (!name) return WordAlone(text);
  ConnectionField field = WordAlone(text.substr(0, blank));
  bool log_given = false, notify_given = false, seal_given = false;
  while (name) {
    bool& given = name->log ? log_given : name->seal ? seal_given : notify_given;
    if (given) field.repeated.push_back(name->log ? "LOG" : name->seal ? "SEAL" : "NOTIFY");
    given = true;
    // The value ends at the blanks before the next setting's name.
    std::size_t end = text.size();
    std::optional<SettingName> following;
    for (std::size_t i = name->value; i < text.size(); ++i) {
      if (!IsBlank(text[i]) || (i > 0 && IsBlank(text[i - 1]))) continue;
      const std::size_t word = text.find_first_not_of(" \t", i);
      if (word == std::string::npos) break;
      following = SettingAt(text, word);
      if (following) {
        end = i;
        break;
      }
    }
    const std::string value = text.substr(name->value, end - name->value);
    if (name->log) {
      field.activity_log = value;
    } else if (name->seal) {
      field.seal_key = value;
    } else {
      field.notify = name->notify;
      field.notify.program = value;
    }
    name = following;
  }
  return field;
}

namespace {

// "LOG = FILE", "LOG =FILE", "LOG= FILE" after the connection word: the
// activity log meant, in a form the head does not take. The right form, or "".
std::string SpacedLogForm(const std::string& text) {
  const std::size_t blank = text.find_first_of(" \t");
  if (blank == std::string::npos) return "";
  const std::size_t log = text.find_first_not_of(" \t", blank);
  if (log == std::string::npos || AsciiUpper(text.substr(log, 3)) != "LOG") return "";
  const std::size_t equals = text.find_first_not_of(" \t", log + 3);
  if (equals == std::string::npos || text[equals] != '=') return "";
  const std::size_t file = text.find_first_not_of(" \t", equals + 1);
  if (file == std::string::npos) return "";
  // Keeps the connection word and closes the gaps: "AUTO LOG = a.log" gives "AUTO LOG=a.log".
  return text.substr(0, blank) + " LOG=" + text.substr(file);
}

// "AUTO NOTIFIY=x": a known connection word, then a name before '=' that
// is no setting of the head. The name as written ("NOTIFIY"), or "".
std::string UnknownSettingName(const std::string& text) {
  const std::size_t blank = text.find_first_of(" \t");
  if (blank == std::string::npos || !ConnectionFromText(text.substr(0, blank))) return "";
  const std::size_t from = text.find_first_not_of(" \t", blank);
  const std::size_t equals = text.find('=', from);
  if (from == std::string::npos || equals == std::string::npos) return "";
  std::string name = text.substr(from, equals - from);
  while (!name.empty() && IsBlank(name.back())) name.pop_back();
  const bool word = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return IsBlank(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
  return word ? name : "";
}

}  // namespace

const char* HeadFieldName(int head) {
  switch (head) {
    case kHeadDropFile: return "drop file";
    case kHeadConnection: return "connection";
    case kHeadIdleMinutes: return "idle minutes";
    default: return "character set";
  }
}

std::string HeadFieldRefusal(int head, const std::string& text) {
  if (head == kHeadConnection) {
    if (ConnectionFromText(SplitConnectionField(text).word)) return "";
    const std::string right = SpacedLogForm(text);
    const std::string unknown = right.empty() ? UnknownSettingName(text) : "";
    if (!unknown.empty()) {
      return "the head's connection field \"" + text + "\" names " + unknown + "=, which is no setting the "
             "head knows: after the connection word come LOG=FILE and NOTIFY=PROGRAM (or NOTIFY ALL=, "
             "NOTIFY FULL=, NOTIFY ALL FULL=)";
    }
    std::string words = "the head's connection \"" + text + "\" is none of AUTO, STDIO, SOCKET or LOCAL";
    if (!right.empty()) words += "; the activity log is named without blanks around '=': " + right;
    return words;
  }
  if (head == kHeadCharset) {
    if (!CharsetFromText(text)) return "the head's character set \"" + text + "\" is none of CP437, UTF8 or AUTO";
    if (!RepeatFromText(text)) {
      return "the head's character set \"" + text + "\" is none of CP437, UTF8 or AUTO, then REP or NOREP or nothing";
    }
  }
  return "";
}

KitHead ReadKitHead(FieldFile& file, FailureHandler& failures, const std::string& config_path,
                    HeadFieldObserver* observer) {
  KitHead head;
  std::string texts[kHeadFieldCount + 1];
  std::size_t lines[kHeadFieldCount + 1] = {};
  for (int h = kHeadDropFile; h <= kHeadFieldCount; ++h) {
    RunStep(failures, [&] { texts[h] = file.ReadText(); });
    lines[h] = file.LastField().line;
    if (observer != nullptr) observer->HeadFieldRead(h, texts[h], file.LastField());
    // A misspelt word would silently become the default and garble the
    // screen or the connection, so it ends the door, with the word and its line.
    if (const std::string refusal = HeadFieldRefusal(h, texts[h]); !refusal.empty()) {
      RunStep(failures, [&] {
        DoorFailure failure{kErrBadFileName};
        failure.file_note = config_path + ": line " + std::to_string(lines[h]) + ": " + refusal;
        // NUL bytes among the words: a file of two or four bytes a character.
        for (int k = kHeadDropFile; k <= h; ++k) {
          if (texts[k].find('\0') == std::string::npos) continue;
          failure.file_note = config_path + ": the head holds NUL bytes: the file is saved in UTF-16 or UTF-32, "
                              "which the door does not read; save it as plain text (code page 437 or UTF-8)";
          throw failure;
        }
        // Two head fields on one line: a comma there moved the later ones,
        // so the mistake is on that line, not on the refused field's.
        for (int k = kHeadDropFile; k < h; ++k) {
          if (lines[k] != lines[k + 1]) continue;
          failure.file_note = config_path + ": line " + std::to_string(lines[k]) + ": a comma ends the head's " +
                              HeadFieldName(k) + " at \"" + texts[k] + "\", so \"" + texts[k + 1] +
                              "\" is read as the " + HeadFieldName(k + 1) + " and every later head field moves "
                              "one place (line " + std::to_string(lines[h]) + ": " + refusal +
                              "); the head holds one field a line";
          break;
        }
        throw failure;
      });
    }
  }
  head.drop_file = texts[kHeadDropFile];
  const ConnectionField field = SplitConnectionField(texts[kHeadConnection]);
  head.connection = ConnectionFromText(field.word).value_or(Connection::Auto);
  head.activity_log = field.activity_log;
  head.notify = field.notify;
  head.seal_key = field.seal_key;
  head.idle_minutes = std::max<int>(0, LeadingInteger16(texts[kHeadIdleMinutes]));
  head.charset = CharsetFromText(texts[kHeadCharset]).value_or(CharsetChoice::Cp437);
  head.repeat = RepeatFromText(texts[kHeadCharset]).value_or(RepeatChoice::Probe);
  return head;
}

// Not a full inverse of ConnectionFromText: "connect" has a word here, but the head cannot ask for
// it.
const char* ConnectionWord(Connection connection) {
  switch (connection) {
    case Connection::Auto: return "auto";
    case Connection::Stdio: return "stdio";
    case Connection::Socket: return "socket";
    case Connection::Connect: return "connect";
    case Connection::Local: return "local";
  }
  return "auto";
}

// Case does not matter and an empty word means Auto. Blanks are not trimmed here, so callers pass
// the word from SplitConnectionField.
std::optional<Connection> ConnectionFromText(const std::string& text) {
  const std::string word = AsciiUpper(text);
  if (word.empty() || word == "AUTO") return Connection::Auto;
  if (word == "STDIO") return Connection::Stdio;
  if (word == "SOCKET") return Connection::Socket;
  if (word == "LOCAL") return Connection::Local;
  return std::nullopt;
}

namespace {

// The character set's field: the set, and the optional word about REP.
std::pair<std::string, std::string> CharsetWords(const std::string& text) {
  const std::string upper = AsciiUpper(text);
  // Only a space separates the two words; with a tab between them the field stays one word and
  // matches no set.
  const std::size_t space = upper.find(' ');
  if (space == std::string::npos) return {upper, ""};
  const std::size_t second = upper.find_first_not_of(' ', space);
  // Everything after the first run of spaces is the second word, so "UTF8 REP NOREP" gives "REP
  // NOREP", which RepeatFromText refuses.
  return {upper.substr(0, space), second == std::string::npos ? "" : upper.substr(second)};
}

}  // namespace

// Looks at the second word alone. A missing word gives Probe and an unknown one nullopt, which
// lets HeadFieldRefusal tell the two apart.
std::optional<RepeatChoice> RepeatFromText(const std::string& text) {
  const std::string word = CharsetWords(text).second;
  if (word.empty()) return RepeatChoice::Probe;
  if (word == "REP") return RepeatChoice::On;
  if (word == "NOREP") return RepeatChoice::Off;
  return std::nullopt;
}

// Looks at the first word alone. An empty field means CP437, not Auto, unlike an empty connection
// field.
std::optional<CharsetChoice> CharsetFromText(const std::string& text) {
  const std::string word = CharsetWords(text).first;
  if (word.empty() || word == "CP437") return CharsetChoice::Cp437;
  if (word == "UTF8" || word == "UTF-8") return CharsetChoice::Utf8;
  if (word == "AUTO") return CharsetChoice::Auto;
  return std::nullopt;
}

}  // namespace vendaric
