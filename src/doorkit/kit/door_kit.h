// The door kit's operations, as the program calls them. The real kit
// (AnsiDoorKit) and the tests' fake kit implement this; both share one DoorVars.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "doorkit/base/activity_log.h"
#include "doorkit/base/clock.h"
#include "doorkit/base/failure.h"
#include "doorkit/base/field_file.h"
#include "doorkit/base/small_file.h"
#include "doorkit/kit/door_vars.h"
#include "doorkit/options/kit_options.h"

namespace vendaric {

/// Asked of every file the kit is about to show a caller, once it is read:
/// why the caller must not see it, or "" to show it. The program installs
/// one (the kit does not know what its files are); a refused file is shown
/// as a missing one is.
class ShownFileGuard {
 public:
  virtual ~ShownFileGuard() = default;
  virtual std::string Refusal(const FileIdentity& file, std::string_view bytes) = 0;
};

class DoorKit {
 public:
  explicit DoorKit(DoorVars& vars) : vars_(vars) {}
  virtual ~DoorKit() = default;
  DoorKit(const DoorKit&) = delete;
  DoorKit& operator=(const DoorKit&) = delete;

  DoorVars& Vars() { return vars_; }

  /// Installs the error trap; every failure of a kit step goes to it from then on.
  void SetFailureHandler(FailureHandler* handler) { handler_ = handler; }
  FailureHandler& Failures() { return handler_ != nullptr ? *handler_ : no_trap_; }

  /// Where the layers that know an event tell the sysop's activity log of it;
  /// the real kit installs the log when one is named, otherwise events go nowhere.
  void SetActivitySink(ActivitySink* sink) { activity_ = sink; }
  ActivitySink& Activity() { return activity_ != nullptr ? *activity_ : no_activity_; }

  /// The guard every shown file passes; none until the program installs one.
  void SetShownFileGuard(ShownFileGuard* guard) { shown_file_guard_ = guard; }

  /// The notification program for stored order records; the real kit sets it
  /// at start, otherwise there is none.
  const Notification& Notify() const { return notify_; }
  void SetNotify(Notification notify) { notify_ = std::move(notify); }

  /// The public key file card numbers are sealed to, "" when cards are
  /// written in the clear; the real kit sets it at start.
  const std::string& SealKeyFile() const { return seal_key_file_; }
  void SetSealKeyFile(std::string path) { seal_key_file_ = std::move(path); }

  /// Finds and opens the configuration file as file 1, reads the kit's head,
  /// reads the drop file, opens the line and sets RemoteActive, CallerName,
  /// CallerPhone and MinutesLeft. File 1 is left at the program's first field.
  virtual void DoorStart() = 0;
  /// File number 1, open from DoorStart until CloseConfigFile.
  virtual FieldFile& ConfigFile() = 0;
  virtual void CloseConfigFile() = 0;

  virtual void ClearScreen() = 0;
  virtual void ShowText() = 0;
  virtual void ShowLine() = 0;
  virtual void PrepareText() = 0;
  virtual void PressAnyKey() = 0;
  virtual void GetMenuKey() = 0;
  virtual void GetItemKey() = 0;
  /// Shows a text or ANSI file named in the configuration (a relative name
  /// is taken from the configuration's folder, see ResolveFileName).
  virtual void ShowFile(const std::string& name) = 0;
  virtual void InputLine(std::int16_t max_length) = 0;
  /// Line input handed a text where a maximum length belongs: the limit is
  /// LineLimitFromText of it.
  void InputLine(std::string_view limit_text) { InputLine(LineLimitFromText(limit_text)); }
  virtual void InputKind101() = 0;
  virtual void InputKind104() = 0;
  virtual void InputKind105() = 0;
  virtual void Delay(double seconds) = 0;
  /// Ends the door: exit status 0, or the error number after a failure report
  /// (the trap leaves ErrorRetries at -1 and the number in ExpectedError).
  /// Brings the caller's screen up to date first; leaves by DoorExited.
  [[noreturn]] void DoorExit() {
    FinishDoor();
    if (vars_.ErrorRetries == -1) throw DoorExited{vars_.ExpectedError, ExitReason::FailureReport};
    throw DoorExited{0, ExitReason::Normal};
  }

  /// Writes one line on the sysop's local screen (standard error), for the
  /// trap's report when the kit's display is not active.
  virtual void WriteLocalLine(std::string_view line) = 0;
  /// The kit's clock, for order stamps.
  virtual Clock& Time() = 0;
  /// The board's node that runs this call: -N on the command line, else the
  /// drop file's; 0 when neither says (local mode).
  virtual int NodeNumber() const = 0;

  /// A file name from the configuration: a relative name is taken from the
  /// configuration file's folder, so the door can start in any working folder.
  std::string ResolveFileName(const std::string& name) const {
    return ResolveInFolder(file_folder_, name);
  }

  /// Set by DoorStart, once the configuration is open, to its folder, ending in '/'.
  void SetFileFolder(std::string folder) { file_folder_ = std::move(folder); }

  /// The ordinary line length of free-text input.
  static constexpr std::int16_t kOrdinaryLineLength = 60;
  /// The longest limit a text can give a line input: a line of it and its
  /// prompt's first character fit the caller's 80 columns.
  static constexpr std::int16_t kLongestLineLimit = 79;
  /// A whole number from 1 to kLongestLineLimit is the limit; any other text
  /// gives the ordinary line length.
  static std::int16_t LineLimitFromText(std::string_view text);
  /// The column where a centred piece of `width` characters starts on the
  /// caller's 80 columns; a piece as wide as that or wider starts at column 1.
  static int CentredColumn(std::size_t width);

 protected:
  /// The kit's last work before the door ends: the final write to the caller.
  virtual void FinishDoor() = 0;

  /// After every piece shown or read, the kit forgets the piece's text,
  /// position and centring, so each piece sets again what it needs.
  void ForgetPieceSettings();

  /// Why the guard refuses a file read for the caller; "" without a guard.
  std::string ShownFileRefusal(const FileIdentity& file, std::string_view bytes) {
    return shown_file_guard_ != nullptr ? shown_file_guard_->Refusal(file, bytes) : std::string();
  }

  /// Hands a failure of a kit step to the trap (see RunStep).
  template <typename Action>
  bool Step(Action&& action) {
    return RunStep(Failures(), std::forward<Action>(action));
  }

 private:
  // Before the trap is installed every failure ends the door with its number.
  class NoTrap : public FailureHandler {
   public:
    using FailureHandler::Handle;
    TrapOutcome Handle(int) override { return TrapOutcome::EndDoor; }
  };

  DoorVars& vars_;
  FailureHandler* handler_ = nullptr;
  NoTrap no_trap_;
  ActivitySink* activity_ = nullptr;
  NoActivity no_activity_;
  Notification notify_;
  std::string seal_key_file_;
  ShownFileGuard* shown_file_guard_ = nullptr;
  std::string file_folder_;
};

}  // namespace vendaric
