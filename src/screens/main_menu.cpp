// The main menu's pass and its key table.
#include "screens/main_menu.h"

#include "errors/locations.h"
#include "ordering/order_form.h"
#include "screens/menu_frame.h"
#include "session/show.h"

namespace vendaric {

namespace {

constexpr std::int16_t kTitleColour = 7;
constexpr std::int16_t kNameColour = 2;

// Department letters are taken in lower case as well on this menu.
constexpr std::string_view kLowerDepartmentKeys[10] = {"a", "b", "c", "d", "e",
                                                       "f", "g", "h", "i", "j"};

int DepartmentNumber(std::string_view key) {
  for (int d = 1; d <= 10; ++d) {
    if (key == kLowerDepartmentKeys[d - 1]) return d;
  }
  return EntryNumber(key);
}

}  // namespace

MainMenuChoice ChooseFromMainMenu(std::string_view key) {
  if (key == "1") return {true, Screen::MainMenu, 0};
  if (key == "Q" || key == "q") return {false, Screen::Support, 0};
  if (const int d = DepartmentNumber(key); d != 0) return {false, Screen::Department, d};
  return {};
}

void MainMenu(Door& door) {
  LocationScope here(door, kLocMainMenu);
  const auto& cfg = door.config;
  // The frame on a cleared screen.
  door.kit.ClearScreen();
  DrawMenuFrame(door);
  // Title.
  ShowAt(door, kTitleRow, kTitleCol, kTitleColour, cfg.CatalogueTitle, Prepare::Yes);
  // The ten department names, disabled ones too: the department menu refuses them.
  for (int d = 1; d <= 10; ++d) {
    ShowAt(door, EntryRow(d), kEntryCol, kNameColour, cfg.Departments[d].Name, Prepare::Yes);
  }
  // Minutes left.
  ShowMinutesLeft(door);
  // One key.
  door.kit.GetMenuKey();
  // The key decides the next screen; the order form comes back here.
  const MainMenuChoice choice = ChooseFromMainMenu(door.vars.DoorKey);
  if (choice.order_form) RunOrderForm(door);
  door.next = choice.next;
  door.next_department = choice.department;
}

}  // namespace vendaric
