// The ready board files in examples/boards: each is read the way its board
// reads it (or, for boards whose editors write their own files, as the sheet
// of the editor's fields it is), must give the command line the board guide
// gives, and that command line must take one order on the example shop
// through the built door. Every HJSON text of the guide and the ENiGMA file
// must read as HJSON. With VENDARIC_BOARDS naming an installed boards folder
// (and VENDARIC_DOOR the door installed with it), the installed files are
// tested instead.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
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

/// A sheet of an editor's fields: "Field: value" lines, '#' comments.
std::map<std::string, std::string> ParseSheet(const std::string& text) {
  std::map<std::string, std::string> fields;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(": ");
    EXPECT_NE(colon, std::string::npos) << "not a field: " << line;
    if (colon == std::string::npos) continue;
    const std::string field = line.substr(0, colon);
    EXPECT_EQ(fields.count(field), 0u) << "twice: " << field;
    fields[field] = Trim(line.substr(colon + 2));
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

  /// The same with the caller's own telnet connection handed to the door as
  /// descriptor `socket`, as WWIV's DOOR32 mode does; the caller's end reads
  /// the telnet stream.
  std::string OrderOverTelnetSocketBy(const std::vector<std::string>& words, int socket) const {
    LoopbackPair line = MakeLoopbackPair();
    DoorLaunch launch;
    launch.cwd = folder.Path();
    launch.program = words.at(0);
    launch.args.assign(words.begin() + 1, words.end());
    launch.handed_fd = line.door.Get();
    launch.child_fd = socket;
    BoardSession s(launch);
    s.DecodeTelnet();
    s.AttachCaller(std::move(line.caller));
    line.door.Reset();  // the door holds its own copy
    std::string why;
    EXPECT_TRUE(PlaceOrder(s, OrderAnswers{}, &why)) << why << s.Stderr();
    s.HangUp();
    EXPECT_EQ(s.WaitExit(), 0) << s.Stderr();
    std::string name = StampedName(folder.File("orders.log"), &why);
    EXPECT_NE(name, "") << why;
    return name;
  }
};

/// The lines of the guide's code blocks in one section (from "## title" to
/// the next section), without their indent and a "Standard:" or "Socket:"
/// label: the lines a sysop types in.
std::vector<std::string> GuideCodeLines(const std::string& title) {
  const std::string guide = Source("docs/boards.md");
  const auto start = guide.find("\n## " + title + "\n");
  EXPECT_NE(start, std::string::npos) << title;
  if (start == std::string::npos) return {};
  const std::string section = guide.substr(start, guide.find("\n## ", start + 1) - start);
  std::vector<std::string> lines;
  std::istringstream split(section);
  bool in_block = false;
  for (std::string line; std::getline(split, line);) {
    line = Trim(line);
    if (line.rfind("```", 0) == 0) {
      in_block = !in_block;
      continue;
    }
    if (!in_block) continue;
    for (const char* label : {"Standard:", "Socket:"}) {
      if (line.rfind(label, 0) == 0) line = Trim(line.substr(std::string(label).size()));
    }
    lines.push_back(line);
  }
  return lines;
}

