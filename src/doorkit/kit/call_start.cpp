// The kit's start, step by step, each under the trap. Start-up never draws on
// the caller's screen: the terminal's starting state and the probe go out
// with the first write, and the first screen is the program's.
#include "doorkit/kit/call_start.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/base/dos_errors.h"
#include "doorkit/kit/door_kit.h"
#include "doorkit/line/line.h"

namespace vendaric {

namespace {

constexpr int kDefaultMinutes = 60;
// Keys this soon after the first screen's write are a board's, relayed late.
constexpr Millis kBoardKeyWindow{250};

/// Events held back for a while, then handed on in order.
class HeldEvents : public ActivitySink {
 public:
  void Record(std::string_view event) override { events_.emplace_back(event); }
  void PassTo(ActivitySink& sink) {
    for (const std::string& event : events_) sink.Record(event);
    events_.clear();
  }

 private:
  std::vector<std::string> events_;
};

class CallStart {
 public:
  CallStart(DoorKit& kit, KitEnvironment& env, FieldFile& config, CallLine& line, ReadyCall& call)
      : kit_(kit), env_(env), file1_(config), line_(line), call_(call) {}

  void Run(const std::vector<std::string>& args);

 private:
  void ReadHead();
  void ReadCaller();
  void OpenCallerLine();
  void ChooseTerminal();
  void OpenActivityLog(const std::string& path);
  void ChooseNotification();
  void RecordStart();

  template <typename Action>
  bool Step(Action&& action) {
    return RunStep(kit_.Failures(), std::forward<Action>(action));
  }

