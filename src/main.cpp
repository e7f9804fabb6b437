// Vendaric: builds the real door kit and the session, and runs the call; a
// first word naming one of the sysop's tools runs that tool instead.
#include <string_view>

#include "doorkit/kit/ansi_door_kit.h"
#include "startup/run_door.h"
#include "tools/show.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "show") {
    return vendaric::RunShow(std::vector<std::string>(argv + 2, argv + argc));
  }
  vendaric::DoorVars vars;
  auto kit = vendaric::MakeAnsiDoorKit(vars, argc, argv);
  if (!kit) return 1;
  vendaric::CatalogueConfig config;
  vendaric::AnswerSlots answers;
  vendaric::Door door{*kit, vars, config, answers};
  return vendaric::RunDoor(door);
}
