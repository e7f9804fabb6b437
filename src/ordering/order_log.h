// The order log: one order record per visit to the order form, appended under
// an exclusive lock so that the records of concurrent nodes never interleave.
#pragma once

#include <string>
#include <string_view>

#include "ordering/order_record.h"
#include "session/door.h"

namespace vendaric {

/// Shown once to a caller whose node waits for another node's order to be saved.
inline constexpr std::string_view kOrderWaitLine =
    "Another caller is saving an order. Please wait a moment...";

/// The order log file while one visit uses it. From BeginOrderRecord to the end
/// of the record it holds the file open with an exclusive lock; destroying it
/// on any way out closes the file, which releases the lock.
class OrderLog {
 public:
  OrderLog() = default;
  ~OrderLog();
  OrderLog(const OrderLog&) = delete;
  OrderLog& operator=(const OrderLog&) = delete;

  /// True while a record is open: the header is being or has been written
  /// under the lock and the record has not been ended.
  bool RecordOpen() const { return fd_ >= 0 && locked_; }

 private:
  friend void BeginOrderRecord(Door& door, OrderLog& log);
  friend void EndOrderSaved(Door& door, OrderLog& log, int n);
  friend void EndOrderAborted(Door& door, OrderLog& log);
  friend void EndOrderInterrupted(OrderLog& log);

  void Open(Door& door, const std::string& path);
  void Lock(Door& door);
  void WriteLines(Door& door, const OrderLines& lines);
  void Finish(Door& door);
  void CloseQuietly();

  int fd_ = -1;
  bool locked_ = false;
};

/// Takes the date and time, opens OrderLogFile for appending (created 0600),
/// waits for its lock and writes the four header lines.
void BeginOrderRecord(Door& door, OrderLog& log);
/// Writes Questions[q].Prompt and Answers[q] for q = 1..n and the rule line,
/// forces the record to disk and closes the log. n is held to 1..20.
void EndOrderSaved(Door& door, OrderLog& log, int n);
/// Writes "Aborted by user..." and the rule line, forces them to disk, closes.
void EndOrderAborted(Door& door, OrderLog& log);
/// For a call that ended while the record was open: writes the call-ended line
/// and the rule line, so the log stays well-formed, and closes. The door is
/// ending anyway, so a failure here is not reported; the record stays as far
/// as it got. Does nothing when no record is open.
void EndOrderInterrupted(OrderLog& log);

}  // namespace vendaric
