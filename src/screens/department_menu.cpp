// The department menu. For now it leads back to the main menu.
#include "screens/department_menu.h"

namespace vendaric {

void DepartmentMenu(Door& door, int) { door.next = Screen::MainMenu; }

}  // namespace vendaric
