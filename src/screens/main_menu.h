// The main menu: the catalogue's departments, the resting state of the door.
#pragma once

#include "startup/door.h"

namespace vendaric {

void MainMenu(Door& door);

}  // namespace vendaric
