// The ready board files in examples/boards: each is read the way its board
// reads it, must give the command line the board guide gives, and that
// command line must take one order on the example shop through the built door.
// With VENDARIC_BOARDS naming an installed boards folder (and VENDARIC_DOOR the
// door installed with it), the installed files are tested instead.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/board_harness.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

std::string Source(const std::string& path) {
  return ReadFileBytes(std::string(VENDARIC_SOURCE_DIR) + "/" + path);
}

/// The folder of the board files under test: the installed one VENDARIC_BOARDS
/// names, else the source tree's.
std::string BoardsFolder() {
  const char* installed = std::getenv("VENDARIC_BOARDS");
  return installed != nullptr && *installed != '\0' ? installed
                                                     : std::string(VENDARIC_SOURCE_DIR) + "/examples/boards";
}

std::string BoardFile(const std::string& name) { return ReadFileBytes(BoardsFolder() + "/" + name); }

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

/// An ini file as Synchronet reads it: [sections] of key = value, ';' comments,
/// the keys before the first section under "".
std::map<std::string, std::map<std::string, std::string>> ParseIni(const std::string& text) {
  std::map<std::string, std::map<std::string, std::string>> ini;
  std::string section;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      ini[section];
      continue;
    }
    const auto eq = line.find('=');
    EXPECT_NE(eq, std::string::npos) << "not a key: " << line;
    if (eq != std::string::npos) ini[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
  return ini;
}

/// The fields of an ENiGMA menu entry, "config.cmd" for nested ones; a list
/// is kept as its quoted strings joined by blanks.
std::map<std::string, std::string> ParseMenuEntry(const std::string& text) {
  std::map<std::string, std::string> fields;
  std::vector<std::string> nesting;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    line = Trim(line);
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    if (line == "}") {
      if (!nesting.empty()) nesting.pop_back();
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, colon));
    std::string value = Trim(line.substr(colon + 1));
    if (value == "{") {
      nesting.push_back(key);
      continue;
    }
    if (!value.empty() && value.front() == '[') {
      std::string words;
      const std::regex quoted("\"([^\"]*)\"");
      for (std::sregex_iterator it(value.begin(), value.end(), quoted), end; it != end; ++it) {
        words += (words.empty() ? "" : " ") + (*it)[1].str();
      }
      value = words;
    }
    std::string name;
    for (std::size_t i = 1; i < nesting.size(); ++i) name += nesting[i] + ".";  // below the entry itself
    fields[name + key] = value;
  }
  return fields;
}

/// The first capture of a pattern in the board guide.
std::string FromGuide(const std::string& pattern) {
  const std::string guide = Source("docs/boards.md");
  std::smatch found;
  EXPECT_TRUE(std::regex_search(guide, found, std::regex(pattern))) << pattern;
  return found.size() > 1 ? Trim(found[1].str()) : "";
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream split(line);
  for (std::string word; split >> word;) words.push_back(word);
  return words;
}

/// A board's command line with its placeholders filled in and the door's and
/// the shop's places of the guide replaced by the built door and a copy of the shop.
struct BoardRun {
  TempFolder folder;
  std::string config = CopyExampleShop(folder);

  std::vector<std::string> Fill(std::vector<std::string> words,
                                const std::map<std::string, std::string>& placeholders) const {
    for (std::string& word : words) {
      if (word == "/usr/bin/vendaric") word = DoorBinary();
      if (word == "/opt/vendaric/shop/vendaric.cfg") word = config;
      if (auto it = placeholders.find(word); it != placeholders.end()) word = it->second;
    }
    return words;
  }

  /// Starts words[0] with the rest on a pty, as a board's standard I/O door,
  /// places the example order, and returns the name on its stamp line.
  std::string OrderBy(const std::vector<std::string>& words) const {
    DoorLaunch launch;
    launch.stdio = DoorLaunch::Stdio::Pty;
    launch.cwd = folder.Path();
    launch.program = words.at(0);
    launch.args.assign(words.begin() + 1, words.end());
    std::string why;
    std::string name = OrderedBy(launch, folder.File("orders.log"), &why);
    EXPECT_NE(name, "") << why;
    return name;
  }
};

TEST(BoardFiles, SynchronetInstallXtrnIni) {
  auto ini = ParseIni(BoardFile("install-xtrn.ini"));
  EXPECT_EQ(ini[""]["Name"], "Vendaric");
  ASSERT_EQ(ini.count("prog:VENDARIC"), 1u);
  auto& prog = ini["prog:VENDARIC"];
  EXPECT_EQ(prog["name"], "Vendaric");
  // Standard I/O, a native program, the 52-line DOOR.SYS, real names.
  EXPECT_EQ(prog["cmd"], FromGuide(R"(\nStandard:\s+(/usr/bin/vendaric [^\n]*))"));
  const std::string settings = prog["settings"];
  for (const char* flag : {"XTRN_NATIVE", "XTRN_STDIO", "XTRN_REALNAME"}) {
    EXPECT_NE(settings.find(flag), std::string::npos) << flag << " in " << settings;
  }
  EXPECT_EQ(prog["type"], "XTRN_GAP");

  BoardRun run;
  std::filesystem::create_directory(run.folder.File("node1"));
  const std::string drop = run.folder.Write("node1/DOOR.SYS", SampleDoorSys("Ada Lovelace", "503-555-0142", 30));
  EXPECT_EQ(run.OrderBy(run.Fill(Words(prog["cmd"]), {{"%f", drop}, {"%#", "1"}})), "Ada Lovelace");
}

