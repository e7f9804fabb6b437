// The dispatch to the sysop's tools in the built binary: each tool answers -h
// with its own usage, and a first word that names no tool is still the door's.
#include "tools/sysop_tools.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/temp_folder.h"

namespace vendaric {
namespace {

struct Finished {
  int status = -1;
  std::string out;
};

Finished Binary(const std::string& args) {
  Finished run;
  const std::string command = std::string(VENDARIC_BINARY) + " " + args + " 2>/dev/null </dev/null";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, got);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  return run;
}

TEST(SysopTools, EachToolAnswersItsOwnHelp) {
  for (const SysopToolEntry& tool : SysopTools()) {
    SCOPED_TRACE(tool.name);
    const Finished run = Binary(std::string(tool.name) + " -h");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(std::string("usage: vendaric ") + tool.name), std::string::npos) << run.out;
    EXPECT_NE(SysopToolsUsage().find(std::string("vendaric ") + tool.name), std::string::npos);
  }
}

// "checks" is no tool: the door takes it as its configuration file, which is
// missing, and ends with "File not found." (53) as it always has.
TEST(SysopTools, AnyOtherFirstWordIsTheDoors) {
  TempFolder folder;
  EXPECT_EQ(Binary("-L " + folder.File("checks")).status, 53);
  EXPECT_EQ(Binary("checks").status, 53);
}

}  // namespace
}  // namespace vendaric
