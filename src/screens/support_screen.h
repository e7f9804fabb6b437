// The support screen, the caller's way out of the door.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "session/door.h"

namespace vendaric {

/// One field of a row of the support table: `lead` blanks, then the text,
/// then blanks to `width` characters; at least `min_trailing` blanks end it,
/// and a text too long for that is cut.
std::string SupportField(std::size_t lead, std::string_view text, std::size_t width,
                         std::size_t min_trailing = 0);

/// Shows the boards that give support for the door, pauses, waits for a
/// key and ends the door.
[[noreturn]] void SupportScreen(Door& door);

}  // namespace vendaric
