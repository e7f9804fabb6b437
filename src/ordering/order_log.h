// The order log: one order record per visit to the order form. The record is
// kept in memory while the caller answers and appended whole, in one write
// under an exclusive lock, when the form ends, so that the records of
// concurrent nodes never interleave and no node waits for another's caller.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "ordering/order_record.h"
#include "session/door.h"

namespace vendaric {

/// Shown once to a caller whose node waits for another node's order to be saved.
inline constexpr std::string_view kOrderWaitLine =
    "Another caller is saving an order. Please wait a moment...";

/// The order log file while one visit uses it. From BeginOrderRecord to the end
/// of the record it holds the file open, unlocked, and the record's bytes in
/// memory; the lock is taken only for the one write that appends the record.
/// A log moved aside meanwhile (rotated) gets no record: it goes to the file
/// then under the log's name.
/// Destroying it on any way out closes the file, which releases the lock.
class OrderLog {
 public:
  OrderLog() = default;
  ~OrderLog();
  OrderLog(const OrderLog&) = delete;
  OrderLog& operator=(const OrderLog&) = delete;

  /// True from BeginOrderRecord until the record has gone to the file (or
  /// failed on its way there).
  bool RecordPending() const { return fd_ >= 0 && !written_; }

 private:
  friend void BeginOrderRecord(Door& door, OrderLog& log);
  friend void EndOrderSaved(Door& door, OrderLog& log, int n);
  friend void EndOrderAborted(Door& door, OrderLog& log);
  friend void EndOrderInterrupted(OrderLog& log);

  void Open(Door& door, const std::string& path);
  bool Lock(Door& door);
  bool LockQuietly();
  bool Moved() const;
  bool LockCurrent(Door& door);
  bool LockCurrentQuietly();
  void Append(Door& door, const OrderLines& closing);
  void CloseQuietly();

  int fd_ = -1;
  std::string path_;      ///< the log's name, as it was opened
  std::string record_;    ///< the record's bytes so far: the header, then its closing
  bool closed_ = false;   ///< the closing has been added to record_
  bool written_ = false;  ///< the append has begun; it is never tried twice
  Notification notify_;   ///< who hears of the record once it is stored
};

/// Takes the date and time, opens OrderLogFile (created 0600, never through a
/// link; only a plain file that others cannot read is used) and keeps the four
/// header lines in memory. A log that cannot be used is reported here.
void BeginOrderRecord(Door& door, OrderLog& log);
/// Adds Questions[q].Prompt and Answers[q] for q = 1..n and the rule line and
/// appends the whole record: locked, on a line of its own, forced to disk.
/// n is held to 1..20.
void EndOrderSaved(Door& door, OrderLog& log, int n);
/// Adds "Aborted by user..." and the rule line and appends the whole record.
void EndOrderAborted(Door& door, OrderLog& log);
/// For a door that ends while a record is pending: appends it with the
/// call-ended closing (or the closing already chosen, when the door ended
/// while waiting for the lock). The door is ending anyway, so nothing is
/// reported and the lock is waited for only briefly. Does nothing when no
/// record is pending.
void EndOrderInterrupted(OrderLog& log);

/// True when the mode lets the file's group or anyone else read it.
constexpr bool ReadableByOthers(mode_t mode) { return (mode & (S_IRGRP | S_IROTH)) != 0; }
/// For the sysop's checks: true when the file that `path` names (following a
/// link) exists and others can read it, with its mode in *mode when given.
/// The door refuses to write card numbers to such a log.
bool OrderLogReadableByOthers(const std::string& path, mode_t* mode = nullptr);

}  // namespace vendaric
