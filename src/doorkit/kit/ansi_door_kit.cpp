// The real door kit. Display operations compose into the screen model; every
// wait (a key, a line, a delay, the end of the door) first brings the caller's
// terminal up to date in one write, then blocks on the line with a deadline.
#include "doorkit/kit/ansi_door_kit.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <vector>

#include "doorkit/kit/call_timer.h"
#include "doorkit/base/activity_log.h"
#include "doorkit/kit/colour_codes.h"
#include "doorkit/kit/file_pager.h"
#include "doorkit/base/dos_errors.h"
#include "doorkit/base/small_file.h"
#include "doorkit/dropfiles/drop_file.h"
#include "doorkit/line/hangup_signals.h"
#include "doorkit/input/key_decoder.h"
#include "doorkit/kit/kit_options.h"
#include "doorkit/kit/terminal_probe.h"
#include "doorkit/line/line.h"
#include "doorkit/screen/ansi_codes.h"
#include "doorkit/screen/screen_writer.h"
#include "doorkit/input/telnet.h"

namespace vendaric {

namespace {

constexpr int kScreenCols = 80;
constexpr int kDefaultMinutes = 60;
constexpr Millis kEscapeWait{150};
constexpr Millis kProbeWait{1500};
// An answer still coming in at the probe's limit may finish within this.
constexpr Millis kProbeGrace{500};
// The least wait for the probe's later answers after its first.
constexpr Millis kSecondAnswerWait{100};
// While the terminal owes the probe answers, the pieces of one may come this
// far apart (a slow line, a board that passes bytes one by one) and are still
// one report; a lone ESC waits this long before it is the caller's key.
constexpr Millis kReportPieceWait{500};
// How long after the probe a late answer's pieces are still known for one.
constexpr Millis kLateAnswerWindow{5000};
constexpr std::size_t kMaxLineInput = 255;
constexpr char kAnyKeyPrompt[] = "Press any key to continue...";
constexpr char kTimeUpMessage[] = "Your time for this call is used up. Back to the board...";
constexpr char kIdleMessage[] = "No key pressed for too long. Back to the board...";
constexpr char kTimeOutEvent[] = "time-out: the caller's time is used up";

bool IsPrintable(char c) {
  auto b = static_cast<unsigned char>(c);
  return (b >= 0x20 && b < 0x7F) || (b >= 0x80 && b < 0xFF);
}

bool IsPhoneCharacter(char c) {
  return (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '(' || c == ')' || c == '+' ||
         c == '.' || c == 'x' || c == 'X' || c == '/';
}

// The last part of a file name, which the caller may see; the sysop's folders stay private.
std::string FileBaseName(std::string name) {
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  auto slash = name.find_last_of('/');
  return slash == std::string::npos || name.size() == 1 ? name : name.substr(slash + 1);
}

// A wait before the line is open (a retry during start-up) has nothing to
// read; it sleeps instead of spinning.
std::size_t SleepWithoutLine(Millis wait) {
  ::poll(nullptr, 0, static_cast<int>(std::min<long long>(wait.count(), 60'000)));
  return 0;
}

// What the caller is told of a file that cannot be shown. An item without a
// file name gets the line without a name, not a double blank.
std::string NotAvailableLine(const std::string& name) {
  const std::string shown = FileBaseName(name);
  if (shown.empty()) return "Sorry, the file is not available.";
  return "Sorry, the file " + shown + " is not available.";
}

bool IsDateCharacter(char c) { return (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.'; }

class AnsiDoorKit : public DoorKit {
 public:
  AnsiDoorKit(DoorVars& vars, std::vector<std::string> args, KitEnvironment environment)
      : DoorKit(vars),
        args_(std::move(args)),
        env_(std::move(environment)),
        clock_(env_.clock != nullptr ? *env_.clock : system_clock_),
        timer_(clock_),
        pager_(screen_, [this] { return WaitForEvent(); },
               [this](std::string painted) { unsent_ += painted; }) {}

  ~AnsiDoorKit() override = default;

  void DoorStart() override;
  FieldFile& ConfigFile() override { return file1_; }
  void CloseConfigFile() override { file1_.Close(); }
  void ClearScreen() override;
  void ShowText() override;
  void ShowLine() override;
  void PrepareText() override { prepared_ = true; }
  void PressAnyKey() override;
  void GetMenuKey() override;
  void GetItemKey() override;
  void ShowFile(const std::string& name) override;
  using DoorKit::InputLine;
  void InputLine(std::int16_t max_length) override;
  void InputKind101() override { ReadLine(60, IsPrintable); }
  void InputKind104() override { ReadLine(20, IsPhoneCharacter); }
  void InputKind105() override { ReadLine(10, IsDateCharacter); }
  void Delay(double seconds) override;
  void WriteLocalLine(std::string_view line) override;
  Clock& Time() override { return clock_; }
  int NodeNumber() const override {
    if (command_line_.node != 0) return command_line_.node;
    return have_caller_ ? caller_.node : 0;
  }

 protected:
  void FinishDoor() override;

 private:
  // Start-up steps.
  void ReadHead();
  void ReadCaller();
  void OpenCallerLine();
  void ChooseTerminal();
  void ProbeTerminal(bool test_repeat);
  void ReadWhatIsWaiting();
  void SetAsideInputBeforeProbe();
  void HoldTypeAhead(const InputEvent& key);
  bool AwaitingReports(Millis now) const;
  void DiscardKeysTypedBeforeTheDoor();

  // Display.
  void Show(bool end_line);
  void ShowPiece(const std::string& text);
  void ApplyPosition();
  void ResetSettings();
  void Tick();

  // Waiting.
  void Flush(bool finish = false);
  void Send(const std::string& bytes);
  std::size_t Receive(char* buffer, std::size_t size, Millis wait);
  InputEvent WaitForEvent(std::optional<Millis> until = std::nullopt);
  bool WaitOnce(std::optional<Millis> until, bool for_caller);
  void ReadKey(bool fold_upper);
  void ReadLine(std::size_t max_length, bool (*accepts)(char));
  [[noreturn]] void EndCall(const char* message, const std::string& event);
  void OpenActivityLog(const std::string& path);
  void ChooseNotification();
  void RecordStart();
  void RecordHangUp();
  void WarnTime(Millis now);

  std::vector<std::string> args_;
  KitEnvironment env_;
  SystemClock system_clock_;
  Clock& clock_;
  FieldFile file1_;
  CommandLine command_line_;
  KitHead head_;
  CallerRecord caller_{};
  bool have_caller_ = false;
  std::unique_ptr<HangupSignals> signals_;
  std::unique_ptr<Line> line_;
  std::unique_ptr<ActivityLog> activity_log_;
  std::string activity_log_path_;  ///< the open activity log's path, for the notification
  std::string drop_path_;  ///< the drop file read, for the activity log
  bool hung_up_ = false;
  bool auto_took_socket_ = false;  ///< AUTO found the drop file's socket, for the activity log
  TelnetFilter telnet_{TelnetMode::Board};
  KeyDecoder keys_;
  ScreenWriter screen_;
  bool prepared_ = false;
  bool line_open_ = false;
  CallTimer timer_;
  FilePager pager_;
  template <typename Action>
  void LineAction(Action&& action) {
    try {
      action();
    } catch (const DoorFailure&) {
      Vars().RemoteActive = 0;
      throw;
    }
  }

  // Bytes painted already and due on the wire with the next write: the
  // terminal's starting state, or screenfuls of a file shown without pauses.
  std::string unsent_;
  std::deque<InputEvent> held_;
  Millis last_input_{0};  ///< when the line last handed over bytes
  // Answers the probe asked for and has not had, and until when their pieces
  // are still taken for theirs (never keys).
  std::size_t reports_owed_ = 0;
  Millis reports_owed_until_{0};
  ProbeReading::Kind probed_ = ProbeReading::Kind::Silent;
  bool probe_ran_ = false;
};

// ---- Start-up -------------------------------------------------------------

void AnsiDoorKit::DoorStart() {
  DoorVars& v = Vars();
  // A real line ends at a hang-up signal, from the first step on; an
  // in-memory one has none. Without a descriptor left this is the first failure.
  if (!env_.line) Step([&] { signals_ = std::make_unique<HangupSignals>(); });
  command_line_ = ParseCommandLine(args_);
  // The program has answered --help and --version on standard output already.
  if (command_line_.help || command_line_.version) DoorExit();
  if (!command_line_.error.empty()) {
    WriteLocalLine("vendaric: " + command_line_.error);
    WriteLocalLine(UsageText());
    Step([] { throw DoorFailure{kErrBadFileName}; });
  }
  // A log named on the command line hears of a configuration that fails too.
  if (command_line_.activity_log) OpenActivityLog(*command_line_.activity_log);
  Step([&] { OnFile(command_line_.config_path, [&] { file1_.Open(command_line_.config_path); }); });
  SetFileFolder(file1_.Folder());
  ReadHead();
  if (!command_line_.activity_log && !head_.activity_log.empty()) {
    OpenActivityLog(ResolveFileName(head_.activity_log));
  }
  ReadCaller();
  OpenCallerLine();
  ChooseTerminal();
  v.RemoteActive = 1;
  Tick();
  RecordStart();
  ChooseNotification();
  DiscardKeysTypedBeforeTheDoor();
}

// The sysop's activity log. One that cannot be opened is reported on the
// sysop's screen (a board's log) and the call goes on without it.
void AnsiDoorKit::OpenActivityLog(const std::string& path) {
  if (path.empty()) return;
  std::string error;
  activity_log_ = ActivityLog::Open(path, clock_, error);
  if (!activity_log_) {
    WriteLocalLine("vendaric: activity log " + path + ": " + error + "; the call goes on without it");
    return;
  }
  activity_log_->SetNode(command_line_.node);
  activity_log_path_ = path;
  SetActivitySink(activity_log_.get());
}

// The command line's --notify wins over the head's NOTIFY=, as -A over LOG=;
// --notify-all and --notify-full widen whichever program is named. A head's
// program is taken from the configuration's folder, one on the command line
// from the working folder.
void AnsiDoorKit::ChooseNotification() {
  Notification notify;
  if (command_line_.notify) {
    notify.choice.program = *command_line_.notify;
  } else if (!head_.notify.program.empty()) {
    notify.choice = head_.notify;
    notify.choice.program = ResolveFileName(head_.notify.program);
  }
  notify.choice.all = notify.choice.all || command_line_.notify_all;
  notify.choice.full_cards = notify.choice.full_cards || command_line_.notify_full;
  notify.activity_log = activity_log_path_;
  notify.node = NodeNumber();
  SetNotify(std::move(notify));
}

void AnsiDoorKit::RecordStart() {
  if (activity_log_ && command_line_.node == 0 && have_caller_) activity_log_->SetNode(caller_.node);
  const TerminalOptions& terminal = screen_.Options();
  std::string event = "started: caller " + Quoted(Vars().CallerName) + ", drop file " +
                      (drop_path_.empty() ? std::string("none") : drop_path_) + ", connection " +
                      ConnectionWord(head_.connection) +
                      (head_.connection != Connection::Auto ? "" : auto_took_socket_ ? " (socket)" : " (stdio)") +
                      ", " +
                      (terminal.charset == Charset::Utf8     ? "UTF-8"
                       : terminal.charset == Charset::Latin1 ? "8-bit Latin-1"
                                                             : "CP437");
  if (terminal.repeat) event += ", REP";
  if (probe_ran_) event += std::string(", probe: ") + ProbeKindName(probed_);
  if (!terminal.ansi) event += ", no ANSI";
  Activity().Record(event);
  if (!have_caller_) return;
  // Which file was read, and why: a folder may hold a leftover of an earlier call.
  std::string because = caller_.chosen_because;
  if (because.empty()) {
    because = command_line_.drop_file.empty() ? "named in the configuration" : "named by -D";
  }
  Activity().Record("drop file " + caller_.file + " read: " + because);
}

void AnsiDoorKit::RecordHangUp() {
  if (hung_up_) return;
  hung_up_ = true;
  Activity().Record("hang-up: the caller's line closed");
}

void AnsiDoorKit::ReadHead() {
  head_ = ReadKitHead(file1_, Failures(), command_line_.config_path);
  if (command_line_.local) head_.connection = Connection::Local;
  if (command_line_.socket) head_.connection = Connection::Socket;
  if (!command_line_.connect.empty()) head_.connection = Connection::Connect;
}

void AnsiDoorKit::ReadCaller() {
  DoorVars& v = Vars();
  // -D is a name from the command line, taken from the working folder as
  // shells and boards expect; the head's is one of the configuration's names.
  std::string path = command_line_.drop_file;
  if (path.empty() && !head_.drop_file.empty()) path = ResolveFileName(head_.drop_file);
  if (!path.empty()) {
    drop_path_ = path;
    Step([&] {
      try {
        caller_ = ReadDropFile(path, command_line_.node);
        have_caller_ = true;
        drop_path_ = caller_.file;
      } catch (DoorFailure& failure) {
        // In local mode a drop file that is not there means the sysop as the
        // caller, as when none is named.
        if (head_.connection == Connection::Local && failure.error_number == kErrFileNotFound) return;
        NoteFile(failure, path);
        throw;
      }
    });
  } else if (head_.connection != Connection::Local) {
    // A board always names its drop file; without one the door would not know its caller.
    v.DoorText.clear();
    WriteLocalLine("vendaric: no drop file: give -D or name it in the configuration, or -L for local");
    Step([] { throw DoorFailure{kErrFileNotFound}; });
  }
  if (have_caller_) {
    v.CallerName = !caller_.real_name.empty() ? caller_.real_name : caller_.alias;
    v.CallerPhone = caller_.phone;
  } else {
    v.CallerName = "Sysop";
  }
  long long seconds = kDefaultMinutes * 60LL;
  if (have_caller_ && caller_.seconds_left) seconds = *caller_.seconds_left;
  else if (command_line_.max_minutes) seconds = *command_line_.max_minutes * 60LL;
  if (command_line_.max_minutes) seconds = std::min(seconds, *command_line_.max_minutes * 60LL);
  timer_.Start(seconds, Millis(head_.idle_minutes * 60'000LL));
}

void AnsiDoorKit::OpenCallerLine() {
  if (command_line_.telnet) telnet_ = TelnetFilter(TelnetMode::Raw);
  if (env_.line) {
    line_ = std::move(env_.line);
    line_open_ = true;
    return;
  }
  Step([&] {
    switch (head_.connection) {
      case Connection::Socket: {
        int fd = command_line_.socket ? *command_line_.socket
                                      : (have_caller_ ? caller_.socket_handle : -1);
        if (fd < 0 || !IsOpenSocket(fd)) throw DoorFailure{kErrDeviceIo};
        line_ = OpenSocketLine(fd, signals_.get());
        break;
      }
      case Connection::Connect:
        line_ = ConnectLine(command_line_.connect, signals_.get());
        break;
      case Connection::Auto:
        // A terminal on standard input is the board's pty or the sysop's own;
        // otherwise a DOOR32.SYS socket that is really open in this process.
        if (!isatty(0) && have_caller_ && caller_.socket_handle >= 0 &&
            IsOpenSocket(caller_.socket_handle)) {
          line_ = OpenSocketLine(caller_.socket_handle, signals_.get());
          auto_took_socket_ = true;
          break;
        }
        line_ = OpenStdioLine(signals_.get());
        break;
      case Connection::Stdio:
      case Connection::Local:
        line_ = OpenStdioLine(signals_.get());
        break;
    }
  });
  line_open_ = line_ != nullptr;
}

void AnsiDoorKit::ChooseTerminal() {
  const DoorVars& v = Vars();
  TerminalOptions options;
  options.ansi = !have_caller_ || caller_.ansi;
  options.charset = head_.charset == CharsetChoice::Utf8 ? Charset::Utf8 : Charset::Cp437;
  options.paint_by_difference = v.KitSetting1 == 0 && !env_.full_repaint;
  // REP is never sent on a guess: only where the head says so or the probe shows it.
  options.repeat = options.ansi && head_.repeat == RepeatChoice::On;
  screen_.SetOptions(options);
  // A head that names UTF-8 means the caller's keys arrive in UTF-8 as well.
  keys_.SetUtf8Input(options.charset == Charset::Utf8);
  // The terminal's starting state goes out with the first paint, in the same write.
  unsent_ = screen_.StartBytes();
  if (head_.charset == CharsetChoice::Auto && options.ansi) {
    ProbeTerminal(head_.repeat == RepeatChoice::Probe);
  }
}

// What was waiting on the line before the probe went out is no answer to it
// (a board's own late question, keys typed during the board's hand-over):
// it is read now, without waiting; cursor reports in it are dropped, a
// report still coming in is marked so that its end is dropped too, and keys
// go with the other keys typed before the first screen.
void AnsiDoorKit::SetAsideInputBeforeProbe() {
  ReadWhatIsWaiting();
  keys_.DiscardPendingReport();
  InputEvent ev;
  while (keys_.Next(ev)) {
    if (ev.kind != InputEvent::Kind::CursorReport) HoldTypeAhead(ev);
  }
}

// A key typed during the start comes before the first screen: the end of the
// start throws it away (DiscardKeysTypedBeforeTheDoor); a flood is dropped.
void AnsiDoorKit::HoldTypeAhead(const InputEvent& key) {
  if (held_.size() < KeyDecoder::kMaxTypeAhead) held_.push_back(key);
}

// Reads what is waiting on the line, without waiting, into the key decoder
// (through the telnet filter, so telnet commands are still answered).
void AnsiDoorKit::ReadWhatIsWaiting() {
  // A caller who floods the line stops the reading after this much.
  constexpr int kMostReads = 64;
  char buffer[512];
  for (int reads = 0; reads < kMostReads; ++reads) {
    const std::size_t n = Receive(buffer, sizeof buffer, Millis{0});
    if (n == 0) break;
    keys_.Feed(telnet_.Input(std::string_view(buffer, n)));
  }
}

// The probe (terminal_probe.h) goes out with the terminal's starting state,
// in one write; both answers come back in the same round trip. Only what
// arrives after it is read as its answers. The wait ends when both are in;
// with none, at the probe's limit (a silent terminal keeps CP437); after the
// first, one more round trip after the last byte received (0.1 seconds at
// least); an answer still coming in at the limit gets a short grace. Answers
// still owed after that are swallowed when they come, pieces and all, never
// taken for keys. The glyphs are taken away with the next write, so the wait
// for the answer is one write like every other.
void AnsiDoorKit::ProbeTerminal(bool test_repeat) {
  SetAsideInputBeforeProbe();
  Send(telnet_.TakeReplies() +
       telnet_.EncodeOutput(unsent_ + screen_.TakeOutput() + TerminalProbeBytes(test_repeat)));
  unsent_.clear();
  const Millis sent = clock_.Now();
  probe_ran_ = true;
  reports_owed_ = kProbeQuestions;
  reports_owed_until_ = sent + kProbeWait + kProbeGrace + kLateAnswerWindow;
  std::vector<CursorAnswer> answers;
  Millis round_trip{0};
  for (;;) {
    InputEvent ev;
    while (answers.size() < kProbeQuestions && keys_.Next(ev)) {
      if (ev.kind == InputEvent::Kind::CursorReport) {
        answers.push_back({ev.row, ev.col});
        --reports_owed_;
        if (answers.size() == 1) round_trip = std::max(clock_.Now() - sent, kSecondAnswerWait);
        continue;
      }
      HoldTypeAhead(ev);
    }
    if (answers.size() == kProbeQuestions) break;
    const bool answer_coming = keys_.PendingSequence();
    Millis until = sent + kProbeWait + (answer_coming ? kProbeGrace : Millis{0});
    if (!answers.empty()) until = std::min(until, last_input_ + round_trip);
    if (answer_coming) {
      until = std::max(until, std::min(last_input_ + kReportPieceWait, sent + kProbeWait + kProbeGrace));
    }
    if (clock_.Now() >= until) break;
    WaitOnce(until, true);
  }
  const ProbeReading reading = ReadProbeAnswers(answers, test_repeat);
  probed_ = answers.empty() ? ProbeReading::Kind::Silent : reading.kind;
  TerminalOptions options = screen_.Options();
  options.charset = reading.charset;
  if (test_repeat) options.repeat = reading.repeat;
  keys_.SetUtf8Input(options.charset == Charset::Utf8);
  keys_.SetLatin1Input(options.charset == Charset::Latin1);
  screen_.SetOptions(options);
  unsent_ = "\r\x1b[K";
}

// The probe still waits for answers it asked for: a lone ESC or a cut
// sequence may be the first piece of one.
bool AnsiDoorKit::AwaitingReports(Millis now) const {
  return reports_owed_ > 0 && now < reports_owed_until_;
}

// Keys the board meant for itself: what was typed before the door's first
// screen (the Enter after the key that chose the door, which WWIV's listen
// modes pass on; keys typed during the terminal probe) must not answer that
// screen. Whatever is waiting on the line now is read without waiting and
// thrown away, through the telnet filter and the key decoder, so that telnet
// commands are still answered. An escape or UTF-8 sequence cut off at the end
// is waited for as long as any sequence is, and goes too: its rest is no key
// of the caller's. Keys that come after the first paint are the caller's.
void AnsiDoorKit::DiscardKeysTypedBeforeTheDoor() {
  if (!line_open_) return;
  ReadWhatIsWaiting();
  char buffer[512];
  // While the probe's answers are owed, a sequence waits as long as their
  // pieces may; one that can only be a report is no key, and waits no more:
  // its rest is swallowed when it comes.
  const Millis until = clock_.Now() + (AwaitingReports(clock_.Now()) ? kReportPieceWait : kEscapeWait);
  while (keys_.PendingSequence()) {
    const Millis now = clock_.Now();
    if (now >= until || (AwaitingReports(now) && keys_.ReportInProgress())) {
      keys_.ExpireSequence(AwaitingReports(now));
      break;
    }
    const std::size_t n = Receive(buffer, sizeof buffer, until - now);
    keys_.Feed(telnet_.Input(std::string_view(buffer, n)));
  }
  InputEvent discarded;
  while (keys_.Next(discarded)) {
  }
  held_.clear();
}

// ---- Display ---------------------------------------------------------------

void AnsiDoorKit::Tick() { Vars().MinutesLeft = timer_.MinutesLeft(); }

void AnsiDoorKit::ResetSettings() {
  ForgetPieceSettings();
  prepared_ = false;
}

void AnsiDoorKit::ApplyPosition() {
  const DoorVars& v = Vars();
  if (v.DoorRow > 0 || v.DoorCol > 0) {
    screen_.MoveTo(v.DoorRow > 0 ? v.DoorRow : screen_.Row(), v.DoorCol > 0 ? v.DoorCol : screen_.Col());
  }
}

// Shows one piece in DoorColour; a prepared piece has its colour codes followed.
void AnsiDoorKit::ShowPiece(const std::string& text) {
  screen_.SetColour(Vars().DoorColour);
  if (!prepared_) {
    screen_.Write(text);
    return;
  }
  for (const auto& run : SplitColourCodes(text)) {
    switch (run.change) {
      case ColouredRun::Change::None:
        break;
      case ColouredRun::Change::Attribute:
        screen_.SetAttribute(run.value);
        break;
      case ColouredRun::Change::Foreground:
        screen_.SetAttribute(static_cast<std::uint8_t>((screen_.CurrentAttribute() & 0xF0) | run.value));
        break;
      case ColouredRun::Change::Background:
        screen_.SetAttribute(
            static_cast<std::uint8_t>((screen_.CurrentAttribute() & 0x0F) | (run.value << 4)));
        break;
    }
    screen_.Write(run.text);
  }
}

void AnsiDoorKit::Show(bool end_line) {
  Tick();
  const DoorVars& v = Vars();
  ApplyPosition();
  if (v.DoorCentre == 1) {
    std::size_t width = prepared_ ? WithoutColourCodes(v.DoorText).size() : v.DoorText.size();
    screen_.MoveTo(screen_.Row(), CentredColumn(width));
  }
  ShowPiece(v.DoorText);
  if (end_line) screen_.NewLine();
  ResetSettings();
}

void AnsiDoorKit::ClearScreen() {
  Tick();
  screen_.Clear();
  ResetSettings();
}

void AnsiDoorKit::ShowText() { Show(false); }
void AnsiDoorKit::ShowLine() { Show(true); }

// ---- Waiting ---------------------------------------------------------------

// Brings the caller's terminal up to date in one write; with `finish` the
// same write also puts back plain attributes and the whole-screen scroll region.
void AnsiDoorKit::Flush(bool finish) {
  if (!line_open_) return;
  std::string screen_bytes = finish ? screen_.FinishBytes() : screen_.TakeOutput();
  std::string bytes = telnet_.TakeReplies() + telnet_.EncodeOutput(unsent_ + screen_bytes);
  unsent_.clear();
  if (!bytes.empty()) Send(bytes);
}

// The caller's line: a caller who has gone ends the call; any other failure
// of the line goes to the trap like the failure of any other step. A line that
// failed no longer carries the kit's display, so the report goes to the
// sysop's local screen (a board's log), where someone can read it.
void AnsiDoorKit::Send(const std::string& bytes) {
  try {
    // The call's time limit ends the call even while the caller is not reading.
    Step([&] { LineAction([&] { line_->WriteAll(bytes, timer_.TimeLeft(clock_.Now())); }); });
  } catch (const CarrierLost&) {
    // A write the call's time cut short is the time-out, not a hang-up.
    if (timer_.TimeLeft(clock_.Now()) > Millis{0}) RecordHangUp();
    else if (!hung_up_) Activity().Record(kTimeOutEvent);
    hung_up_ = true;
    throw DoorExited{0, ExitReason::CallEnded};
  }
}

std::size_t AnsiDoorKit::Receive(char* buffer, std::size_t size, Millis wait) {
  std::size_t n = 0;
  try {
    Step([&] { LineAction([&] { n = line_->Read(buffer, size, wait); }); });
  } catch (const CarrierLost&) {
    RecordHangUp();
    throw DoorExited{0, ExitReason::CallEnded};
  }
  return n;
}

// The call ends while it is still connected (the time or idle limit): the
// caller is told, and the terminal is handed back as it was found.
[[noreturn]] void AnsiDoorKit::EndCall(const char* message, const std::string& event) {
  Activity().Record(event);
  hung_up_ = true;  // the end is recorded: a caller who is gone too is not news
  // On the last row, where the time warnings go, over whatever stood there;
  // the picture above stays as it was drawn. Column 80 stays untouched, so
  // the row never wraps and the screen never scrolls.
  std::string line(message);
  line.resize(kScreenCols - 1, ' ');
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
void AnsiDoorKit::WarnTime(Millis now) {
  if (Vars().KitSetting4 != 0) return;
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

// The next key event. With `until`, a wait that runs out returns a Key event
// with key 0; without it only the caller, the time limit or the idle limit end it.
InputEvent AnsiDoorKit::WaitForEvent(std::optional<Millis> until) {
  if (!until && !held_.empty()) {
    InputEvent ev = held_.front();
    held_.pop_front();
    return ev;
  }
  for (;;) {
    InputEvent ev;
    while (keys_.Next(ev)) {
      if (ev.kind == InputEvent::Kind::CursorReport && !until) {
        // A late answer to the probe: no caller activity.
        if (reports_owed_ > 0) --reports_owed_;
        continue;
      }
      if (ev.kind != InputEvent::Kind::CursorReport) timer_.KeyPressed();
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
bool AnsiDoorKit::WaitOnce(std::optional<Millis> until, bool for_caller) {
  const Millis now = clock_.Now();
  switch (timer_.Reached(now, for_caller)) {
    case CallTimer::Limit::TimeUp:
      EndCall(kTimeUpMessage, kTimeOutEvent);
    case CallTimer::Limit::Idle:
      EndCall(kIdleMessage, "idle end: no key pressed for " + std::to_string(head_.idle_minutes) + " minutes");
    case CallTimer::Limit::None:
      break;
  }
  WarnTime(now);
  Flush();
  if (until && now >= *until) return false;
  Millis wait = timer_.UntilNext(now, Vars().KitSetting4 == 0, for_caller);
  if (until) wait = std::min(wait, *until - now);
  const bool awaiting_reports = AwaitingReports(now);
  if (keys_.PendingSequence()) wait = std::min(wait, awaiting_reports ? kReportPieceWait : kEscapeWait);
  wait = std::max(wait, Millis(1));
  char buffer[512];
  const std::size_t n = line_ ? Receive(buffer, sizeof buffer, wait) : SleepWithoutLine(wait);
  if (n == 0) {
    if (keys_.PendingSequence()) keys_.ExpireSequence(AwaitingReports(clock_.Now()));
    return true;
  }
  last_input_ = clock_.Now();
  keys_.Feed(telnet_.Input(std::string_view(buffer, n)));
  return true;
}

void AnsiDoorKit::ReadKey(bool fold_upper) {
  DoorVars& v = Vars();
  InputEvent ev = WaitForEvent();
  v.DoorKey.clear();
  // Enter, Backspace, Escape and other control keys hand over the empty text,
  // so nothing unprintable ever reaches an answer or the order log.
  if (ev.kind == InputEvent::Kind::Key && IsPrintable(ev.key)) {
    char key = ev.key;
    if (fold_upper && key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
    v.DoorKey.assign(1, key);
  }
  Tick();
}

void AnsiDoorKit::GetMenuKey() {
  ResetSettings();
  ReadKey(false);
}

void AnsiDoorKit::GetItemKey() {
  ApplyPosition();
  screen_.SetColour(Vars().DoorColour);
  ResetSettings();
  ReadKey(true);
}

void AnsiDoorKit::PressAnyKey() {
  ResetSettings();
  bool prompt = Vars().KitSetting3 == 1;
  int row = screen_.Row(), col = screen_.Col();
  if (prompt) {
    screen_.SetColour(0);
    screen_.Write(kAnyKeyPrompt);
  }
  WaitForEvent();
  if (prompt) {
    // Take the prompt away again, so the screen is as the program drew it.
    screen_.MoveTo(row, col);
    screen_.Write(std::string(sizeof kAnyKeyPrompt - 1, ' '));
    screen_.MoveTo(row, col);
  }
  Tick();
}

void AnsiDoorKit::ReadLine(std::size_t max_length, bool (*accepts)(char)) {
  DoorVars& v = Vars();
  // A prompt put in DoorText shows first (centred when asked); the answer follows it.
  if (!v.DoorText.empty()) Show(false);
  ResetSettings();
  max_length = std::min(max_length, kMaxLineInput);
  std::string line;
  for (;;) {
    InputEvent ev = WaitForEvent();
    if (ev.kind == InputEvent::Kind::Enter) break;
    if (ev.kind == InputEvent::Kind::Backspace) {
      if (!line.empty()) {
        line.pop_back();
        if (screen_.Col() == 1 && screen_.Row() > 1) {
          // The answer ran past column 80: its last character ends the row above.
          const int row = screen_.Row() - 1, last_col = ScreenModel::kCols;
          screen_.MoveTo(row, last_col);
          screen_.Write(" ");
          screen_.MoveTo(row, last_col);
        } else {
          screen_.Backspace();
        }
      }
      continue;
    }
    if (ev.kind == InputEvent::Kind::Key && IsPrintable(ev.key) && accepts(ev.key) &&
        line.size() < max_length) {
      line.push_back(ev.key);
      screen_.Write(v.KitSetting2 == 1 ? std::string(1, '*') : std::string(1, ev.key));
    }
  }
  // Enter ends the caller's line on the screen as well.
  screen_.NewLine();
  v.DoorKey = line;
  Tick();
}

// A limit from 1 to 255 stands; any other gives the ordinary line length.
void AnsiDoorKit::InputLine(std::int16_t max_length) {
  std::size_t n = max_length >= 1 && static_cast<std::size_t>(max_length) <= kMaxLineInput
                      ? static_cast<std::size_t>(max_length)
                      : kOrdinaryLineLength;
  ReadLine(n, IsPrintable);
}

// Keys typed meanwhile stay queued for the next read; a hang-up ends the
// wait at once, and so does the end of the call's time.
void AnsiDoorKit::Delay(double seconds) {
  Tick();
  // No call lasts longer than its 32767 minutes, so a longer delay (or one
  // that is no number) is held to that: the call's time ends it first.
  constexpr double kLongestDelay = CallTimer::kMaxMinutes * 60.0 + 1;
  if (!(seconds > 0)) seconds = 0;
  const double ms = std::min(seconds, kLongestDelay) * 1000;
  const Millis until = clock_.Now() + Millis(static_cast<long long>(ms));
  while (WaitOnce(until, false)) {
  }
  Tick();
}

// ---- Files -----------------------------------------------------------------

void AnsiDoorKit::ShowFile(const std::string& name) {
  DoorVars& v = Vars();
  ResetSettings();
  std::string path = ResolveFileName(name);
  std::string content;
  // Announced: a missing file shows this line and the door goes on.
  // Any file that cannot be shown (missing, unreadable, a folder, a device or
  // a pipe, which would hang the read, or one too large) is "not available"
  // to the caller, so a sysop's slip in one item never ends the call.
  bool read = Step([&] {
    v.ExpectedError = kErrFileNotFound;
    v.DoorText = NotAvailableLine(name);
    try {
      content = ReadSmallFile(path);
    } catch (const DoorFailure& failure) {
      DoorFailure noted = failure;
      NoteFile(noted, path);
      Activity().Record("file not available: " + noted.file_note);
      throw DoorFailure{kErrFileNotFound};
    }
    v.DoorText.clear();
    v.ExpectedError = 1;  // the announcement ends with the step
  });
  if (!read) return;
  // Plain text in the program's colour; an ANSI file's own codes change it.
  screen_.SetColour(v.DoorColour);
  pager_.Show(content, v.KitSetting5 == 0);
}

// ---- The end ---------------------------------------------------------------

void AnsiDoorKit::FinishDoor() {
  try {
    Flush(true);
  } catch (...) {
    // The caller has gone; nothing more can reach them.
  }
}

void AnsiDoorKit::WriteLocalLine(std::string_view line) {
  std::string out(line);
  out.push_back('\n');
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::write(env_.local_fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::unique_ptr<DoorKit> MakeAnsiDoorKit(DoorVars& vars, std::vector<std::string> args,
                                         KitEnvironment environment) {
  return std::make_unique<AnsiDoorKit>(vars, std::move(args), std::move(environment));
}

std::unique_ptr<DoorKit> MakeAnsiDoorKit(DoorVars& vars, int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return MakeAnsiDoorKit(vars, std::move(args), KitEnvironment{});
}

}  // namespace vendaric
