// The ordering section: the order form, its questions and the input step that
// each answer type selects.
#pragma once

#include "session/door.h"

namespace vendaric {

/// Runs the whole form and returns when the caller is to see the main menu.
/// Every visit that passes the continue question leaves one order record.
void RunOrderForm(Door& door);

}  // namespace vendaric
