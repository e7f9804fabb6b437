/*
 * Shared argument handling for the tools: prints the usage text, spots a request for help, and
 * words the complaint about a wrong argument.
 */
#include "tools/tool_args.h"

namespace vendaric {

std::ostream& operator<<(std::ostream& out, const ToolUsage& usage) {
  return out << "usage: vendaric " << usage.synopsis << "\n" << usage.details;
}

bool WantsHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") return true;
  }
  return false;
}

std::string MisusedArguments(const std::vector<std::string>& args, std::size_t needed, const std::string& what) {
  for (const std::string& arg : args) {
    if (arg.empty()) return "an empty name given for the " + what;
    if (arg[0] == '-') return "unknown option: " + arg;
  }
  // Options and empty names are already refused, so "shop -x" gives "unknown option: -x", not
  // "more than one".
  if (args.size() < needed) return "no " + what + " named";
  if (args.size() > 1) return "more than one " + what + " named: " + args[0] + " " + args[1];
  return "";
}

}  // namespace vendaric
