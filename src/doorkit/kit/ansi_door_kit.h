// The real door kit: its start (call_start.h) hands the running kit a ready
// call, and both wait on the caller's line (call_line.h: the telnet filter,
// the key decoder, the screen writer, the call's time and idle limits).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "doorkit/kit/door_kit.h"

namespace vendaric {

class Line;

/// What the kit works with besides its command line; `show`, the tests and
/// the benchmark hand it a scripted line and a manual clock.
struct KitEnvironment {
  Clock* clock = nullptr;       ///< nullptr: the system clock
  std::unique_ptr<Line> line;   ///< set: talk on this line instead of the one the command line names
  int local_fd = 2;             ///< the sysop's local screen for the trap's report
  bool full_repaint = false;    ///< paint every clear in full, whatever KitSetting1 says
};

/// Builds the real kit from the door's command line.
std::unique_ptr<DoorKit> MakeAnsiDoorKit(DoorVars& vars, int argc, char** argv);
/// The same with a given environment (tests, benchmarks).
std::unique_ptr<DoorKit> MakeAnsiDoorKit(DoorVars& vars, std::vector<std::string> args,
                                         KitEnvironment environment);

}  // namespace vendaric
