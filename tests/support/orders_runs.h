// The sysop's tools run through the built binary, and an everyday caller's
// order through the door on the example shop, for the tests of what
// `vendaric orders` prints of the orders the door saved.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"

namespace vendaric {

/// The example shop's card question.
inline constexpr char kExampleCardPrompt[] = "Card number (Visa, MasterCard or Discover):";

struct ToolRun {
  int status = -1;
  std::string out, err;
};

/// The door's binary (or `program`, the door's path being DoorBinary()) run
/// in `cwd` with `args`, its standard input and output pipes; what it printed
/// and its exit status.
ToolRun RunTool(const std::string& cwd, const std::vector<std::string>& args, const std::string& program = "");

/// A prompt of the example shop and the answer a caller types to it.
using Answers = std::vector<std::pair<std::string, std::string>>;

/// The example shop's questions answered as an everyday caller answers them.
Answers EverydayAnswers();

/// One caller of the example shop (a SweepShop folder) orders and saves;
/// `options` go to the door.
void OrderThroughTheDoor(const TempFolder& folder, const Answers& answers = EverydayAnswers(),
                         const std::vector<std::string>& options = {});

}  // namespace vendaric
