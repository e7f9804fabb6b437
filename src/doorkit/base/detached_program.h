// A sysop's program started beside the door without the door waiting for it:
// the notification of a stored order. The door forks twice; the grandchild, a
// supervisor in a session of its own holding none of the door's descriptors
// (so the caller's line is never kept open by it), starts the program, feeds
// its standard input, ends it after a time limit and tells the activity log
// how it ended. The door only waits the moment it takes the program to start.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vendaric {

struct DetachedProgram {
  /// The program's path: started without a shell, its argv the path alone,
  /// never searched for on PATH.
  std::string path;
  /// NAME=VALUE entries that join (or replace) the door's own environment.
  std::vector<std::string> environment;
  /// Written to the program's standard input, which is then closed.
  std::string input;
  /// When set, makes the input instead, in the supervisor once the door has
  /// gone on: for work (reading a file) the caller must not wait for.
  std::function<std::string()> make_input;
  /// After this the program's process group gets SIGTERM, and SIGKILL when
  /// it is still there kKillGrace later.
  std::chrono::milliseconds time_limit{std::chrono::seconds(60)};
  /// The activity log the outcome goes to ("" for none), opened afresh by the
  /// supervisor, and the node its lines name.
  std::string activity_log;
  int node = 0;
  /// How the activity log's lines begin, as "notification".
  std::string what = "program";
};

/// How long a program that got SIGTERM at its time limit has before SIGKILL.
inline constexpr std::chrono::milliseconds kKillGrace{std::chrono::seconds(5)};

/// Why a path cannot be started as a program ("" when it can): it must name
/// a plain file that this user may execute.
std::string CannotStart(const std::string& path);

/// What is wrong with the first line of a script that keeps the system from
/// starting it, "" when nothing is (or it is no script): a CR after the
/// interpreter (a script saved with CR LF line ends, which the system reads
/// as part of the interpreter's name or argument), or an interpreter that is
/// not there or cannot be started.
std::string ScriptHeadFault(const std::string& path);

/// Why exec refused the program: the system's words, and for a script the
/// fault of its first line when that is the cause ("No such file or
/// directory: its first line ... ends in a CR ...").
std::string StartFailureWords(const std::string& path, int exec_errno);

/// Starts the program detached. Returns "" once it runs (its end is the
/// supervisor's to report), or the reason it could not be started: missing,
/// not executable, refused by exec, no process to be had. A reason has been
/// written to standard error and the activity log already.
std::string StartDetached(const DetachedProgram& program);

/// A program run to its end: how it ended and what it wrote on standard error.
struct ProgramRun {
  std::string cannot_start;   ///< why it could not be started; "" when it ran
  int wait_status = 0;        ///< as waitpid gives it
  bool timed_out = false;     ///< ended at the time limit
  std::string standard_error; ///< its first bytes, up to the limit asked for
  bool error_cut = false;     ///< it wrote more than that
};

/// Runs the program as the supervisor of StartDetached does (its own process
/// group, its input fed, standard output on /dev/null, SIGTERM and then
/// SIGKILL at the time limit), but from this process and to its end: for the
/// sysop's test of a notification program, who waits for the verdict. Keeps
/// the first `keep_error` bytes of its standard error; reads and drops the rest.
ProgramRun RunAndWait(const DetachedProgram& program, std::size_t keep_error);

/// The activity log's words for a program's end: "exited with status 0",
/// "ended by signal 9", with ", standard error \"LINE\"" when it wrote one
/// and "ran past its time limit of 60 s, " in front when it was ended for it.
std::string ProgramEndWords(int wait_status, bool timed_out, std::chrono::milliseconds limit,
                            const std::string& first_error_line);

}  // namespace vendaric