TEST(BoardFiles, EnigmaMenuEntry) {
  auto entry = ParseMenuEntry(BoardFile("enigma-menu.hjson"));
  EXPECT_EQ(entry["module"], "abracadabra");
  EXPECT_EQ(entry["config.name"], "Vendaric");
  EXPECT_EQ(entry["config.dropFileType"], "DOOR32");
  EXPECT_EQ(entry["config.io"], "stdio");
  EXPECT_EQ(entry["config.encoding"], "cp437");
  EXPECT_EQ(entry["config.cmd"], FromGuide(R"(\n\s*cmd: (\S+))"));
  std::string guide_args = FromGuide(R"(\n\s*args: \[ ([^\]]*) \]\s*\n\s*io: stdio)");
  guide_args = std::regex_replace(guide_args, std::regex(R"(\"|,)"), "");
  EXPECT_EQ(Words(entry["config.args"]), Words(guide_args));

  BoardRun run;
  std::filesystem::create_directory(run.folder.File("node1"));
  // ENiGMA writes DOOR32.SYS with comm type 2 and no socket for a stdio door.
  const std::string drop =
      run.folder.Write("node1/DOOR32.SYS", Door32Sys("2", "-1", "ENiGMA 0.0.14", "Grace Hopper", 30));
  std::vector<std::string> words = {entry["config.cmd"]};
  for (const std::string& arg : Words(entry["config.args"])) words.push_back(arg);
  EXPECT_EQ(run.OrderBy(run.Fill(words, {{"{dropFilePath}", drop}, {"{node}", "1"}})), "Grace Hopper");
}

/// DORINFO3.DEF in the run's node3 folder, for the launch script's tests.
void WriteDorinfo3(const BoardRun& run) {
  std::filesystem::create_directory(run.folder.File("node3"));
  run.folder.Write("node3/DORINFO3.DEF", "Blue Heron BBS\r\nAnn\r\nSysop\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\n"
                                         "Alan\r\nTuring\r\nWilmslow\r\n1\r\n50\r\n30\r\n");
}

TEST(BoardFiles, GenericLaunchScript) {
  const std::string script = BoardFile("launch.sh");
  EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
  // The places the guide uses when the environment names none.
  EXPECT_NE(script.find("door=/usr/bin/vendaric"), std::string::npos);
  EXPECT_NE(script.find("config=${VENDARIC_CONFIG:-/opt/vendaric/shop/vendaric.cfg}"), std::string::npos);
  EXPECT_NE(script.find("exec \"$door\" -D \"$1\" -N \"${2:-1}\" \"$config\""), std::string::npos);

  BoardRun run;
  WriteDorinfo3(run);
  // Installed, the script must find the door installed with it by itself;
  // from the source tree it is told where the built one is.
  const bool installed = std::getenv("VENDARIC_BOARDS") != nullptr;
  if (!installed) setenv("VENDARIC", DoorBinary().c_str(), 1);
  setenv("VENDARIC_CONFIG", run.config.c_str(), 1);
  EXPECT_EQ(run.OrderBy({BoardsFolder() + "/launch.sh", run.folder.File("node3"), "3"}), "Alan Turing");
  unsetenv("VENDARIC");
  unsetenv("VENDARIC_CONFIG");
}

// The script as an install lays it out, PREFIX/share/vendaric/boards/launch.sh
// beside PREFIX/bin/vendaric, with no VENDARIC: it runs the door of its own
// prefix, whatever the prefix (/usr for the package, /opt/vendaric for make install).
TEST(BoardFiles, LaunchScriptFindsTheDoorInstalledWithIt) {
  BoardRun run;
  WriteDorinfo3(run);
  const std::string prefix = run.folder.File("opt/vendaric");
  std::filesystem::create_directories(prefix + "/bin");
  std::filesystem::create_directories(prefix + "/share/vendaric/boards");
  std::filesystem::create_symlink(DoorBinary(), prefix + "/bin/vendaric");
  const std::string launcher = prefix + "/share/vendaric/boards/launch.sh";
  std::filesystem::copy_file(BoardsFolder() + "/launch.sh", launcher);
  unsetenv("VENDARIC");
  setenv("VENDARIC_CONFIG", run.config.c_str(), 1);
  EXPECT_EQ(run.OrderBy({launcher, run.folder.File("node3"), "3"}), "Alan Turing");
  unsetenv("VENDARIC_CONFIG");
}

}  // namespace
}  // namespace vendaric
