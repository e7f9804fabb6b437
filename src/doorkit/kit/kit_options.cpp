// Parsing the kit's command line and reading the words of its head.
#include "doorkit/kit/kit_options.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace vendaric {

namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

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

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
    } else if (a == "-A" || a == "--log") {
      if (auto v = value("a log file")) cl.activity_log = *v;
    } else if (a == "-h" || a == "--help") {
      cl.help = true;
    } else if (a.size() > 1 && a[0] == '-') {
      cl.error = "unknown option " + a;
    } else {
      // The last argument that is no option names the configuration file.
      cl.config_path = a;
    }
    if (!cl.error.empty()) break;
  }
  return cl;
}

ConnectionField SplitConnectionField(const std::string& text) {
  const std::size_t blank = text.find_first_of(" \t");
  if (blank == std::string::npos) return {text, ""};
  const std::size_t option = text.find_first_not_of(" \t", blank);
  if (option == std::string::npos) return {text.substr(0, blank), ""};
  if (Upper(text.substr(option, 4)) != "LOG=") return {text, ""};
  return {text.substr(0, blank), text.substr(option + 4)};
}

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

std::optional<Connection> ConnectionFromText(const std::string& text) {
  const std::string word = Upper(text);
  if (word.empty() || word == "AUTO") return Connection::Auto;
  if (word == "STDIO") return Connection::Stdio;
  if (word == "SOCKET") return Connection::Socket;
  if (word == "LOCAL") return Connection::Local;
  return std::nullopt;
}

std::optional<CharsetChoice> CharsetFromText(const std::string& text) {
  const std::string word = Upper(text);
  if (word.empty() || word == "CP437") return CharsetChoice::Cp437;
  if (word == "UTF8" || word == "UTF-8") return CharsetChoice::Utf8;
  if (word == "AUTO") return CharsetChoice::Auto;
  return std::nullopt;
}

}  // namespace vendaric
