// An everyday caller's order through the door on the example shop, for the
// tests of what `vendaric orders` prints of the orders the door saved (the
// tool itself runs with RunTool, support/board_harness.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"

namespace vendaric {

/// The example shop's card question.
inline constexpr char kExampleCardPrompt[] = "Card number (Visa, MasterCard or Discover):";

/// A prompt of the example shop and the answer a caller types to it.
using Answers = std::vector<std::pair<std::string, std::string>>;

/// The example shop's questions answered as an everyday caller answers them.
Answers EverydayAnswers();

/// One caller of the example shop (a SweepShop folder) orders and saves;
/// `options` go to the door.
void OrderThroughTheDoor(const TempFolder& folder, const Answers& answers = EverydayAnswers(),
                         const std::vector<std::string>& options = {});

}  // namespace vendaric
