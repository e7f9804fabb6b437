// The support screen, the caller's way out of the door.
#pragma once

#include "startup/door.h"

namespace vendaric {

[[noreturn]] void SupportScreen(Door& door);

}  // namespace vendaric
