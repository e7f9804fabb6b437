// Vendaric: runs one of the sysop's tools when the first argument names one;
// otherwise builds the real door kit and the session, and runs the call.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "doorkit/kit/ansi_door_kit.h"
#include "doorkit/line/standard_descriptors.h"
#include "doorkit/options/kit_options.h"
#include "startup/run_door.h"
#include "startup/version.h"
#include "tools/sysop_tools.h"

namespace {

// --help and --version answer on standard output and end with 0; any other
// command line, mistakes included, is the kit's.
bool AnsweredHelpOrVersion(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const vendaric::CommandLine cl = vendaric::ParseCommandLine(args);
  if (!cl.error.empty() || (!cl.help && !cl.version)) return false;
  const std::string text = cl.help
                               ? vendaric::OptionsHelpText() + "\n" + vendaric::SysopToolsUsage()
                               : std::string("vendaric ") + vendaric::kDoorVersion + ", built " +
                                     vendaric::kBuildDate + "\n";
  std::fputs(text.c_str(), stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  vendaric::OpenClosedStandardDescriptors();
  // A file-size limit fails a write with EFBIG (reported as a full disk)
  // instead of killing the door halfway through a record, or a tool
  // halfway through its file without a word.
  signal(SIGXFSZ, SIG_IGN);
  if (auto status = vendaric::RunSysopTool(argc, argv)) return *status;
  if (AnsweredHelpOrVersion(argc, argv)) return 0;
  vendaric::DoorVars vars;
  auto kit = vendaric::MakeAnsiDoorKit(vars, argc, argv);
  if (!kit) return 1;
  vendaric::CatalogueConfig config;
  vendaric::AnswerSlots answers;
  vendaric::Door door{*kit, vars, config, answers};
  try {
    return vendaric::RunDoor(door);
  } catch (const std::exception& failure) {
    // Nothing the door expects ends here, but were anything to (memory run
    // out), the kit is still destroyed on the way out: the terminal restored.
    std::fprintf(stderr, "vendaric: program failure: %s\n", failure.what());
    return 1;
  }
}
