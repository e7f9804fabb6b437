// The caller's line as the kit waits on it: the connection, the telnet filter,
// the key decoder, the screen writer, the call's timer, the probe's answers,
// and the one wait that every part of the call goes through. Start-up opens
// it, sets its wire and probes it (call_start.h); the running kit shows and
// reads through it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "doorkit/base/activity_log.h"
#include "doorkit/base/clock.h"
#include "doorkit/base/failure.h"
#include "doorkit/input/key_decoder.h"
#include "doorkit/input/telnet.h"
#include "doorkit/kit/call_timer.h"
#include "doorkit/kit/door_vars.h"
#include "doorkit/kit/terminal_probe.h"
#include "doorkit/line/line.h"
#include "doorkit/screen/screen_writer.h"

namespace vendaric {

class CallLine {
 public:
  /// A lone ESC waits this long before it is the caller's key.
  static constexpr Millis kEscapeWait{150};

  /// The line keeps `vars`' MinutesLeft and RemoteActive up to date and reads
  /// its KitSetting4; its failures go to `failures` and its events to
  /// `activity`, both as installed for the whole call (DoorKit's).
  CallLine(DoorVars& vars, Clock& clock, FailureHandler& failures, ActivitySink& activity)
      : vars_(vars), clock_(clock), failures_(failures), activity_(activity), timer_(clock) {}

  // ---- What the start sets up (call_start.h) ----

  /// Talks on `line` from now on, with telnet commands filtered as `telnet` says.
  void Open(std::unique_ptr<Line> line, TelnetMode telnet = TelnetMode::Board);
  bool IsOpen() const { return open_; }
  /// Starts the call's time and idle limit now.
  void StartTimer(long long seconds, int idle_minutes);
  /// The wire the call starts on, for the screen writer and the key decoder
  /// alike; the terminal's starting state goes out with the first write.
  void StartWire(const TerminalOptions& wire);
  /// The wire as it stands: the head's, or what the probe's answers named.
  const TerminalOptions& Wire() const { return screen_.Options(); }
  /// Asks the terminal what it shows (terminal_probe.h) and waits for its
  /// answers; their reading is the wire from then on, and answers that still
  /// come and name a terminal the reading could not may change it again.
  /// What was waiting on the line before is no answer, and keys typed
  /// meanwhile are thrown away.
  ProbeReading ProbeTerminal(bool test_repeat);
  /// Keys that come within `window` of the next write (the first screen's)
  /// are dropped: a board that relays keys late hands on the one that
  /// chose the door then, and no caller answers a screen that fast.
  void DropKeysSoonAfterNextWrite(Millis window) { board_key_window_ = window; }
  /// Throws away what is waiting on the line now: keys typed before the
  /// door's first screen are the board's (see the .cpp).
  void DiscardKeysTypedBeforeTheDoor();

  // ---- What the running kit shows and reads through ----

  ScreenWriter& Screen() { return screen_; }
  /// Brings MinutesLeft up to date.
  void Tick();
  /// Keeps bytes painted already for the next write to the caller: the
  /// terminal's starting state, or screenfuls of a file shown without pauses.
  void KeepForNextWrite(const std::string& painted) { unsent_ += painted; }
  /// Brings the caller's terminal up to date in one write; with `finish` the
  /// same write also puts back plain attributes and the whole-screen scroll region.
  void Flush(bool finish = false);
  /// The next key event. With `until`, a wait that runs out returns a Key
  /// event with key 0; without it only the caller, the time limit or the idle
  /// limit end it.
  InputEvent WaitForEvent(std::optional<Millis> until = std::nullopt);
  /// One turn of every wait; false once `until` has come (see the .cpp).
  bool WaitOnce(std::optional<Millis> until, bool for_caller);

  /// The call ends while it is still connected (the time or idle limit).
  [[noreturn]] void EndCall(const char* message, const std::string& event);

 private:
  void SetWire(const TerminalOptions& wire);
  void Send(const std::string& bytes);
  void SendWithPending(const std::string& extra);
  void RecordHangUp();
  void WarnTime(Millis now);
  void ReadWhatIsWaiting();
  std::size_t Receive(char* buffer, std::size_t size, Millis wait);
  void Feed(std::string_view bytes) { keys_.Feed(telnet_.Input(bytes)); }
  void SetAsideInputBeforeProbe();
  void TakeReport(const InputEvent& report);
  /// A beginning on the line may be one of the probe's answers at `now`.
  bool ReportMayFollow(Millis now) const { return probe_.Awaiting(now) && keys_.ReportMayFollow(); }
  template <typename Action>
  void LineAction(Action&& action);

  DoorVars& vars_;
  Clock& clock_;
  FailureHandler& failures_;
  ActivitySink& activity_;
  std::unique_ptr<Line> line_;
  bool open_ = false;
  TelnetFilter telnet_{TelnetMode::Board};
  KeyDecoder keys_;
  ScreenWriter screen_;
  CallTimer timer_;
  int idle_minutes_ = 0;
  bool hung_up_ = false;
  std::string unsent_;
  ProbeAnswers probe_;
  std::optional<Millis> board_key_window_;
  Millis board_keys_until_{0};
};

}  // namespace vendaric
