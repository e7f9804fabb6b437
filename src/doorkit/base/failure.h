// How a failing step reaches the error trap. The kit declares the handler
// interface and the trap implements it, so the kit never includes the trap.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace vendaric {

/// A step that touches the world failed with one of the classic error numbers
/// (53 file not found, 57 line I/O error, 62 read past end, 70 locked, ...).
struct DoorFailure {
  int error_number;
  int system_error = 0;  ///< the errno behind it, 0 when the system reported none
  /// For a failure about a file: the file's path and what is wrong with it,
  /// one line for the sysop under the failure report. Empty otherwise.
  std::string file_note = {};
};

/// The four answers the trap gives to a failure.
enum class TrapOutcome { ContinueAfterStep, RetryStep, EndConfigurationRead, EndDoor };

/// Implemented by the error trap; installed into the kit at start-up.
class FailureHandler {
 public:
  virtual ~FailureHandler() = default;
  /// Decides what happens to a failed step. Never returns EndDoor: the report
  /// ends the door by throwing DoorExited.
  virtual TrapOutcome Handle(int error_number) = 0;
  /// The same, with everything the failure carries; a handler that reports
  /// files overrides it.
  virtual TrapOutcome Handle(const DoorFailure& failure) { return Handle(failure.error_number); }
};

/// Why the door ends: normally, by a failure report, or because the call ended
/// (hang-up, time limit, inactivity).
enum class ExitReason { Normal, FailureReport, CallEnded };

/// Thrown by DoorExit and by the kit when the call ends; caught by main, so
/// every destructor on the way runs (terminal restored, files closed, locks released).
struct DoorExited {
  int exit_code;
  ExitReason reason;
};

/// Thrown when the trap ends the configuration read; caught by the start-up driver.
struct ConfigurationReadEnded {};

/// Runs one step under the trap: a failure is handed to the handler, a retry
/// runs the step again, a pass-over returns false. Returns true when the step
/// completed.
template <typename Action>
bool RunStep(FailureHandler& handler, Action&& action) {
  for (;;) {
    DoorFailure failed{0};
    try {
      std::forward<Action>(action)();
      return true;
    } catch (DoorFailure& failure) {
      failed = std::move(failure);
    }
    const int error = failed.error_number;
    switch (handler.Handle(failed)) {
      case TrapOutcome::RetryStep:
        continue;
      case TrapOutcome::ContinueAfterStep:
        return false;
      case TrapOutcome::EndConfigurationRead:
        throw ConfigurationReadEnded{};
      case TrapOutcome::EndDoor:
        throw DoorExited{error, ExitReason::FailureReport};
    }
  }
}

}  // namespace vendaric
