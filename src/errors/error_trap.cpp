// The trap's decision table and how its outcomes are carried out.
#include "errors/error_trap.h"

#include <string>

#include "doorkit/base/dos_errors.h"
#include "doorkit/base/number_text.h"
#include "errors/error_messages.h"

namespace vendaric {

namespace {
constexpr std::int16_t kPortErrorPassOvers = 10;
constexpr std::int16_t kLockedFileRetries = 50;
constexpr int kRetryDelaySeconds = 3;

TrapDecision EndDoor() { return {}; }
}  // namespace

TrapDecision DecideTrap(int error_number, const DoorVars& vars, std::int16_t reading_config) {
  TrapDecision d;
  switch (error_number) {
    case kErrFileNotFound:
      if (vars.ExpectedError != kErrFileNotFound) return EndDoor();
      d.outcome = TrapOutcome::ContinueAfterStep;
      d.show_current_text = true;
      d.withdraw = true;
      return d;
    case kErrDeviceIo:
      if (vars.ExpectedError != kErrDeviceIo || vars.ErrorRetries >= kPortErrorPassOvers) {
        return EndDoor();
      }
      d.outcome = TrapOutcome::ContinueAfterStep;
      d.count_retry = true;
      d.withdraw = true;
      return d;
    case kErrPastEnd:
      if (reading_config != 1) return EndDoor();
      d.outcome = TrapOutcome::EndConfigurationRead;
      return d;
    case kErrBadRecord:  // a locked file may also fail this way while it is retried
    case kErrPermission:
      if (vars.ExpectedError != kErrPermission || vars.ErrorRetries >= kLockedFileRetries) {
        return EndDoor();
      }
      d.outcome = TrapOutcome::RetryStep;
      d.count_retry = true;
      d.delay = true;
      return d;
    default:
      return EndDoor();
  }
}

TrapOutcome ErrorTrap::Handle(int error_number) {
  DoorVars& vars = door_.vars;
  // A failure while the report is being shown (the caller's line gone as well)
  // cannot be reported any better: the door ends with the first error.
  if (reporting_) throw DoorExited{vars.ExpectedError, ExitReason::FailureReport};
  TrapDecision d = DecideTrap(error_number, vars, door_.ReadingConfig);
  if (d.outcome == TrapOutcome::EndDoor) Report(error_number);
  if (d.count_retry) vars.ErrorRetries = static_cast<std::int16_t>(vars.ErrorRetries + 1);
  if (d.withdraw) vars.ExpectedError = 1;
  if (d.show_current_text) door_.kit.ShowLine();
  if (d.delay) {
    try {
      door_.kit.Delay(kRetryDelaySeconds);
    } catch (const DoorFailure& failure) {
      Report(failure.error_number);
    }
  }
  return d.outcome;
}

TrapOutcome ErrorTrap::Handle(const DoorFailure& failure) {
  // The note belongs to this failure only, however its handling is left.
  struct NoteScope {
    std::string& note;
    NoteScope(std::string& n, const std::string& text) : note(n) { note = text; }
    ~NoteScope() { note.clear(); }
  } scope(file_note_, failure.file_note);
  return Handle(failure.error_number);
}

void ErrorTrap::ShowTrapLine() {
  DoorVars& vars = door_.vars;
  if (vars.RemoteActive == 1) {
    door_.kit.ShowLine();
  } else {
    door_.kit.WriteLocalLine(vars.DoorText);
    vars.DoorText.clear();
  }
}

void ErrorTrap::Report(int error_number) {
  // Marks the report under way for as long as it runs, however it is left.
  struct ReportingScope {
    bool& flag;
    explicit ReportingScope(bool& f) : flag(f) { flag = true; }
    ~ReportingScope() { flag = false; }
  } scope(reporting_);
  DoorVars& vars = door_.vars;
  vars.DoorText = std::string(ErrorMessage(error_number));
  ShowTrapLine();
  vars.DoorText = "Please notify SysOp: Program failure in Main Module of " + vars.DoorTitle + ".";
  ShowTrapLine();
  vars.DoorText = "Error #" + NumberText(error_number) + " in line" + NumberText(door_.location) + ".";
  ShowTrapLine();
  vars.ExpectedError = static_cast<std::int16_t>(error_number);
  vars.ErrorRetries = -1;
  // The report names no file; the sysop's own screen (a board's log) is told
  // which file it was and why, in one line of its own.
  if (!file_note_.empty()) door_.kit.WriteLocalLine("vendaric: " + file_note_);
  door_.kit.Activity().Record("failure report: error " + std::to_string(error_number) + " in line " +
                              std::to_string(door_.location) + ", " + std::string(ErrorMessage(error_number)) +
                              (file_note_.empty() ? "" : " " + file_note_));
  door_.kit.DoorExit();
}

}  // namespace vendaric
