// Runs the built door in a pseudo-terminal, as a board's stdio hand-over does,
// so end-to-end tests type keys and read what the caller would be sent.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"

namespace vendaric {

/// A board's pty settings: with `cooked`, canonical, echoing, 7-bit input with
/// XON/XOFF and output post-processing, as boards hand them to doors; else raw.
termios BoardTermios(bool cooked);

/// When a caller who reads the door's first screen may answer it: a door
/// without a probe drops keys for 250 ms after its first write, and the
/// caller's end sees that write a little later still.
constexpr std::chrono::milliseconds kCallerReadsFirstScreen{400};

/// The time the door's first bytes came, where they were a screen and not
/// the probe; Send() waits on it.
class FirstScreen {
 public:
  /// The door's bytes as they come.
  void Saw(std::string_view bytes);
  /// Sleeps until a caller may answer the first screen.
  void WaitToAnswer() const;

 private:
  bool seen_ = false;
  bool probe_ = false;
  std::chrono::steady_clock::time_point at_{};
};

class PtySession {
 public:
  /// Starts build/vendaric with the arguments in the folder `cwd`. With
  /// `cooked` the pty keeps a board's cooked, echoing, 7-bit settings.
  PtySession(const std::vector<std::string>& args, const std::string& cwd, bool cooked = true);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  /// The caller types, as BoardSession::Send: no sooner than a caller reads
  /// a first screen sent without a probe.
  void Send(const std::string& bytes);
  /// Sends at once.
  void SendNow(const std::string& bytes);
  /// The door asks the terminal where its cursor is after a test glyph, to
  /// tell a UTF-8 terminal from a CP437 one; the session answers as the
  /// terminal it plays (CP437 unless told otherwise).
  void AnswerProbesAsUtf8(bool utf8) { probe_utf8_ = utf8; }
  /// Reads until `done` holds for everything read so far, or the time passes.
  /// Returns whether `done` held.
  bool ReadUntil(const std::function<bool(const std::string&)>& done,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  /// Reads until the output contains the text.
  bool ReadUntilText(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  /// Everything the door has written so far.
  const std::string& Output() const { return output_; }
  /// Hands the output read so far over and starts afresh.
  std::string TakeOutput();

  /// Closes the pty's master side: the caller hangs up.
  void HangUp();
  /// Waits for the process to end; returns its exit status, or -1 when it is
  /// still running after the limit (it is then killed), or 128+signal.
  int WaitExit(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  pid_t Pid() const { return pid_; }
  /// The running process's memory no other process shares, in KiB (see below).
  long UnsharedKib() const;

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
  std::string output_;
  bool probe_utf8_ = false;
  std::size_t probes_answered_ = 0;
  FirstScreen first_screen_;
};

/// The memory of a running process that no other process shares, in KiB, -1
/// unknown: its anonymous pages (heap, stack, written data) from
/// /proc/<pid>/smaps_rollup. Not Private_Dirty, which also counts the pages of
/// a freshly built binary that the page cache has not yet written back: those
/// grow as the door runs new code and vanish at the next writeback, so they
/// made the figure jump by hundreds of KiB with the machine's load.
long UnsharedKib(pid_t pid);

/// The column a scripted terminal answers the door's start-up probe with,
/// for its `index`-th cursor question (0-based): a UTF-8 terminal without
/// REP moved one cell for the first glyph; a CP437 one two, and one more for
/// byte 0x80, which it prints.
int ProbeAnswerColumn(bool utf8, std::size_t index);

/// The folder of the bundled example shop in the source tree.
std::string ExampleShopFolder();
/// Copies the example shop into the folder (so a test's orders never land in
/// the source tree) and returns the copied configuration file's path.
std::string CopyExampleShop(const TempFolder& folder);
/// The same with the head's character set (its fourth field) set to
/// `charset` (CP437, UTF8 or AUTO), so a test or the benchmark does not hang
/// on a terminal's answer to the start-up probe.
std::string CopyExampleShopWithCharset(const TempFolder& folder, const std::string& charset);
/// A DOOR.SYS of the 52-line form for a caller with ANSI.
std::string SampleDoorSys(const std::string& name, const std::string& phone, int minutes);
/// The same with the time lines (18 seconds, 19 minutes) and the graphics line
/// (20) written as given, damaged values included.
std::string SampleDoorSys(const std::string& name, const std::string& phone,
                          const std::string& seconds, const std::string& minutes,
                          const std::string& graphics = "GR");

}  // namespace vendaric
