// Vendaric: runs one of the sysop's tools when the first argument names one;
// otherwise builds the real door kit and the session, and runs the call.
#include <signal.h>

#include "doorkit/kit/ansi_door_kit.h"
#include "startup/run_door.h"
#include "tools/sysop_tools.h"

int main(int argc, char** argv) {
  if (auto status = vendaric::RunSysopTool(argc, argv)) return *status;
  // A file-size limit fails the order log's write with EFBIG (reported as a
  // full disk) instead of killing the door halfway through a record.
  signal(SIGXFSZ, SIG_IGN);
  vendaric::DoorVars vars;
  auto kit = vendaric::MakeAnsiDoorKit(vars, argc, argv);
  if (!kit) return 1;
  vendaric::CatalogueConfig config;
  vendaric::AnswerSlots answers;
  vendaric::Door door{*kit, vars, config, answers};
  return vendaric::RunDoor(door);
}
