// The card-number entry: one line read from the caller, its digits tested with
// the Luhn mod-10 rule, and the verdict appended for the sysop to see in the log.
#pragma once

#include <cstdint>
#include <string_view>

#include "ordering/card_answer.h"
#include "session/door.h"

namespace vendaric {

/// The Luhn mod-10 rule over the digits "0".."9" of a typed text, every other
/// character skipped. A text with no digit sums to 0 and passes.
bool PassesLuhnCheck(std::string_view text);

/// Reads one line of at most max_length characters into DoorKey and appends the
/// verdict. Shows nothing itself and never asks again: a failing number is kept.
/// Returns the card as typed with its verdict, for the order record.
CardAnswer EnterCardNumber(Door& door, std::int16_t max_length);

}  // namespace vendaric
