// A session for the screens' tests: a FakeDoorKit over a DoorVars, a Door and
// an error trap, and a dispatcher that runs screens until the door ends.
#pragma once

#include <string>
#include <vector>

#include "errors/error_trap.h"
#include "screens/department_menu.h"
#include "screens/main_menu.h"
#include "screens/support_screen.h"
#include "session/door.h"
#include "startup/run_door.h"
#include "support/fake_door_kit.h"

namespace vendaric {

struct ScreenSession {
  DoorVars vars;
  FakeDoorKit kit{vars};
  CatalogueConfig config;
  AnswerSlots answers;
  Door door{kit, vars, config, answers};
  ErrorTrap trap{door};

  ScreenSession() {
    door.TitleSeparator = "-";
    vars.DoorTitle = "Vendaric";
    vars.RemoteActive = 1;
    vars.MinutesLeft = 45;
    // "1" reaches the order form; switched off, it shows its refusal and waits for one key.
    config.OrderingDisabled = 1;
  }

  /// Whether the order form ran: its title was shown.
  bool OrderFormRan() const {
    for (const auto& call : kit.CallsOf("ShowLine")) {
      if (call.text == "Ordering Section") return true;
    }
    return false;
  }

  void InstallTrap() { kit.SetFailureHandler(&trap); }

  /// Runs the screens the way the start-up driver's loop does, from `first`,
  /// until the door ends (the key script running out is a hang-up).
  DoorExited RunScreens(Screen first, int department = 0) {
    door.next = first;
    door.next_department = department;
    try {
      vendaric::RunScreens(door);
    } catch (const DoorExited& exited) {
      return exited;
    }
  }

  /// The operation names of the calls from index `from` on.
  std::vector<std::string> OpsFrom(std::size_t from) const {
    std::vector<std::string> ops;
    for (std::size_t k = from; k < kit.calls.size(); ++k) ops.push_back(kit.calls[k].op);
    return ops;
  }
};

/// The index of the first call with this operation at or after `from`, or calls.size().
inline std::size_t FindCall(const FakeDoorKit& kit, const std::string& op, std::size_t from = 0) {
  for (std::size_t k = from; k < kit.calls.size(); ++k) {
    if (kit.calls[k].op == op) return k;
  }
  return kit.calls.size();
}

}  // namespace vendaric
