// The one error trap of the door: every failed step comes here with its error
// number and is passed over, retried, ends the configuration read, or ends the
// door with the three-line failure report.
#pragma once

#include <cstdint>
#include <string>

#include "doorkit/kit/door_vars.h"
#include "doorkit/base/failure.h"
#include "session/door.h"

namespace vendaric {

/// What the trap does about one failure; DecideTrap computes it without side effects.
struct TrapDecision {
  TrapOutcome outcome = TrapOutcome::EndDoor;
  bool count_retry = false;      ///< add 1 to ErrorRetries
  bool withdraw = false;         ///< set ExpectedError to 1
  bool show_current_text = false;  ///< ShowLine with whatever DoorText holds
  bool delay = false;            ///< Delay(3) before the step runs again
};

/// The decision, taken in the trap's fixed order on the error number. The
/// limits are tested before the count is raised, as 16-bit signed numbers.
TrapDecision DecideTrap(int error_number, const DoorVars& vars, std::int16_t reading_config);

class ErrorTrap : public FailureHandler {
 public:
  explicit ErrorTrap(Door& door) : door_(door) {}
  /// Applies DecideTrap: counters, the pass-over's line, the retry's delay,
  /// and at the end of the door the report and DoorExit.
  TrapOutcome Handle(int error_number) override;
  /// The same; a failure about a file also leaves its note for the report,
  /// which writes it on the sysop's local screen under the report's lines.
  TrapOutcome Handle(const DoorFailure& failure) override;

 private:
  [[noreturn]] void Report(int error_number);
  void ShowTrapLine();

  Door& door_;
  bool reporting_ = false;
  std::string file_note_;  ///< the note of the failure being handled, if any
};

}  // namespace vendaric
