// A department's menu of items, and the display of an item's file.
#pragma once

#include <string_view>

#include "session/door.h"

namespace vendaric {

/// Where a key on a department menu leads.
struct DepartmentChoice {
  bool order_form = false;  ///< run the order form, then the main menu
  bool main_menu = false;   ///< leave for the main menu
  int item = 0;             ///< 1..10: show that item, then this menu again
};

/// A department menu's key table: "1", "Q" and the upper-case letters "A"
/// to "J", each compared as a whole text. Any other text, lower-case letters
/// and "q" included, redraws the menu.
DepartmentChoice ChooseFromDepartmentMenu(std::string_view key);

/// Whether department d reads its key at the cursor, just behind the minutes
/// left; the others read it at row 22, column 1.
bool ReadsKeyAtCursor(int d);

/// One pass of department d (1..10): its refusal when disabled, or the frame
/// with the title, the ten item names and the minutes left, one key, and the
/// item's file or its refusal. Sets door.next (and door.next_department).
void DepartmentMenu(Door& door, int d);

}  // namespace vendaric
