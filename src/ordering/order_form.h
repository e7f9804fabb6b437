// The ordering section: the order form, its questions and the input step that
// each answer type selects.
#pragma once

#include <string_view>

#include "session/door.h"

namespace vendaric {

/// Shown once to a caller whose node waits long for another node's order to be saved.
inline constexpr std::string_view kOrderWaitLine =
    "Another caller is saving an order. Please wait a moment...";
/// Shown to a caller whose order went to the node's side file, not the order log.
inline constexpr std::string_view kOrderSavedAsideLine =
    "Your order has been saved for the SysOp in a separate file.";

/// Runs the whole form and returns when the caller is to see the main menu.
/// Every visit that passes the continue question leaves one order record.
void RunOrderForm(Door& door);

}  // namespace vendaric
