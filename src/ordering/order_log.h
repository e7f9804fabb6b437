// The order log: one order record per visit to the order form. The record is
// kept in memory while the caller answers and appended whole, in one write
// under an exclusive lock, when the form ends, so that the records of
// concurrent nodes never interleave and no node waits for another's caller.
// A record that cannot be appended in time, or that the log refuses, goes
// whole to the node's side file beside the log, so a saved order is never lost.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "doorkit/base/clock.h"
#include "doorkit/base/failure.h"
#include "doorkit/options/kit_options.h"
#include "ordering/record_layout.h"

namespace vendaric {

/// What one use of the log may do besides writing: how long it waits for
/// another node's lock and how it passes the time, what the caller is told,
/// and what becomes of a failure. The order form gives the log one for the
/// running call (failures through the trap) and one for a door that is ending
/// (a brief wait, nothing shown). The log itself never prints or draws.
class LogPolicy {
 public:
  virtual ~LogPolicy() = default;
  /// How long another node's lock is waited for before the record goes to
  /// the side file.
  virtual Millis LockDeadline() const = 0;
  /// The clock the wait is measured on.
  virtual Millis Now() = 0;
  /// Lets `pause` pass before the lock is tried again.
  virtual void Pause(Millis pause) = 0;
  /// The lock has been waited for long enough for a caller to notice; said
  /// once for each wait.
  virtual void WaitingLong() = 0;
  /// The record, ended as `end` says, is safe in `side_file`, not in the
  /// log; the failure that sent it there follows through Fail.
  virtual void SavedAside(const std::string& side_file, OrderEnding end) = 0;
  /// A failure of the log, its note naming the file and why. The running
  /// call's policy ends the door with the trap's report and never returns.
  virtual void Fail(const DoorFailure& failure) = 0;
};

/// How long a wait for the lock lasts before the caller is told of it.
inline constexpr Millis kLockNoticeAfter{1000};

/// The wait of a door whose call has ended, and of a node for its own side
/// file: two seconds at most on the system's clock, sleeping between tries.
/// It shows nothing and lets failures pass; a door that ends tells the sysop
/// of them by overriding Fail.
class BriefWait : public LogPolicy {
 public:
  static constexpr Millis kDeadline{2000};
  Millis LockDeadline() const override { return kDeadline; }
  Millis Now() override { return clock_.Now(); }
  void Pause(Millis pause) override;
  void WaitingLong() override {}
  void SavedAside(const std::string&, OrderEnding) override {}
  void Fail(const DoorFailure&) override {}

 private:
  SystemClock clock_;
};

/// The side files of the log at `log_path` for node `node`, in the log's
/// folder: k = 0 gives the log's name with ".node" and the node number
/// (LOG.nodeN), k from 1 that name with "." and k (LOG.nodeN.K). A record goes
/// to LOG.nodeN only when it is a plain 0600 file of the door's own user with
/// one link whose bytes read as order records (or missing, then created so);
/// otherwise to the first LOG.nodeN.K that is missing or qualifies the same way.
std::string OrderSideFileName(const std::string& log_path, int node, int k = 0);

/// The order log file while one visit uses it. From Begin to End it holds the
/// file open, unlocked, and the record's bytes in memory; the lock is taken
/// only for the one write that appends the record. A log moved aside
/// meanwhile (rotated) gets no record: it goes to the file then under the
/// log's name. Destroying it on any way out closes the file, which releases
/// the lock.
class OrderLog {
 public:
  OrderLog() = default;
  ~OrderLog();
  OrderLog(const OrderLog&) = delete;
  OrderLog& operator=(const OrderLog&) = delete;

  /// Opens the log at `path` (created 0600, never through a link; only a
  /// private plain file whose bytes read as order records is used) and keeps
  /// the header's lines. `node` names the side file; `about` says whose
  /// order it is and when it was begun, for the sysop's note when no file
  /// can take it (never what it holds). A log that cannot be used goes to
  /// policy.Fail, and no record is pending.
  void Begin(const std::string& path, int node, const OrderLines& header, const std::string& about,
             LogPolicy& policy);
  /// Adds the closing lines and appends the whole record: locked, on a line
  /// of its own, forced to disk; or, when the lock is not had within the
  /// policy's deadline or the log refuses the write, to the side file, after
  /// which the failure goes to policy.Fail. A record whose closing was added
  /// already (the door ended while it waited for the lock) keeps that one.
  /// Does nothing when no record is pending.
  void End(const OrderLines& closing, OrderEnding end, LogPolicy& policy);

  /// The notification program that hears of the record once it is stored
  /// (ordering/order_notify.h); none until this is called.
  void NotifyTo(const Notification& notify) { notify_ = notify; }

  /// True from Begin until the record has gone to a file (or failed on its way there).
  bool RecordPending() const { return fd_ >= 0 && !written_; }
  /// True once the record is on disk, in the log or in the side file.
  bool RecordStored() const { return !stored_in_.empty(); }
  /// True when the record went on its way and no file took it whole.
  bool RecordLost() const { return written_ && stored_in_.empty(); }

 private:
  std::optional<DoorFailure> LockCurrent(LogPolicy& policy);
  std::optional<DoorFailure> WriteRecord(int fd, const std::string& path, bool keep_lock = false);
  std::optional<DoorFailure> SaveAside(std::string& side_file, std::string& passed);
  void Stored(const std::string& file);
  void CloseQuietly();

  int fd_ = -1;
  std::string path_;      ///< the log's name, as it was opened
  int node_ = 0;          ///< the node, for the side file's name
  std::string about_;     ///< whose order and when, for a note that it was lost
  std::string record_;    ///< the record's bytes so far: the header, then its closing
  OrderEnding end_ = OrderEnding::CallEnded;  ///< how the record ended, once closed_
  bool closed_ = false;   ///< the closing has been added to record_
  bool written_ = false;  ///< the append has begun; it is never tried twice
  std::string stored_in_;  ///< the file the record is on disk in; empty until then
  Notification notify_;    ///< who hears of the record once it is stored
};

/// True when the mode lets the file's group or anyone else read it.
constexpr bool ReadableByOthers(mode_t mode) { return (mode & (S_IRGRP | S_IROTH)) != 0; }

}  // namespace vendaric
