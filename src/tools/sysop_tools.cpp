// The table of the sysop's tools and the dispatch from the command line.
#include "tools/sysop_tools.h"

#include <sys/stat.h>

#include <algorithm>
#include <iostream>

#include "doorkit/base/ascii.h"
#include "tools/check_config.h"
#include "tools/new_shop.h"
#include "tools/notify_test.h"
#include "tools/orders_tool.h"
#include "tools/seal_tools.h"
#include "tools/show.h"

namespace vendaric {

const std::vector<SysopToolEntry>& SysopTools() {
  static const std::vector<SysopToolEntry> tools = {
      {"check", RunCheck, kCheckSynopsis, "what the door reads from a configuration, and warnings"},
      {"keygen", RunKeygen, kKeygenSynopsis, "a key pair for sealing card numbers: KEYFILE and KEYFILE.pub"},
      {"new", RunNew, kNewSynopsis, "a small working shop in an empty folder, to start from"},
      {"notify-test", RunNotifyTest, kNotifyTestSynopsis,
       "run the notification program once on a sample record, and say how it ended"},
      {"orders", RunOrders, kOrdersListed, "the order log as records"},
      {"seal", RunSeal, kSealSynopsis, "every card of the log and its side files sealed to the key"},
      {"show", RunShow, kShowListed, "what a caller sees on one screen, on this terminal or as --ansi/--png FILE"},
  };
  return tools;
}

namespace {

// Edits (a letter left out, added, changed, or two swapped) between two
// words, without regard to case.
std::size_t Edits(const std::string& a, const std::string& b) {
  const auto same = [](char x, char y) {
    return AsciiLower(x) == AsciiLower(y);
  };
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

const SysopToolEntry* ToolNameCloseTo(const std::string& word) {
  if (word.empty() || word[0] == '-' || word.size() > 12) return nullptr;
  // A word that names something on disk, or reads as a file's name (a folder
  // or an extension in it), is the door's configuration.
  struct stat st {};
  if (lstat(word.c_str(), &st) == 0 || word.find_first_of("./") != std::string::npos) return nullptr;
  for (const SysopToolEntry& tool : SysopTools()) {
    const std::string name = tool.name;
    // A tool's whole name with more after it ("checks") is a name of its own.
    if (word.size() > name.size() && Edits(word.substr(0, name.size()), name) == 0) return nullptr;
    // One edit for a short name (new, show), two for a longer one.
    const std::size_t allowed = name.size() <= 4 ? 1 : 2;
    if (Edits(word, name) <= allowed) return &tool;
  }
  return nullptr;
}

std::optional<int> RunSysopTool(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string name = argv[1];
  for (const SysopToolEntry& tool : SysopTools()) {
    if (name != tool.name) continue;
    const std::vector<std::string> args(argv + 2, argv + argc);
    return tool.run(args, std::cout, std::cerr);
  }
  if (const SysopToolEntry* close = ToolNameCloseTo(name)) {
    std::cerr << "vendaric: no tool named " << name << "; did you mean " << close->name << "?\n";
    return 2;
  }
  return std::nullopt;
}

std::string SysopToolsUsage() {
  std::string text = "The sysop's tools (each has its own -h):\n";
  for (const SysopToolEntry& tool : SysopTools()) {
    // The summaries stand in one column after the shorter synopses, three
    // spaces after a longer one.
    constexpr std::size_t kSummaryColumn = 23, kLeastGap = 3;
    const std::string synopsis = tool.synopsis;
    text += "  vendaric " + synopsis;
    text.append(synopsis.size() + kLeastGap > kSummaryColumn ? kLeastGap : kSummaryColumn - synopsis.size(), ' ');
    text += tool.summary;
    text += "\n";
  }
  return text;
}

}  // namespace vendaric
