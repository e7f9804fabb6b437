// The board's side of a door start for end-to-end tests: loopback sockets and
// listeners, the door process started on a socket, pipes or a pty, and the
// caller's end of the line, read back through an independent terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_session.h"
#include "support/vterm_screen.h"

namespace vendaric {

/// A descriptor that closes itself.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() { Reset(); }
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.Release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset();

 private:
  int fd_ = -1;
};

/// A connected TCP pair on 127.0.0.1: the caller's end and the end a board
/// hands the door (and keeps a copy of).
struct LoopbackPair {
  OwnedFd caller;
  OwnedFd door;
};
LoopbackPair MakeLoopbackPair();

/// A TCP socket bound to a free port on 127.0.0.1 and not listening, so
/// that a connection to it is refused; `port` gets the port number.
OwnedFd BoundLoopbackPort(std::string& port);

/// A board listening for the door to connect: TCP on 127.0.0.1 port 0, or a
/// Unix-domain socket at a path.
class Listener {
 public:
  static Listener Tcp();
  static Listener Unix(const std::string& path);
  /// What the door's -C option is given: the port number, or the path.
  const std::string& Target() const { return target_; }
  /// The door's connection, or an invalid descriptor when none came in time.
  OwnedFd Accept(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

 private:
  OwnedFd fd_;
  std::string target_;
};

/// How the door process is started.
struct DoorLaunch {
  enum class Stdio {
    DevNull,  ///< standard input and output on /dev/null, as Synchronet's socket mode
    Pipes,    ///< standard input and output are pipes to the test
    Pty,      ///< standard input and output are a pty's slave side, as a stdio board
  };
  /// The door's arguments (after the program). With `program` set, the whole
  /// argument list of that program instead (the door's path is `DoorBinary()`).
  std::vector<std::string> args;
  std::string program;
  std::string cwd;
  Stdio stdio = Stdio::DevNull;
  /// With a pty: a board's cooked, echoing, 7-bit settings; else raw.
  bool cooked = true;
  /// A descriptor of the test handed to the door as `child_fd`, without
  /// FD_CLOEXEC; every other descriptor of the test is closed in the child.
  int handed_fd = -1;
  int child_fd = 5;
};

/// The built door's path, or the program VENDARIC_DOOR names: CI runs a
/// scripted order on the door installed from the .deb, and on the ARM
/// build through a wrapper that starts it under qemu.
std::string DoorBinary();

/// One started door and the caller's end of its line.
class BoardSession {
 public:
  explicit BoardSession(const DoorLaunch& launch, VtermScreen::Wire wire = VtermScreen::Wire::Cp437);
  ~BoardSession();
  BoardSession(const BoardSession&) = delete;
  BoardSession& operator=(const BoardSession&) = delete;

  /// The caller's end of a socket line (the door's is handed over or connects).
  void AttachCaller(OwnedFd caller);
  /// The caller's end reads a raw telnet stream: commands are taken out of
  /// the data and kept, and IAC IAC becomes one 255.
  void DecodeTelnet() { telnet_ = true; }
  /// Answers the door's cursor question as a UTF-8 terminal (column 2) rather
  /// than a CP437 one (column 4).
  void AnswerProbesAsUtf8(bool utf8) { probe_utf8_ = utf8; }
  /// The door's cursor questions are answered by the session's terminal
  /// itself, from where its cursor really stands; with `honours_repeat`
  /// false the terminal ignores REP, as one that does not know it.
  void AnswerProbesFromScreen(bool honours_repeat) {
    answers_from_screen_ = true;
    if (!honours_repeat) screen_->IgnoreRepeat();
  }

  /// The door's cursor questions go unanswered: the test answers them itself.
  void AnswerNoProbes() { answers_off_ = true; }
  /// Each piece of data the caller receives also goes to `watch` (another
  /// terminal, say), after the session's own screen has taken it.
  void OnData(std::function<void(std::string_view)> watch) { watch_ = std::move(watch); }