  DoorKit& kit_;
  KitEnvironment& env_;
  FieldFile& file1_;
  CallLine& line_;
  ReadyCall& call_;
};

void CallStart::Run(const std::vector<std::string>& args) {
  DoorVars& v = kit_.Vars();
  const CommandLine& command_line = call_.command_line;
  // A real line ends at a hang-up signal, from the first step on; an
  // in-memory one has none. Without a descriptor left this is the first failure.
  if (!env_.line) Step([&] { call_.signals = std::make_unique<HangupSignals>(); });
  call_.command_line = ParseCommandLine(args);
  // The program has answered --help and --version on standard output already.
  if (command_line.help || command_line.version) kit_.DoorExit();
  if (!command_line.error.empty()) {
    kit_.WriteLocalLine("vendaric: " + command_line.error);
    kit_.WriteLocalLine(UsageText());
    Step([] { throw DoorFailure{kErrBadFileName}; });
  }
  // A log named on the command line hears of a configuration that fails too.
  if (command_line.activity_log) OpenActivityLog(*command_line.activity_log);
  Step([&] { OnFile(command_line.config_path, [&] { file1_.Open(command_line.config_path); }); });
  kit_.SetFileFolder(file1_.Folder());
  ReadHead();
  if (!command_line.activity_log && !call_.head.activity_log.empty()) {
    OpenActivityLog(kit_.ResolveFileName(call_.head.activity_log));
  }
  ReadCaller();
  OpenCallerLine();
  // The probe waits on the caller's line, where the call may end (a hang-up,
  // a signal): what happens meanwhile is held back, so that the log has the
  // call's start first, whatever ends it.
  HeldEvents held;
  ActivitySink* log = call_.activity_log.get();
  if (log != nullptr) kit_.SetActivitySink(&held);
  try {
    ChooseTerminal();
  } catch (const DoorExited&) {
    kit_.SetActivitySink(log);
    call_.probe_ran = false;  // cut short: the start names the wire as it stood
    RecordStart();
    held.PassTo(kit_.Activity());
    throw;
  }
  kit_.SetActivitySink(log);
  v.RemoteActive = 1;
  line_.Tick();
  RecordStart();
  held.PassTo(kit_.Activity());
  ChooseNotification();
  line_.DiscardKeysTypedBeforeTheDoor();
}

// The sysop's activity log. One that cannot be opened is reported on the
// sysop's screen (a board's log) and the call goes on without it.
void CallStart::OpenActivityLog(const std::string& path) {
  if (path.empty()) return;
  std::string error;
  call_.activity_log = ActivityLog::Open(path, kit_.Time(), error);
  if (!call_.activity_log) {
    kit_.WriteLocalLine("vendaric: activity log " + path + ": " + error + "; the call goes on without it");
    return;
  }
  call_.activity_log->SetNode(call_.command_line.node);
  call_.activity_log_path = path;
  kit_.SetActivitySink(call_.activity_log.get());
}

// The command line's --notify wins over the head's NOTIFY=, as -A over LOG=;
// --notify-all and --notify-full widen whichever program is named. A head's
// program is taken from the configuration's folder, one on the command line
// from the working folder. The key card numbers are sealed to is chosen the
// same way.
void CallStart::ChooseNotification() {
  const CommandLine& command_line = call_.command_line;
  const KitHead& head = call_.head;
  Notification notify;
  if (command_line.notify) {
    notify.choice.program = *command_line.notify;
  } else if (!head.notify.program.empty()) {
    notify.choice = head.notify;
    notify.choice.program = kit_.ResolveFileName(head.notify.program);
  }
  notify.choice.all = notify.choice.all || command_line.notify_all;
  notify.choice.full_cards = notify.choice.full_cards || command_line.notify_full;
  notify.activity_log = call_.activity_log_path;
  notify.node = kit_.NodeNumber();
  kit_.SetNotify(std::move(notify));
  // --seal wins over the head's SEAL=, which is taken from the configuration's folder.
  if (command_line.seal) kit_.SetSealKeyFile(*command_line.seal);
  else if (!head.seal_key.empty()) kit_.SetSealKeyFile(kit_.ResolveFileName(head.seal_key));
}

const char* WireName(Charset charset) {
  switch (charset) {
    case Charset::Utf8: return "UTF-8";
    case Charset::Latin1: return "8-bit Latin-1";
    case Charset::Ascii: return "ASCII";
    case Charset::Cp437: return "CP437";
  }
  return "CP437";
}

void CallStart::RecordStart() {
  const CallerRecord& caller = call_.caller;
  const Connection connection = call_.head.connection;
  if (call_.activity_log && call_.command_line.node == 0 && call_.have_caller) {
    call_.activity_log->SetNode(caller.node);
  }
  const TerminalOptions& terminal = line_.Wire();
  std::string event = "started: caller " + Quoted(kit_.Vars().CallerName) + ", drop file " +
                      (call_.drop_path.empty() ? std::string("none") : call_.drop_path) + ", connection " +
                      ConnectionWord(connection) +
                      (connection != Connection::Auto ? "" : call_.auto_took_socket ? " (socket)" : " (stdio)") +
                      ", " +
                      WireName(terminal.charset);
  if (terminal.repeat) event += ", REP";
  if (call_.probe_ran) event += std::string(", probe: ") + ProbeKindName(call_.probed);
  if (!terminal.ansi) event += ", no ANSI";
  kit_.Activity().Record(event);
  if (!call_.have_caller) return;
  // Which file was read, and why: a folder may hold a leftover of an earlier call.
  std::string because = caller.chosen_because;
  if (because.empty()) {
    because = call_.command_line.drop_file.empty() ? "named in the configuration" : "named by -D";
  }
  kit_.Activity().Record("drop file " + caller.file + " read: " + because);
  // Every line of this call then says node 0, and a node's side file of the
  // order log is node 0's too: said once, where the sysop can mend it.
  if (call_.NodeNumber() == 0) {
    kit_.Activity().Record("no node: the drop file names none and -N gives none, so this call is node 0");
  }
}

void CallStart::ReadHead() {
  KitHead& head = call_.head;
  const CommandLine& command_line = call_.command_line;
  head = ReadKitHead(file1_, kit_.Failures(), command_line.config_path);
  if (command_line.local) head.connection = Connection::Local;
  if (command_line.socket) head.connection = Connection::Socket;
  if (!command_line.connect.empty()) head.connection = Connection::Connect;
}

void CallStart::ReadCaller() {
  DoorVars& v = kit_.Vars();
  const CommandLine& command_line = call_.command_line;
  const KitHead& head = call_.head;
  CallerRecord& caller = call_.caller;
  // -D is a name from the command line, taken from the working folder as
  // shells and boards expect; the head's is one of the configuration's names.
  std::string path = command_line.drop_file;
  if (path.empty() && !head.drop_file.empty()) path = kit_.ResolveFileName(head.drop_file);
  if (!path.empty()) {
    call_.drop_path = path;
    Step([&] {
      try {
        caller = ReadDropFile(path, command_line.node);
        call_.have_caller = true;
        call_.drop_path = caller.file;
      } catch (DoorFailure& failure) {
        // In local mode a drop file that is not there means the sysop as the
        // caller, as when none is named.
        if (head.connection == Connection::Local && failure.error_number == kErrFileNotFound) return;
        NoteFile(failure, path);
        throw;
      }
    });
  } else if (head.connection != Connection::Local) {
    // A board always names its drop file; without one the door would not know its caller.
    v.DoorText.clear();
    kit_.WriteLocalLine("vendaric: no drop file: give -D or name it in the configuration, or -L for local");
    Step([] { throw DoorFailure{kErrFileNotFound}; });
  }
  if (call_.have_caller) {
    v.CallerName = !caller.real_name.empty() ? caller.real_name : caller.alias;
    v.CallerPhone = caller.phone;
  } else {
    v.CallerName = "Sysop";
  }
  long long seconds = kDefaultMinutes * 60LL;
  if (call_.have_caller && caller.seconds_left) seconds = *caller.seconds_left;
  else if (command_line.max_minutes) seconds = *command_line.max_minutes * 60LL;
  if (command_line.max_minutes) seconds = std::min(seconds, *command_line.max_minutes * 60LL);
  call_.seconds = seconds;
  line_.StartTimer(seconds, head.idle_minutes);
}

void CallStart::OpenCallerLine() {
  const CommandLine& command_line = call_.command_line;
  const CallerRecord& caller = call_.caller;
  const bool have_caller = call_.have_caller;
  HangupSignals* signals = call_.signals.get();
  const TelnetMode telnet = command_line.telnet ? TelnetMode::Raw : TelnetMode::Board;
  if (env_.line) {
    line_.Open(std::move(env_.line), telnet);
    return;
  }
  std::unique_ptr<Line> line;
  Step([&] {
    switch (call_.head.connection) {
      case Connection::Socket: {
        int fd = command_line.socket ? *command_line.socket : (have_caller ? caller.socket_handle : -1);
        if (fd < 0 || !IsOpenSocket(fd)) throw DoorFailure{kErrDeviceIo};
        line = OpenSocketLine(fd, signals);
        break;
      }
      case Connection::Connect:
        line = ConnectLine(command_line.connect, signals);
        break;
      case Connection::Auto:
        // A terminal on standard input is the board's pty or the sysop's own;
        // otherwise a DOOR32.SYS socket that is really open in this process.
        if (!isatty(0) && have_caller && caller.socket_handle >= 0 && IsOpenSocket(caller.socket_handle)) {
          line = OpenSocketLine(caller.socket_handle, signals);
          call_.auto_took_socket = true;
          break;
        }
        line = OpenStdioLine(signals);
        break;
      case Connection::Stdio:
      case Connection::Local:
        line = OpenStdioLine(signals);
        break;
    }
  });
  line_.Open(std::move(line), telnet);
}

void CallStart::ChooseTerminal() {
  const DoorVars& v = kit_.Vars();
  const KitHead& head = call_.head;
  TerminalOptions options;
  options.ansi = !call_.have_caller || call_.caller.ansi;
  options.charset = head.charset == CharsetChoice::Utf8 ? Charset::Utf8 : Charset::Cp437;
  options.paint_by_difference = PaintsByDifference(v) && !env_.full_repaint;
  // REP is never sent on a guess: only where the head says so or the probe shows it.
  options.repeat = options.ansi && head.repeat == RepeatChoice::On;
  // The terminal's starting state goes out with the first paint, in the same write.
  line_.StartWire(options);
  // A call whose time would run out during the probe is not probed: it is
  // recorded as started, and ends at its first wait.
  const bool time_for_probe = Millis(call_.seconds * 1000) > ProbeAnswers::kWait + ProbeAnswers::kGrace;
  if (head.charset == CharsetChoice::Auto && options.ansi && time_for_probe) {
    call_.probe_ran = true;
    call_.probed = line_.ProbeTerminal(head.repeat == RepeatChoice::Probe).kind;
  } else if (head.connection != Connection::Local) {
    // The probe's wait would have taken in the key that chose the door,
    // which a board's relay may hand on after the first screen is written.
    line_.DropKeysSoonAfterNextWrite(kBoardKeyWindow);
  }
}

}  // namespace

void StartCall(DoorKit& kit, const std::vector<std::string>& args, KitEnvironment& environment,
               FieldFile& config, CallLine& line, ReadyCall& call) {
  CallStart(kit, environment, config, line, call).Run(args);
}

}  // namespace vendaric
