// The main menu. For now the door ends when it is reached.
#include "screens/main_menu.h"

namespace vendaric {

void MainMenu(Door& door) { door.kit.DoorExit(); }

}  // namespace vendaric
