// The sysop's tools: subcommands of the one binary (`vendaric check ...`).
// The door's own command line is untouched: a first argument that names no
// tool is the door's.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vendaric {

/// One tool: its arguments after the tool's name, where its report and its
/// complaints go; returns the process's exit status.
using SysopTool = int (*)(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err);

struct SysopToolEntry {
  const char* name;
  SysopTool run;
  const char* synopsis;  ///< as the tool's own usage line has it, after "vendaric "
  const char* summary;   ///< what it does, after the synopsis in the door's usage text
};

/// Every tool, in the order the usage text lists them.
const std::vector<SysopToolEntry>& SysopTools();

/// The tool whose name the word most likely misspells ("chek": check), when
/// the word names nothing on disk; nullptr otherwise.
const SysopToolEntry* ToolNameCloseTo(const std::string& word);

/// When argv[1] names a tool, runs it and returns its exit status; when it
/// names nothing on disk and is close to a tool's name, says "no tool named
/// chek; did you mean check?" and returns 2; otherwise nothing, and the door runs.
std::optional<int> RunSysopTool(int argc, char** argv);

/// The lines that list the tools under the door's usage text.
std::string SysopToolsUsage();

}  // namespace vendaric
