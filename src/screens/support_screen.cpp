// The support screen. For now it ends the door at once.
#include "screens/support_screen.h"

namespace vendaric {

void SupportScreen(Door& door) { door.kit.DoorExit(); }

}  // namespace vendaric
