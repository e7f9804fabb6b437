// The main menu: the catalogue's departments, the resting state of the door.
#pragma once

#include <string_view>

#include "session/door.h"

namespace vendaric {

/// Where a key on the main menu leads.
struct MainMenuChoice {
  bool order_form = false;  ///< run the order form first
  Screen next = Screen::MainMenu;
  int department = 0;       ///< 1..10 when next is Screen::Department
};

/// The main menu's key table: "1", "Q" or "q", and the department letters
/// in either case, each compared as a whole text. Any other text redraws.
MainMenuChoice ChooseFromMainMenu(std::string_view key);

/// One pass: the frame, the title, the ten department names and the minutes
/// left, one key, and door.next set to the screen that follows.
void MainMenu(Door& door);

}  // namespace vendaric
