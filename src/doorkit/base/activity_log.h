// The sysop's activity log: one line for each thing worth knowing about a
// call (it started, an order was saved, a file was missing, the caller hung
// up, the door ended), with the date, the time and the node. The layers that
// know an event hand it to an ActivitySink; the file behind it is shared by
// every node of the board, so each line is appended whole under a lock.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "doorkit/base/clock.h"

namespace vendaric {

/// Where events go. The door's layers know only this.
class ActivitySink {
 public:
  virtual ~ActivitySink() = default;
  /// One event in the sysop's words, without date, time or node. Never a
  /// caller's answer: nothing a caller types goes into an event.
  virtual void Record(std::string_view event) = 0;
};

/// One line of the log: `YYYY-MM-DD HH:MM:SS node N event` and LF, in UTF-8
/// (PrintableUtf8: a caller's name in code page 437 shows its letters).
/// Control characters, C0 and C1, become '?', so an event is always exactly
/// one line and never a command to the sysop's terminal.
std::string ActivityLine(const LocalDateTime& when, int node, std::string_view event);

/// A text from outside (a caller's name, a file name) in double quotes, its
/// own quotes and control bytes made harmless.
std::string Quoted(std::string_view text);

/// The activity log file, open for appending from the start of the call to its end.
class ActivityLog : public ActivitySink {
 public:
  /// Opens the file for appending (OpenForAppend: no link followed, created
  /// with mode 0600, a plain file only). Returns nothing, with `error` set,
  /// when it cannot be used.
  static std::unique_ptr<ActivityLog> Open(const std::string& path, Clock& clock, std::string& error);
  ~ActivityLog() override;
  ActivityLog(const ActivityLog&) = delete;
  ActivityLog& operator=(const ActivityLog&) = delete;

  /// The node the lines name; 0 until the drop file or the command line says.
  void SetNode(int node) { node_ = node; }
  /// Appends the event's line in one write while holding the file's lock. A
  /// log that cannot be written never ends the call: the line is lost, and
  /// the first such loss is said on standard error.
  void Record(std::string_view event) override;

 private:
  ActivityLog(int fd, std::string path, Clock& clock) : fd_(fd), path_(std::move(path)), clock_(clock) {}
  int fd_;
  std::string path_;
  Clock& clock_;
  int node_ = 0;
  bool cut_ = false;   ///< the last line went out only in part
  bool told_ = false;  ///< a failure to write has been said on standard error
};

}  // namespace vendaric
