// A department's menu of items, and the display of an item's file.
#pragma once

#include "startup/door.h"

namespace vendaric {

void DepartmentMenu(Door& door, int d);

}  // namespace vendaric
