// The caller's line as the kit waits on it. Every wait (a key, a line, a
// delay, the probe's answers) first brings the caller's terminal up to date
// in one write, then blocks on the line with a deadline.
#include "doorkit/kit/call_line.h"

#include <poll.h>

#include <algorithm>

#include "doorkit/screen/screen_model.h"

namespace vendaric {

namespace {

constexpr char kTimeUpMessage[] = "Your time for this call is used up. Back to the board...";
constexpr char kIdleMessage[] = "No key pressed for too long. Back to the board...";
constexpr char kTimeOutEvent[] = "time-out: the caller's time is used up";

// A wait before the line is open (a retry during start-up) has nothing to
// read; it sleeps instead of spinning.
std::size_t SleepWithoutLine(Millis wait) {
  ::poll(nullptr, 0, static_cast<int>(std::min<long long>(wait.count(), 60'000)));
  return 0;
}

}  // namespace

void CallLine::Open(std::unique_ptr<Line> line, TelnetMode telnet) {
  telnet_ = TelnetFilter(telnet);
  line_ = std::move(line);
  open_ = line_ != nullptr;
}

void CallLine::StartTimer(long long seconds, int idle_minutes) {
  idle_minutes_ = idle_minutes;
  timer_.Start(seconds, Millis(idle_minutes * 60'000LL));
}

void CallLine::Tick() { vars_.MinutesLeft = timer_.MinutesLeft(); }

void CallLine::StartWire(const TerminalOptions& wire) {
  SetWire(wire);
  KeepForNextWrite(screen_.StartBytes());
}

// The writer and the decoder always hear of the wire together.
void CallLine::SetWire(const TerminalOptions& wire) {
  keys_.SetWire(wire.charset);
  screen_.SetOptions(wire);
}

void CallLine::Flush(bool finish) {
  if (!open_) return;
  std::string screen_bytes = finish ? screen_.FinishBytes() : screen_.TakeOutput();
  std::string bytes = telnet_.TakeReplies() + telnet_.EncodeOutput(unsent_ + screen_bytes);
  unsent_.clear();
  if (!bytes.empty()) Send(bytes);
}

void CallLine::SendWithPending(const std::string& extra) {
  Send(telnet_.TakeReplies() + telnet_.EncodeOutput(unsent_ + screen_.TakeOutput() + extra));
  unsent_.clear();
}

// A failure of the line leaves the door without a remote caller.
template <typename Action>
void CallLine::LineAction(Action&& action) {
  try {
    action();
  } catch (const DoorFailure&) {
    vars_.RemoteActive = 0;
    throw;
  }
}

// The caller's line: a caller who has gone ends the call; any other failure
// of the line goes to the trap like the failure of any other step. A line that
// failed no longer carries the kit's display, so the report goes to the
// sysop's local screen (a board's log), where someone can read it.
void CallLine::Send(const std::string& bytes) {
  if (board_key_window_) {
    board_keys_until_ = clock_.Now() + *board_key_window_;
    board_key_window_.reset();
  }
  try {
    // The call's time limit ends the call even while the caller is not reading.
    RunStep(failures_,
            [&] { LineAction([&] { line_->WriteAll(bytes, timer_.TimeLeft(clock_.Now())); }); });
  } catch (const CarrierLost&) {
    // A write the call's time cut short is the time-out, not a hang-up.
    if (timer_.TimeLeft(clock_.Now()) > Millis{0}) RecordHangUp();
    else if (!hung_up_) activity_.Record(kTimeOutEvent);
    hung_up_ = true;
    throw DoorExited{0, ExitReason::CallEnded};
  }
}

std::size_t CallLine::Receive(char* buffer, std::size_t size, Millis wait) {
  std::size_t n = 0;
  try {
    RunStep(failures_, [&] { LineAction([&] { n = line_->Read(buffer, size, wait); }); });
  } catch (const CarrierLost&) {
    RecordHangUp();
    throw DoorExited{0, ExitReason::CallEnded};
  }
  return n;
}

void CallLine::RecordHangUp() {
  if (hung_up_) return;
  hung_up_ = true;
  activity_.Record("hang-up: the caller's line closed");
}

// The caller is told, and the terminal is handed back as it was found.
[[noreturn]] void CallLine::EndCall(const char* message, const std::string& event) {
  activity_.Record(event);
  hung_up_ = true;  // the end is recorded: a caller who is gone too is not news
  // On the last row, where the time warnings go, over whatever stood there;
  // the picture above stays as it was drawn. Column 80 stays untouched, so
  // the row never wraps and the screen never scrolls.
  std::string line(message);
  line.resize(kScreenColumns - 1, ' ');
  screen_.MoveTo(screen_.Options().rows, 1);
  screen_.SetColour(7);
  screen_.Write(line);
  try {
    Flush(true);
  } catch (const DoorExited&) {
  } catch (const DoorFailure&) {
  }
  throw DoorExited{0, ExitReason::CallEnded};
}

// Shown on the last row, so the screen under it stays as it was drawn.
void CallLine::WarnTime(Millis now) {
  if (!WarnsOfTimeLeft(vars_)) return;
  const int mark = timer_.TakeDueWarning(now);
  if (mark == 0) return;
  int row = screen_.Row(), col = screen_.Col();
  Attribute attr = screen_.CurrentAttribute();
  screen_.MoveTo(screen_.Options().rows, 1);
  screen_.SetColour(6);
  screen_.Write(mark == 1 ? "Less than a minute left in this call." : "Less than five minutes left in this call.");
  screen_.MoveTo(row, col);
  screen_.SetAttribute(attr);
}

InputEvent CallLine::WaitForEvent(std::optional<Millis> until) {
  for (;;) {
    InputEvent ev;
    while (keys_.Next(ev)) {
      if (ev.kind == InputEvent::Kind::CursorReport) {
        // A late answer to the probe, or a report nobody asked for: no key
        // and no caller activity.
        TakeReport(ev);
        continue;
      }
      if (clock_.Now() < board_keys_until_) continue;
      timer_.KeyPressed();
      return ev;
    }
    if (!WaitOnce(until, true)) return InputEvent{InputEvent::Kind::Key, 0, 0, 0};
  }
}

// One turn of every wait, for a key or for a delay: the call's limits, a
// warning that is due, the one write that brings the caller's screen up to
// date, then the line until input arrives, a limit or warning is due, or
// `until` comes. Input is left in the key decoder. Returns false once `until`
// has come. A wait `for_caller` also ends at the idle limit; the door's own
// pauses do not.
bool CallLine::WaitOnce(std::optional<Millis> until, bool for_caller) {
  const Millis now = clock_.Now();
  switch (timer_.Reached(now, for_caller)) {
    case CallTimer::Limit::TimeUp:
      EndCall(kTimeUpMessage, kTimeOutEvent);
    case CallTimer::Limit::Idle:
      EndCall(kIdleMessage, "idle end: no key pressed for " + std::to_string(idle_minutes_) + " minutes");
    case CallTimer::Limit::None:
      break;
  }
  WarnTime(now);
  Flush();
  if (until && now >= *until) return false;
  Millis wait = timer_.UntilNext(now, WarnsOfTimeLeft(vars_), for_caller);
  if (until) wait = std::min(wait, *until - now);
  // A beginning that may be one of the probe's answers waits for its end as
  // long as answers are read; any other waits the short escape wait.
  if (ReportMayFollow(now)) wait = std::min(wait, probe_.LeftToAwait(now));
  else if (keys_.PendingSequence()) wait = std::min(wait, kEscapeWait);
  wait = std::max(wait, Millis(1));
  char buffer[512];
  const std::size_t n = line_ ? Receive(buffer, sizeof buffer, wait) : SleepWithoutLine(wait);
  if (n == 0) {
    const Millis later = clock_.Now();
    if (keys_.PendingSequence() && !ReportMayFollow(later)) keys_.ExpireSequence(probe_.Awaiting(later));
    return true;
  }
  Feed(std::string_view(buffer, n));
  return true;
}

// A late answer that names the terminal chooses the wire again where the
// reading before it could not; a screen sent on another wire is repainted whole.
void CallLine::TakeReport(const InputEvent& report) {
  if (!probe_.Take({report.row, report.col}, clock_.Now())) return;
  activity_.Record(std::string("probe: late answers: ") + ProbeKindName(probe_.Reading().kind));
  const TerminalOptions& now = screen_.Options();
  const TerminalOptions named = probe_.Wire(now);
  if (now.charset != named.charset || now.repeat != named.repeat) SetWire(named);
}

// What was waiting on the line before the probe went out is no answer to it
// (a board's own late question, keys typed during the board's hand-over):
// it is read now, without waiting; cursor reports in it are dropped, a
// report still coming in is marked so that its end is dropped too, and keys
// are thrown away with the others typed before the first screen.
void CallLine::SetAsideInputBeforeProbe() {
  ReadWhatIsWaiting();
  keys_.DiscardPendingReport();
  InputEvent ev;
  while (keys_.Next(ev)) {
  }
}

// The probe (terminal_probe.h) goes out with the terminal's starting state,
// in one write; both answers come back in the same round trip. Only what
// arrives after it is read as its answers, in whatever order and form they
// come. The wait ends once two answers name the terminal; otherwise at the
// probe's limit, which both answers get whole, or, when an answer has begun
// and not ended by then, at the end of its grace. Answers that come after
// that are still answers: never keys, and where the reading could not name
// the terminal, they may (TakeReport). Keys typed meanwhile come before the
// first screen and are thrown away. The glyphs are taken away with the next
// write, so the wait for the answers is one write like every other.
ProbeReading CallLine::ProbeTerminal(bool test_repeat) {
  SetAsideInputBeforeProbe();
  SendWithPending(TerminalProbeBytes(test_repeat));
  probe_.Expect(test_repeat, clock_.Now());
  for (;;) {
    InputEvent ev;
    while (keys_.Next(ev)) {
      if (ev.kind == InputEvent::Kind::CursorReport) TakeReport(ev);
    }
    if (probe_.Reading().settled) break;
    const Millis until = probe_.WaitEnds(keys_.ReportMayFollow());
    if (clock_.Now() >= until) break;
    WaitOnce(until, true);
  }
  probe_.EndWait();
  SetWire(probe_.Wire(screen_.Options()));
  KeepForNextWrite("\r\x1b[K");
  return probe_.Reading();
}

// Keys the board meant for itself: what was typed before the door's first
// screen (the Enter after the key that chose the door, which WWIV's listen
// modes pass on; keys typed during the terminal probe) must not answer that
// screen. Whatever is waiting on the line now is read without waiting and
// thrown away, through the telnet filter and the key decoder, so that telnet
// commands are still answered. An escape or UTF-8 sequence cut off at the end
// is waited for as long as any sequence is, and goes too: its rest is no key
// of the caller's; one that may still be an answer to the probe is left to
// end in the waits that follow. Keys that come after the first paint are the
// caller's, but for those a board relays late (DropKeysSoonAfterNextWrite).
void CallLine::DiscardKeysTypedBeforeTheDoor() {
  if (!open_) return;
  ReadWhatIsWaiting();
  char buffer[512];
  const Millis until = clock_.Now() + kEscapeWait;
  while (keys_.PendingSequence() && !ReportMayFollow(clock_.Now())) {
    const Millis now = clock_.Now();
    if (now >= until) {
      keys_.ExpireSequence(probe_.Awaiting(now));
      break;
    }
    const std::size_t n = Receive(buffer, sizeof buffer, until - now);
    Feed(std::string_view(buffer, n));
  }
  InputEvent discarded;
  while (keys_.Next(discarded)) {
    if (discarded.kind == InputEvent::Kind::CursorReport) TakeReport(discarded);
  }
}

// Through the telnet filter, so telnet commands are still answered.
void CallLine::ReadWhatIsWaiting() {
  // A caller who floods the line stops the reading after this much.
  constexpr int kMostReads = 64;
  char buffer[512];
  for (int reads = 0; reads < kMostReads; ++reads) {
    const std::size_t n = Receive(buffer, sizeof buffer, Millis{0});
    if (n == 0) break;
    Feed(std::string_view(buffer, n));
  }
}

}  // namespace vendaric
