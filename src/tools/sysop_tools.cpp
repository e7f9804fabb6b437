// The table of the sysop's tools and the dispatch from the command line.
#include "tools/sysop_tools.h"

#include <iostream>

#include "tools/check_config.h"
#include "tools/new_shop.h"
#include "tools/orders_tool.h"
#include "tools/show.h"

namespace vendaric {

const std::vector<SysopToolEntry>& SysopTools() {
  static const std::vector<SysopToolEntry> tools = {
      {"check", RunCheck, "check [CONFIG]         what the door reads from a configuration, and warnings"},
      {"new", RunNew, "new DIR                a small working shop in an empty folder, to start from"},
      {"orders", RunOrders, "orders [LOG] [--csv | --json] [--since DATE] [--full] [--follow]   the order log as records"},
      {"show", RunShow, "show [CONFIG] SCREEN   what a caller sees on one screen, on this terminal or as --ansi/--png FILE"},
  };
  return tools;
}

std::optional<int> RunSysopTool(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string name = argv[1];
  for (const SysopToolEntry& tool : SysopTools()) {
    if (name != tool.name) continue;
    const std::vector<std::string> args(argv + 2, argv + argc);
    return tool.run(args, std::cout, std::cerr);
  }
  return std::nullopt;
}

std::string SysopToolsUsage() {
  std::string text = "The sysop's tools (each has its own -h):\n";
  for (const SysopToolEntry& tool : SysopTools()) {
    text += "  vendaric ";
    text += tool.summary;
    text += "\n";
  }
  return text;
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
  if (args.size() < needed) return "no " + what + " named";
  if (args.size() > 1) return "more than one " + what + " named: " + args[0] + " " + args[1];
  return "";
}

}  // namespace vendaric
