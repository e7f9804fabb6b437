// What every sysop's tool does with its arguments before its own work: the
// help asked for, and the one name a simple tool takes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vendaric {

/// True when the arguments ask for the tool's help (-h or --help).
bool WantsHelp(const std::vector<std::string>& args);

/// What is wrong with the arguments of a tool that takes one name (`what`:
/// "configuration", "folder"), `needed` 1 when it must be given; "" when
/// nothing is.
std::string MisusedArguments(const std::vector<std::string>& args, std::size_t needed, const std::string& what);

}  // namespace vendaric
