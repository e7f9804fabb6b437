// The department menus: one pass for department d, its refusal, its key
// table and the display of one item.
#include "screens/department_menu.h"

#include <string>

#include "errors/locations.h"
#include "ordering/order_form.h"
#include "screens/menu_frame.h"
#include "session/show.h"

namespace vendaric {

namespace {

constexpr std::int16_t kTitleColour = 7;
constexpr std::int16_t kNameColour = 2;
constexpr std::int16_t kKeyReadRow = 22;
constexpr std::int16_t kKeyReadCol = 1;
constexpr std::int16_t kKeyReadColour = 7;
constexpr std::int16_t kRefusalColour = 7;

constexpr char kDisabledDepartment[] = "Disabled by SysOp!";
constexpr char kDisabledItem[] = "This selection is disabled by SysOp!";
constexpr char kItemOff[] = "1";

void StayInDepartment(Door& door, int d) {
  door.next = Screen::Department;
  door.next_department = d;
}

// The refusal keeps the colour the previous screen left.
void RefuseDepartment(Door& door) {
  door.vars.DoorText = kDisabledDepartment;
  door.kit.ShowLine();
  door.kit.PressAnyKey();
  door.next = Screen::MainMenu;
}

void DrawDepartment(Door& door, int d) {
  const auto& cfg = door.config;
  const auto& department = cfg.Departments[d];
  // The frame.
  DrawMenuFrame(door);
  // Title: the catalogue's, the separator and the department's name, no blanks.
  const std::string title = cfg.CatalogueTitle + door.TitleSeparator + department.Name;
  ShowAt(door, kTitleRow, kTitleCol, kTitleColour, title, Prepare::Yes);
  // The ten item names, disabled ones too.
  for (int i = 1; i <= 10; ++i) {
    ShowAt(door, EntryRow(i), kEntryCol, kNameColour, department.Items[i].Name, Prepare::Yes);
  }
  // Minutes left.
  ShowMinutesLeft(door);
}

void ShowItem(Door& door, int d, int i) {
  const CatalogueItem& item = door.config.Departments[d].Items[i];
  door.kit.ClearScreen();
  if (item.Disabled == kItemOff) {
    EndLine(door, kRefusalColour, kDisabledItem);
  } else {
    // A missing file is the kit's to announce; the trap shows its line and passes over.
    door.kit.ShowFile(item.File);
  }
  door.kit.PressAnyKey();
}

}  // namespace

DepartmentChoice ChooseFromDepartmentMenu(std::string_view key) {
  if (key == "1") return {true, true, 0};
  if (key == "Q") return {false, true, 0};
  return {false, false, EntryNumber(key)};
}

bool ReadsKeyAtCursor(int d) { return d == 1 || d == 8; }

void DepartmentMenu(Door& door, int d) {
  if (d < 1 || d > 10) {
    // No such department: the main menu is the safe place to go on.
    door.next = Screen::MainMenu;
    return;
  }
  LocationScope here(door, DepartmentLocation(d));
  // A cleared screen.
  door.kit.ClearScreen();
  // A disabled department is refused before anything of it is drawn.
  if (door.config.Departments[d].Disabled == 1) {
    RefuseDepartment(door);
    return;
  }
  // Frame, title, item names, minutes left.
  DrawDepartment(door, d);
  // Where the key is read.
  if (!ReadsKeyAtCursor(d)) {
    door.vars.DoorCol = kKeyReadCol;
    door.vars.DoorRow = kKeyReadRow;
    door.vars.DoorColour = kKeyReadColour;
  }
  // One key and where it leads.
  door.kit.GetItemKey();
  const DepartmentChoice choice = ChooseFromDepartmentMenu(door.vars.DoorKey);
  if (choice.order_form) RunOrderForm(door);
  if (choice.main_menu) {
    door.next = Screen::MainMenu;
    return;
  }
  // An item, shown or refused; this menu is drawn again either way.
  if (choice.item != 0) ShowItem(door, d, choice.item);
  StayInDepartment(door, d);
}

}  // namespace vendaric
