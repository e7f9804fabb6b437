// Vendaric: builds the real door kit and the session, and runs the call.
#include "doorkit/kit/ansi_door_kit.h"
#include "doorkit/line/standard_descriptors.h"
#include "startup/run_door.h"

int main(int argc, char** argv) {
  vendaric::OpenClosedStandardDescriptors();
  vendaric::DoorVars vars;
  auto kit = vendaric::MakeAnsiDoorKit(vars, argc, argv);
  if (!kit) return 1;
  vendaric::CatalogueConfig config;
  vendaric::AnswerSlots answers;
  vendaric::Door door{*kit, vars, config, answers};
  return vendaric::RunDoor(door);
}
