// The sysop's tools, with the built binary, when the sysop gets their command
// line wrong or runs them in the wrong folder: each says what was wrong, in
// one line on standard error before its usage, and ends with status 2.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "support/board_harness.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

struct Mistake {
  const char* what;
  std::vector<std::string> args;
  const char* config;  ///< the working folder's vendaric.cfg; nullptr for none
  const char* says;    ///< the start of standard error
};
void PrintTo(const Mistake& m, std::ostream* os) { *os << m.what; }

// The example shop's head with its character set misspelt: the door cannot
// start with it, and neither can the tools that read it.
constexpr char kMisspeltHead[] = "\"\"\r\nAUTO\r\n10\r\nUFT8\r\nA shop\r\n";

class SysopToolMistake : public testing::TestWithParam<Mistake> {};

TEST_P(SysopToolMistake, SaysWhatWasWrongAndEndsWith2) {
  const Mistake& m = GetParam();
  TempFolder folder;
  if (m.config != nullptr) folder.Write("vendaric.cfg", m.config);
  folder.Write("a.log", "");
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pipes;
  launch.cwd = folder.Path();
  launch.args = m.args;
  BoardSession s(launch);
  EXPECT_EQ(s.WaitExit(std::chrono::milliseconds(10000)), 2);
  const std::string err = s.Stderr();
  EXPECT_EQ(err.rfind(m.says, 0), 0u) << err;
  EXPECT_EQ(s.Output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SysopToolMistake,
    testing::Values(
        Mistake{"orders where no configuration is", {"orders"}, nullptr,
                "vendaric orders: vendaric.cfg: No such file or directory; name the log: vendaric orders LOG\n"},
        Mistake{"orders on a configuration the door cannot start with", {"orders"}, kMisspeltHead,
                "vendaric orders: vendaric.cfg: the door could not start with it (error 64: "},
        Mistake{"orders in two forms at once", {"orders", "a.log", "--csv", "--json"}, nullptr,
                "vendaric orders: --csv and --json: give one of them\nusage: vendaric orders"},
        Mistake{"orders since no date", {"orders", "a.log", "--since"}, nullptr,
                "vendaric orders: --since takes a date as YYYY-MM-DD or MM-DD-YYYY: nothing\n"},
        Mistake{"orders of two logs", {"orders", "a.log", "b.log"}, nullptr,
                "vendaric orders: more than one log named: a.log b.log\n"},
        Mistake{"check of two configurations", {"check", "a.cfg", "b.cfg"}, nullptr,
                "vendaric check: more than one configuration named: a.cfg b.cfg\nusage: vendaric check"},
        Mistake{"check with an option it does not know", {"check", "--quiet"}, nullptr,
                "vendaric check: unknown option: --quiet\n"},
        Mistake{"new without a folder", {"new"}, nullptr,
                "vendaric new: no folder named\nusage: vendaric new DIR"},
        Mistake{"new with an empty name", {"new", ""}, nullptr,
                "vendaric new: an empty name given for the folder\n"}),
    [](const testing::TestParamInfo<Mistake>& info) {
      std::string name;
      for (const char* c = info.param.what; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

}  // namespace
}  // namespace vendaric
