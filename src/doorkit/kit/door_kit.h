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
  void SetFailureHandler(FailureHandler* handler) { trap_.installed = handler; }
  /// The trap as installed now and later: the same handler for the whole
  /// call, so the kit's parts may keep it before the trap is installed.
  FailureHandler& Failures() { return trap_; }

  /// Where the layers that know an event tell the sysop's activity log of it;
  /// the real kit installs the log when one is named, otherwise events go
  /// nowhere. Like Failures(), the same sink for the whole call.
  void SetActivitySink(ActivitySink* sink) { activity_.installed = sink; }
  ActivitySink& Activity() { return activity_; }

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
  /// One answer of free text into DoorKey: up to 60 printable characters,
  /// edited and ended as InputLine's are (answer type 101's row of
  /// answer_types.h gives the length and the characters).
  virtual void InputKind101() = 0;
  /// A telephone number into DoorKey: up to 20 of 0-9, space, - ( ) + . / x X;
  /// any other key is refused while the caller types (type 104's row).
  virtual void InputKind104() = 0;
  /// A date into DoorKey: up to 10 of 0-9 / - . ; any other key is refused
  /// while the caller types (type 105's row).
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
  // Hands each failure to the installed trap; before one is installed every
  // failure ends the door with its number.
  class InstalledTrap : public FailureHandler {
   public:
    FailureHandler* installed = nullptr;
    TrapOutcome Handle(int error_number) override {
      return installed != nullptr ? installed->Handle(error_number) : TrapOutcome::EndDoor;
    }
    TrapOutcome Handle(const DoorFailure& failure) override {
      return installed != nullptr ? installed->Handle(failure) : TrapOutcome::EndDoor;
    }
  };
  // Hands each event to the installed activity log, if any.
  class InstalledActivity : public ActivitySink {
   public:
    ActivitySink* installed = nullptr;
    void Record(std::string_view event) override {
      if (installed != nullptr) installed->Record(event);
    }
  };

  DoorVars& vars_;
  InstalledTrap trap_;
  InstalledActivity activity_;
  Notification notify_;
  std::string seal_key_file_;
  ShownFileGuard* shown_file_guard_ = nullptr;
  std::string file_folder_;
};

}  // namespace vendaric
