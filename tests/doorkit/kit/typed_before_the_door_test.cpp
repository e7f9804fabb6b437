// Keys on the line before the door's first screen (the board's own: WWIV's
// listen modes pass on the Enter after the key that chose the door) never
// answer that screen; the caller's keys after it all count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kit_test.h"

namespace vendaric {
namespace {

using namespace std::chrono_literals;

struct Queued {
  const char* what;
  std::vector<std::string> args;
  std::string charset;
  std::vector<std::string> waiting;  ///< on the line when the door starts
  std::string rest;                  ///< comes 10 ms later, still before the first screen
  std::string caller;                ///< typed once the first screen is up
  std::string keys;                  ///< what two menu keys and a line then read
};

class TypedBeforeTheDoor : public KitTest {};

TEST_F(TypedBeforeTheDoor, NeverAnswersTheFirstScreen) {
  // clang-format off
  const std::vector<Queued> cases = {
      {"the Enter that chose the door", {"-L"}, "CP437", {"\r"}, "", "abcd\r", "a|b|cd"},
      {"keys in several reads", {"-L"}, "CP437", {"3", "\r\n", "xy"}, "", "abcd\r", "a|b|cd"},
      {"the start-up probe's answer comes after them", {"-L"}, "AUTO",
       {"\r", "\x1b[1;4R\x1b[1;7R"}, "", "abcd\r", "a|b|cd"},
      // A sequence cut off at the end goes whole, with its rest.
      {"an escape sequence cut off at the end", {"-L"}, "CP437", {"\r\x1b["}, "A", "abcd\r", "a|b|cd"},
      {"a UTF-8 letter cut off at the end", {"-L"}, "CP437", {"\r\xC3"}, "\xA9", "abcd\r", "a|b|cd"},
      {"a lone ESC at the end", {"-L"}, "CP437", {"\r\x1b"}, "", "abcd\r", "a|b|cd"},
      {"through the telnet filter", {"-L", "-T"}, "CP437", {"\xFF\xFD\x18\r"}, "", "abcd\r", "a|b|cd"},
      {"nothing waiting", {"-L"}, "CP437", {}, "", "abcd\r", "a|b|cd"},
  };
  // clang-format on
  for (const Queued& c : cases) {
    SCOPED_TRACE(c.what);
    KitSetup setup;
    setup.args = c.args;
    setup.charset = c.charset;
    KitFixture& kit = Build(setup);
    for (const std::string& bytes : c.waiting) kit.Line().AddWaitingInput(bytes);
    if (!c.rest.empty()) kit.Type(c.rest, 10ms);
    kit.Start();
    kit.vars.DoorText = "Opening screen";
    kit.Kit().ShowLine();
    kit.Type(c.caller, 200ms);
    std::string keys;
    kit.Kit().GetMenuKey();
    keys += kit.vars.DoorKey + "|";
    kit.Kit().GetMenuKey();
    keys += kit.vars.DoorKey + "|";
    kit.Kit().InputLine(20);
    keys += kit.vars.DoorKey;
    EXPECT_EQ(keys, c.keys);
    EXPECT_TRUE(kit.Screen().Row(1).find("Opening screen") != std::string::npos) << kit.Screen().Row(1);
    if (c.args.size() > 1) {
      EXPECT_NE(kit.Line().Output().find("\xFF\xFC\x18"), std::string::npos)
          << "the telnet command waiting at the start is answered: won't terminal type";
    }
  }
}

}  // namespace
}  // namespace vendaric
