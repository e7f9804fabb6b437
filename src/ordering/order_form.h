// The ordering section: the order form and its questions.
#pragma once

#include "startup/door.h"

namespace vendaric {

void RunOrderForm(Door& door);

}  // namespace vendaric