/// The code lines of a section that start the door.
std::vector<std::string> GuideCommandLines(const std::string& title) {
  std::vector<std::string> lines;
  for (const std::string& line : GuideCodeLines(title)) {
    if (line.rfind("/usr/bin/vendaric ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

/// The line with the door where make install PREFIX=/opt/vendaric puts it,
/// as the guide tells the sysop to give it.
std::string WithInstalledDoor(std::string line) {
  const std::string door = "/usr/bin/vendaric";
  if (line.rfind(door, 0) == 0) line.replace(0, door.size(), "/opt/vendaric/bin/vendaric");
  return line;
}

/// The names Synchronet's installer (install-xtrn.js) knows for a program's
/// settings and drop file type: it evaluates them as script, so any other
/// name stops it with a ReferenceError and nothing is installed. Defined in
/// Synchronet's exec/load/sbbsdefs.js (the settings, then the drop-file types).
const char* const kSynchronetXtrnNames[] = {
    "XTRN_MULTIUSER", "XTRN_ANSI",    "XTRN_IO_INTS",  "XTRN_REALNAME", "XTRN_NATIVE",   "XTRN_UTF8",
    "XTRN_NONE",      "XTRN_SBBS",    "XTRN_WWIV",     "XTRN_GAP",      "XTRN_RBBS",     "XTRN_WILDCAT",
    "XTRN_PCBOARD",   "XTRN_SPITFIRE", "XTRN_UTI",     "XTRN_SR",       "XTRN_RBBS1",    "XTRN_TRIBBS",
    "XTRN_DOOR32",
};

/// Every XTRN_ name in a text.
std::vector<std::string> XtrnNames(const std::string& text) {
  std::vector<std::string> names;
  const std::regex name(R"(\bXTRN_[A-Z0-9_]+)");
  for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) names.push_back(it->str());
  return names;
}


TEST(BoardFiles, SynchronetInstallXtrnIni) {
  auto ini = ParseIni(BoardFile("install-xtrn.ini"));
  EXPECT_EQ(ini[""]["Name"], "Vendaric");
  ASSERT_EQ(ini.count("prog:VENDARIC"), 1u);
  auto& prog = ini["prog:VENDARIC"];
  EXPECT_EQ(prog["name"], "Vendaric");
  // Standard I/O, a native program, the 52-line DOOR.SYS, real names.
  EXPECT_EQ(prog["cmd"], FromGuide(R"(\nStandard:\s+(/usr/bin/vendaric [^\n]*))"));
  // A native program on standard I/O, for several nodes at once, with real names.
  std::vector<std::string> settings = XtrnNames(prog["settings"]);
  std::sort(settings.begin(), settings.end());
  EXPECT_EQ(settings, (std::vector<std::string>{"XTRN_IO_INTS", "XTRN_MULTIUSER", "XTRN_NATIVE", "XTRN_REALNAME"}))
      << prog["settings"];
  EXPECT_EQ(prog["type"], "XTRN_GAP");
  // Every name anywhere in the file is one the installer defines.
  const std::vector<std::string> known(std::begin(kSynchronetXtrnNames), std::end(kSynchronetXtrnNames));
  for (const std::string& name : XtrnNames(BoardFile("install-xtrn.ini"))) {
    EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name << " is not an installer's name";
  }
  // SCFG keeps 100 characters of a command line: the file's, and each of the
  // guide's, also with the door where make install puts it.
  EXPECT_LE(prog["cmd"].size(), 100u);
  const std::vector<std::string> guide_lines = GuideCommandLines("Synchronet");
  EXPECT_EQ(guide_lines.size(), 3u);
  for (const std::string& line : guide_lines) {
    EXPECT_LE(line.size(), 100u) << line;
    if (line.find(" -A ") == std::string::npos) {
      EXPECT_LE(WithInstalledDoor(line).size(), 100u) << line;
    }
  }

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

TEST(BoardFiles, WwivChainSheet) {
  auto chain = ParseSheet(BoardFile("wwiv-chain.txt"));
  // The guide's DOOR32 (Socket) setup, the board's default mode.
  EXPECT_EQ(chain["Exec Mode"], "DOOR32 (Socket)");
  EXPECT_NE(FromGuide(R"(\n\*\*(DOOR32 \(Socket\))\*\*, the default)"), "");
  EXPECT_EQ(chain["Filename"], FromGuide(R"(\n(/usr/bin/vendaric -T -S %H [^\n]*))"));
  // A second node would be told the chain is in use.
  EXPECT_EQ(chain["Multi user"], "Yes");
  EXPECT_NE(chain["Description"], "");
  // WWIV's chain editor keeps no longer command line for an ANSI sysop and
  // saves a longer one cut: neither the file's nor any line of the guide's.
  EXPECT_LE(chain["Filename"].size(), 78u);
  EXPECT_EQ(GuideCommandLines("WWIV").size(), 3u);
  const std::vector<std::string> guide_lines = GuideCodeLines("WWIV");
  EXPECT_EQ(guide_lines.size(), 5u);
  for (const std::string& line : guide_lines) EXPECT_LE(line.size(), 78u) << line;

  BoardRun run;
  std::filesystem::create_directory(run.folder.File("temp1"));
  // WWIV's DOOR32.SYS: 0 on line 1 with a live socket, WWIV on line 4, seconds on line 9.
  const std::string drop =
      run.folder.Write("temp1/door32.sys", Door32Sys("0", "5", "WWIV 5.9", "Grace Hopper", 1800));
  const std::vector<std::string> words =
      run.Fill(Words(chain["Filename"]), {{"%H", "5"}, {"%E", drop}, {"%N", "1"}});
  EXPECT_EQ(run.OrderOverTelnetSocketBy(words, 5), "Grace Hopper");
}

TEST(BoardFiles, MysticMenuCommandSheet) {
  auto command = ParseSheet(BoardFile("mystic-menu.txt"));
  EXPECT_EQ(command["Command"], "D3");
  EXPECT_NE(FromGuide(R"(for example `(D3)` \(which writes DOOR32.SYS\))"), "");
  EXPECT_EQ(command["Data"], FromGuide(R"(\n(/usr/bin/vendaric -D %P [^\n]*))"));
  // The head's connection the guide asks for on Mystic.
  EXPECT_EQ(command["Connection"], "STDIO");
  EXPECT_NE(FromGuide(R"(Set the head's connection to \*\*`(STDIO)`\*\*)"), "");

  BoardRun run;
  // The shop's head with the connection the sheet names.
  std::string config = ReadFileBytes(run.config);
  const auto second_line = config.find('\n') + 1;
  config.replace(second_line, config.find('\n', second_line) - second_line, command["Connection"]);
  run.folder.Write("vendaric.cfg", config);
  // Mystic's temporary folder for node 1, with the DOOR32.SYS of D3: the
  // caller's socket on line 2, which a STDIO head never reads.
  std::filesystem::create_directory(run.folder.File("temp1"));
  run.folder.Write("temp1/DOOR32.SYS", Door32Sys("2", "7", "Mystic 1.12", "Ada Lovelace", 30));
  EXPECT_EQ(run.OrderBy(run.Fill(Words(command["Data"]), {{"%P", run.folder.File("temp1")}, {"%N", "1"}})),
            "Ada Lovelace");
}

/// Runs a command line through the shell; its exit status, and its standard
/// output and error in `output`.
int RunShell(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// The texts of the guide's ```hjson blocks.
std::vector<std::string> GuideHjsonBlocks() {
  const std::string guide = Source("docs/boards.md");
  std::vector<std::string> blocks;
  const std::regex fence("```hjson\n([\\s\\S]*?)```");
  for (std::sregex_iterator it(guide.begin(), guide.end(), fence), end; it != end; ++it) {
    blocks.push_back((*it)[1].str());
  }
  return blocks;
}

// ENiGMA refuses to start with a menu file that is no HJSON, so every HJSON
// text a sysop copies from the guide or the ready file must read as HJSON to
// the reference reader (Debian's hjson-go), and mean what the guide says.
TEST(BoardFiles, EveryHjsonTextReadsAsHjson) {
  std::string output;
  ASSERT_EQ(RunShell("command -v hjson-cli", output), 0)
      << "hjson-cli (Debian's hjson-go) is needed: sh scripts/install-deps.sh test\n" << output;
  TempFolder folder;
  auto as_json = [&](const std::string& text) {
    const std::string file = folder.Write("block.hjson", text);
    EXPECT_EQ(RunShell("hjson-cli -c '" + file + "'", output), 0) << text << "\n" << output;
    return output;
  };
  const std::vector<std::string> blocks = GuideHjsonBlocks();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_NE(as_json(blocks[0]).find(R"("encoding":"cp437")"), std::string::npos) << output;
  // The menu item: the action is the whole quoted word, the closing brace is no part of it.
  EXPECT_NE(as_json(blocks[1]).find(R"("action":"@menu:doorVendaric")"), std::string::npos) << output;
  EXPECT_NE(as_json(blocks[2]).find(R"("io":"socket")"), std::string::npos) << output;
  const std::string entry = as_json(BoardFile("enigma-menu.hjson"));
  EXPECT_NE(entry.find(R"("cmd":"/usr/bin/vendaric")"), std::string::npos) << entry;
  EXPECT_NE(entry.find(R"("io":"stdio")"), std::string::npos) << entry;

  // The reader does catch the fault the guide once had.
  const std::string unquoted = folder.Write("bad.hjson", "{ value: { command: \"V\" } action: @menu:doorVendaric }\n");
  EXPECT_NE(RunShell("hjson-cli -c '" + unquoted + "'", output), 0) << output;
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