  /// The caller types: where the door sent its first screen without a probe
  /// before it (a fixed head), no sooner than kCallerReadsFirstScreen after
  /// that screen came, as a caller who reads it; the door drops what comes
  /// sooner as a board's late key.
  void Send(const std::string& bytes);
  /// Sends at once, whenever the door's first screen came (a board's relay,
  /// the terminal's answers).
  void SendNow(const std::string& bytes);
  /// Sends what the line takes at once, without waiting (a caller who types
  /// while never reading); returns how many bytes went.
  std::size_t Offer(std::string_view bytes);
  /// Reads until `done` holds, the line closes or the limit passes.
  bool ReadUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  /// Reads until the text comes after the end of the last text found this way.
  bool ReadUntilText(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  /// Reads until some row of the screen contains the text.
  bool ReadUntilScreen(const std::string& text,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

  /// The data the caller received (telnet commands taken out when decoding).
  const std::string& Output() const { return data_; }
  /// The bytes exactly as they came over the line.
  const std::string& Wire() const { return wire_; }
  /// The telnet commands received, each as its bytes (IAC verb option, or IAC SB ... IAC SE).
  const std::vector<std::string>& TelnetCommands() const { return commands_; }
  /// Telnet sequences from the door that are not well formed.
  int MalformedTelnet() const { return malformed_; }
  const VtermScreen& Screen() const { return *screen_; }
  /// Row r of the screen with trailing blanks removed.
  std::string ScreenRow(int r) const;
  /// Whether any row contains the text.
  bool ScreenHas(const std::string& text) const;
  /// Every row, trailing blanks removed, one per line: for failure messages.
  std::string ScreenDump() const;

  /// The caller hangs up: the caller's end is closed.
  void HangUp();
  /// The exit status, 128+signal, or -1 when still running after the limit
  /// (it is then killed).
  int WaitExit(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  /// What the door wrote on standard error (complete once it has exited).
  std::string Stderr();
  pid_t Pid() const { return pid_; }

 private:
  void Take(const char* bytes, std::size_t n);
  void DrainStderr();

  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  OwnedFd caller_in_, caller_out_, stderr_;
  std::string wire_, data_, stderr_text_;
  std::unique_ptr<VtermScreen> screen_;
  bool telnet_ = false;
  std::string pending_;  ///< an incomplete telnet sequence
  std::vector<std::string> commands_;
  int malformed_ = 0;
  bool probe_utf8_ = false;
  bool answers_from_screen_ = false;
  bool answers_off_ = false;
  std::function<void(std::string_view)> watch_;
  std::size_t probes_answered_ = 0;
  std::size_t probe_scan_ = 0;
  FirstScreen first_screen_;
  std::size_t text_cursor_ = 0;  ///< where the next ReadUntilText looks from
};

/// The answers of one order through the example shop's six questions, and how
/// each line is ended.
struct OrderAnswers {
  std::vector<std::string> answers = {"Ada Lovelace", "555-0100", "12 Main Street, Springfield OR 97477",
                                      "Two HeronTerm 2.1", "4111 1111 1111 1111", "12/27"};
  std::string enter = "\r";
  std::string first_key = " ";        ///< dismisses the opening screen
  std::string continue_answer = "y";  ///< to "Do you want to continue [y/N]? "
  std::string save_answer = "y";      ///< to "Do you want to save your answers [y/N]??"
};

/// From the opening screen: a key, "1", "y", the answers and "y", up to the
/// main menu shown again. False (with the screen in `why`) when a step's
/// screen did not come.
bool PlaceOrder(BoardSession& session, const OrderAnswers& order, std::string* why);
/// From the opening screen into the order form, with `typed` typed (and
/// shown) as the beginning of the first answer; false (with the screen in
/// `why`) when a step's screen did not come.
bool EnterOrderForm(BoardSession& session, const std::string& typed, std::string* why);

/// Starts the door as `launch` says, places the example order (PlaceOrder),
/// hangs up, and returns the caller's name on the stamp line of the record in
/// `order_log`; "" (with the reason in `why`) when the order did not go
/// through or the door did not end with 0.
std::string OrderedBy(const DoorLaunch& launch, const std::string& order_log, std::string* why);
/// The caller's name on the stamp line of the first record in `order_log`; ""
/// (with the log in `why`) when it holds none.
std::string StampedName(const std::string& order_log, std::string* why);


/// One run of a sysop's tool of the built binary.
struct ToolRun {
  int status;  ///< the exit status; -1 when it blocked and was killed
  std::string out, err;
};

/// Runs the built binary with `args` on pipes in `cwd`, under a shell line
/// when one is given (a file-size limit) and under the `wrapper` command
/// when one is given (faketime); a run that blocks is killed at the limit.
ToolRun RunTool(const std::string& cwd, const std::vector<std::string>& args, const std::string& shell = "",
                const std::vector<std::string>& wrapper = {});

/// A DOOR32.SYS: comm type, socket, baud, software, user number, names,
/// security, minutes, emulation, node; LF line ends.
std::string Door32Sys(const std::string& comm_type, const std::string& socket,
                      const std::string& software, const std::string& name, int minutes,
                      const std::string& emulation = "1");

}  // namespace vendaric
