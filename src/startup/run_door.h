// The door's entry for one call: start-up, the opening screen and the screens'
// dispatcher loop.
#pragma once

#include "session/door.h"

namespace vendaric {

/// Runs the whole call and returns the process's exit status: 0 after a normal
/// end, the error number after a failure report.
int RunDoor(Door& door);

void ShowOpeningScreen(Door& door);

/// The names and settings the door hands to the kit before it starts.
void SetKitValues(DoorVars& vars);

/// One pass of the screen that door.next names; the screen names the next one.
void RunScreen(Door& door);
/// Runs one screen after another, from door.next, until the door ends.
[[noreturn]] void RunScreens(Door& door);

}  // namespace vendaric
