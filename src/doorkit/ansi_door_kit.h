// The real door kit: the caller's line, the screen model and painter, keys,
// files, the time and idle limits.
#pragma once

#include <memory>

#include "doorkit/door_kit.h"

namespace vendaric {

/// Builds the real kit from the door's command line.
std::unique_ptr<DoorKit> MakeAnsiDoorKit(DoorVars& vars, int argc, char** argv);

}  // namespace vendaric
