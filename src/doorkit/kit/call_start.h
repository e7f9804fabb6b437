// The kit's start: the command line, the configuration's head, the sysop's
// activity log, the drop file's caller, the caller's line, the wire's
// character set (by the head or the terminal probe), and the keys typed
// before the door thrown away. What it finds and opens is handed to the
// running kit (ansi_door_kit.cpp) as a ready call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "doorkit/base/activity_log.h"
#include "doorkit/base/field_file.h"
#include "doorkit/dropfiles/drop_file.h"
#include "doorkit/kit/ansi_door_kit.h"
#include "doorkit/kit/call_line.h"
#include "doorkit/kit/terminal_probe.h"
#include "doorkit/line/hangup_signals.h"
#include "doorkit/options/kit_options.h"

namespace vendaric {

/// What start-up found and opened, kept for the whole call.
struct ReadyCall {
  CommandLine command_line;
  KitHead head;
  CallerRecord caller{};
  bool have_caller = false;  ///< a drop file was read (not the sysop in local mode)
  std::string drop_path;     ///< the drop file read, for the activity log
  long long seconds = 0;     ///< the call's time at its start
  std::unique_ptr<HangupSignals> signals;
  std::unique_ptr<ActivityLog> activity_log;
  std::string activity_log_path;   ///< the open activity log's path, for the notification
  bool auto_took_socket = false;   ///< AUTO found the drop file's socket
  bool probe_ran = false;
  ProbeReading::Kind probed = ProbeReading::Kind::Silent;

  /// -N on the command line, else the drop file's node; 0 when neither says.
  int NodeNumber() const {
    if (command_line.node != 0) return command_line.node;
    return have_caller ? caller.node : 0;
  }
};

/// Runs the start for `kit` (its trap, its variables, its local screen):
/// opens the configuration as `config` and reads the head, opens the activity
/// log and the caller's line as `line`, reads the drop file, chooses the
/// terminal (probing it where the head says AUTO), sets RemoteActive,
/// CallerName, CallerPhone and MinutesLeft, and names the notification
/// program. `call` and `line` are the kit's and filled as the start goes, so
/// whatever was opened before a step failed is the kit's to flush and close.
/// `environment.line`, when set, is taken as the caller's line.
void StartCall(DoorKit& kit, const std::vector<std::string>& args, KitEnvironment& environment,
               FieldFile& config, CallLine& line, ReadyCall& call);

}  // namespace vendaric
