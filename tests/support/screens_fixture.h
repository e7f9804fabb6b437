// A session for the screens' tests: a fake-kit session and a dispatcher that
// runs screens until the door ends.
#pragma once

#include <string>
#include <vector>

#include "screens/department_menu.h"
#include "screens/main_menu.h"
#include "screens/support_screen.h"
#include "startup/run_door.h"
#include "support/fake_session.h"

namespace vendaric {

/// The screens' session: the trap is installed only by tests that need it,
/// and ordering is switched off, so "1" shows the form's refusal and one key.
struct ScreenSession : FakeSession<> {
  ScreenSession() {
    door.TitleSeparator = "-";
    vars.RemoteActive = 1;
    vars.MinutesLeft = 45;
    config.OrderingDisabled = 1;
  }

  /// Whether the order form ran: its title was shown.
  bool OrderFormRan() const {
    for (const auto& call : kit.CallsOf("ShowLine")) {
      if (call.text == "Ordering Section") return true;
    }
    return false;
  }

  /// Runs the screens the way the start-up driver's loop does, from `first`,
  /// until the door ends (the key script running out is a hang-up).
  DoorExited RunScreens(Screen first, int department = 0) {
    door.next = first;
    door.next_department = department;
    return EndOf([this] { vendaric::RunScreens(door); }).value();
  }
};

}  // namespace vendaric
