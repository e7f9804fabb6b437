// What every sysop's tool does with its arguments before its own work: the
// help asked for, and the one name a simple tool takes.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vendaric {

/// A tool's text for -h and after a complaint: "usage: vendaric " and the
/// tool's synopsis (the one its header names, which the list of tools shows
/// too), then the lines that explain it.
struct ToolUsage {
  std::string_view synopsis;
  std::string_view details;
};
std::ostream& operator<<(std::ostream& out, const ToolUsage& usage);

/// True when the arguments ask for the tool's help (-h or --help).
bool WantsHelp(const std::vector<std::string>& args);

/// What is wrong with the arguments of a tool that takes one name (`what`:
/// "configuration", "folder"), `needed` 1 when it must be given; "" when
/// nothing is.
std::string MisusedArguments(const std::vector<std::string>& args, std::size_t needed, const std::string& what);

}  // namespace vendaric
