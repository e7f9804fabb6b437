// The caller's line as the kit waits on it: the connection, the telnet filter,
// the key decoder, the screen writer, the call's timer, and the one wait that
// every part of the call goes through. Start-up opens and probes it
// (call_start.h); the running kit shows and reads through it.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doorkit/base/clock.h"
#include "doorkit/input/key_decoder.h"
#include "doorkit/input/telnet.h"
#include "doorkit/kit/call_timer.h"
#include "doorkit/kit/terminal_probe.h"
#include "doorkit/line/line.h"
#include "doorkit/screen/screen_writer.h"

namespace vendaric {

class DoorKit;

class CallLine {
 public:
  /// A lone ESC waits this long before it is the caller's key.
  static constexpr Millis kEscapeWait{150};

  /// The kit's variables, trap and activity log are `kit`'s.
  CallLine(DoorKit& kit, Clock& clock) : kit_(kit), clock_(clock), timer_(clock) {}

  /// Talks on `line` from now on.
  void Open(std::unique_ptr<Line> line);
  bool IsOpen() const { return open_; }

  ScreenWriter& Screen() { return screen_; }
  KeyDecoder& Keys() { return keys_; }
  TelnetFilter& Telnet() { return telnet_; }

  /// Starts the call's time and idle limit now.
  void StartTimer(long long seconds, int idle_minutes);
  /// Brings MinutesLeft up to date.
  void Tick();

  /// Keeps bytes painted already for the next write to the caller: the
  /// terminal's starting state, or screenfuls of a file shown without pauses.
  void KeepForNextWrite(const std::string& painted) { unsent_ += painted; }
  /// Brings the caller's terminal up to date in one write; with `finish` the
  /// same write also puts back plain attributes and the whole-screen scroll region.
  void Flush(bool finish = false);
  /// One write of the pending telnet replies, the bytes kept, the screen's
  /// changes and `extra`, whatever the screen holds.
  void SendWithPending(const std::string& extra);

  /// The next key event. With `until`, a wait that runs out returns a Key
  /// event with key 0; without it only the caller, the time limit or the idle
  /// limit end it.
  InputEvent WaitForEvent(std::optional<Millis> until = std::nullopt);
  /// One turn of every wait; false once `until` has come (see the .cpp).
  bool WaitOnce(std::optional<Millis> until, bool for_caller);
  /// Reads what is waiting on the line, without waiting, into the key decoder.
  void ReadWhatIsWaiting();
  /// Reads at most `wait` into `buffer`; a caller who has gone ends the call.
  std::size_t Receive(char* buffer, std::size_t size, Millis wait);
  /// Feeds bytes read from the line through the telnet filter to the key decoder.
  void Feed(std::string_view bytes) { keys_.Feed(telnet_.Input(bytes)); }

  /// A key typed during the start, kept for the first read (a flood is dropped).
  void HoldTypeAhead(const InputEvent& key);
  void DropHeldKeys() { held_.clear(); }
  /// The probe has gone out: cursor reports until `until` are its answers,
  /// those that come after its wait (`EndProbeWait`) too. While it has no
  /// known reading, a beginning that may be a report waits for its end,
  /// however long the terminal pauses, and is never a key.
  void ExpectProbeAnswers(bool test_repeat, Millis until);
  /// A cursor report: an answer while the probe's are still read.
  void TakeReport(const InputEvent& report);
  /// What the probe's answers so far say.
  const ProbeReading& Probed() const { return probe_.reading; }
  /// The probe's own wait is over; its reading is the wire from now on.
  /// Answers that still come and name a terminal the reading could not
  /// choose the wire again, and the next write repaints the whole screen.
  void EndProbeWait();
  /// The probe still waits for answers: a lone ESC or a cut report may be
  /// the first piece of one. During the probe's wait until its answers
  /// settle the reading, after it until they name the terminal.
  bool AwaitingReports(Millis now) const {
    const bool read_enough = probe_.waited ? probe_.reading.known : probe_.reading.settled;
    return probe_.open && !read_enough && now < probe_.until;
  }
  /// Keys that come within `window` of the next write (the first screen's)
  /// are dropped: a board that relays keys late hands on the one that
  /// chose the door then, and no caller answers a screen that fast.
  void DropKeysSoonAfterNextWrite(Millis window) { board_key_window_ = window; }

  /// The call ends while it is still connected (the time or idle limit).
  [[noreturn]] void EndCall(const char* message, const std::string& event);

 private:
  void Send(const std::string& bytes);
  void RecordHangUp();
  void UseProbeReading();
  void WarnTime(Millis now);
  template <typename Action>
  void LineAction(Action&& action);

  DoorKit& kit_;
  Clock& clock_;
  std::unique_ptr<Line> line_;
  bool open_ = false;
  TelnetFilter telnet_{TelnetMode::Board};
  KeyDecoder keys_;
  ScreenWriter screen_;
  CallTimer timer_;
  int idle_minutes_ = 0;
  bool hung_up_ = false;
  std::string unsent_;
  std::deque<InputEvent> held_;
  // The probe's answers as they come, until when reports are taken for them,
  // and what they say.
  struct ProbeAnswers {
    bool open = false;
    bool test_repeat = false;
    bool waited = false;  ///< the probe's own wait is over
    Millis until{0};
    std::vector<CursorAnswer> answers;
    ProbeReading reading;
  } probe_;
  std::optional<Millis> board_key_window_;
  Millis board_keys_until_{0};
};

}  // namespace vendaric
