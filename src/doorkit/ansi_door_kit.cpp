// The real door kit (being assembled from its layers).
#include "doorkit/ansi_door_kit.h"

namespace vendaric {

std::unique_ptr<DoorKit> MakeAnsiDoorKit(DoorVars&, int, char**) { return nullptr; }

}  // namespace vendaric
