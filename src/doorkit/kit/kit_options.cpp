// Parsing the kit's command line and reading the words of its head.
#include "doorkit/kit/kit_options.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <utility>

namespace vendaric {

namespace {

std::string Upper(std::string text) {
  // The cast to unsigned char matters because toupper is undefined for a negative char, which a
  // byte of 0x80 or above is where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::optional<int> WholeNumber(const std::string& text) {
  // Nine digits at most, so the largest value, 999999999, fits an int and atoi cannot overflow.
  // Length counts leading zeros too: "0000000012" is refused. A sign is no digit, so "-5" gives
  // nothing.
  if (text.empty() || text.size() > 9) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::atoi(text.c_str());
}

}  // namespace

const char* UsageText() {
  return "usage: vendaric [-D dropfile] [-N node] [-S socket] [-C port|path] [-T] [-M minutes] "
         "[-L] [config]";
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Stepping i here makes the loop skip the value, while a still refers to the option, so
    // messages name the right word. The value is taken as it stands: "-D -T" makes "-T" the drop
    // file and leaves telnet off.
    auto value = [&](const char* what) -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        cl.error = std::string("option ") + a + " needs " + what;
        return std::nullopt;
      }
      return args[++i];
    };
    auto number = [&](const char* what) -> std::optional<int> {
      auto text = value(what);
      if (!text) return std::nullopt;
      auto n = WholeNumber(*text);
      if (!n) cl.error = std::string("option ") + a + " needs " + what + ", not '" + *text + "'";
      return n;
    };
    if (a == "-D") {
      if (auto v = value("a drop file")) cl.drop_file = *v;
    } else if (a == "-N") {
      if (auto n = number("a node number")) cl.node = *n;
    } else if (a == "-S") {
      if (auto n = number("a socket descriptor")) cl.socket = *n;
    } else if (a == "-C") {
      if (auto v = value("a port or a socket path")) cl.connect = *v;
    } else if (a == "-M") {
      if (auto n = number("a number of minutes")) cl.max_minutes = *n;
    } else if (a == "-T") {
      cl.telnet = true;
    } else if (a == "-L") {
      cl.local = true;
    } else if (a == "-h" || a == "--help") {
      cl.help = true;
    } else if (a.size() > 1 && a[0] == '-') {
      cl.error = "unknown option " + a;
    } else {
      // The last argument that is no option names the configuration file.
      cl.config_path = a;
    }
    // Stops at the first error; fields set by earlier options keep their values, so error must be
    // checked before the rest is used.
    if (!cl.error.empty()) break;
  }
  return cl;
}

std::optional<Connection> ConnectionFromText(const std::string& text) {
  const std::string word = Upper(text);
  if (word.empty() || word == "AUTO") return Connection::Auto;
  if (word == "STDIO") return Connection::Stdio;
  if (word == "SOCKET") return Connection::Socket;
  if (word == "LOCAL") return Connection::Local;
  // No word gives Connection::Connect, so "CONNECT" ends here as unknown.
  return std::nullopt;
}

namespace {

// The character set's field: the set, and the optional word about REP.
std::pair<std::string, std::string> CharsetWords(const std::string& text) {
  // "utf8  rep" gives {"UTF8", "REP"}. The second word runs to the end of the text, so "UTF8 REP
  // X" gives "REP X", which RepeatFromText refuses. A leading space leaves the set empty, which
  // CharsetFromText reads as CP437.
  const std::string upper = Upper(text);
  const std::size_t space = upper.find(' ');
  if (space == std::string::npos) return {upper, ""};
  const std::size_t second = upper.find_first_not_of(' ', space);
  return {upper.substr(0, space), second == std::string::npos ? "" : upper.substr(second)};
}

}  // namespace

std::optional<RepeatChoice> RepeatFromText(const std::string& text) {
  const std::string word = CharsetWords(text).second;
  if (word.empty()) return RepeatChoice::Probe;
  if (word == "REP") return RepeatChoice::On;
  if (word == "NOREP") return RepeatChoice::Off;
  return std::nullopt;
}

std::optional<CharsetChoice> CharsetFromText(const std::string& text) {
  const std::string word = CharsetWords(text).first;
  if (word.empty() || word == "CP437") return CharsetChoice::Cp437;
  if (word == "UTF8" || word == "UTF-8") return CharsetChoice::Utf8;
  if (word == "AUTO") return CharsetChoice::Auto;
  return std::nullopt;
}

}  // namespace vendaric
