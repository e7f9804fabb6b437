// Writing order records: opening and locking the log, checked line writes,
// forcing a finished record to disk, and the mapping of failures to the trap.
#include "ordering/order_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "doorkit/base/dos_errors.h"
#include "errors/locations.h"

namespace vendaric {

namespace {

// The value the trap leaves after withdrawing an announcement. The log's own
// steps set it so that a stale announcement of an earlier kit step (53 after a
// file display, 57 around line input) never passes over a failure of the log.
constexpr std::int16_t kNothingAnnounced = 1;
// The log holds card numbers: readable and writable by its owner only.
constexpr mode_t kNewLogMode = 0600;

bool FolderExists(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A missing file cannot be the fault when the log is created on demand, so a
// missing name means a missing folder: "Path not found." The one exception is
// a link that points into a missing folder while its own folder is there.
int OpenErrorNumber(int errno_value, const std::string& path) {
  if (errno_value == ENOENT && !FolderExists(path)) return kErrPathNotFound;
  return ErrorNumberFromErrno(errno_value);
}

// Writes bytes[done..] to fd, looping over short writes; returns 0 or errno.
int WriteRest(int fd, const std::string& bytes, std::size_t& done) {
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (wrote == 0) return ENOSPC;
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
}

// One step of the log under the trap. The log announces nothing, so the step
// first withdraws any announcement an earlier kit step left behind.
template <typename Action>
bool LogStep(Door& door, Action&& action) {
  return RunStep(door.kit.Failures(), [&] {
    door.vars.ExpectedError = kNothingAnnounced;
    action();
  });
}

// fsync of a device such as a terminal or /dev/full has nothing to force.
bool SyncFailed(int fd) { return fsync(fd) != 0 && errno != EINVAL && errno != EROFS; }

}  // namespace

OrderLog::~OrderLog() { CloseQuietly(); }

void OrderLog::CloseQuietly() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  locked_ = false;
}

void OrderLog::Open(Door& door, const std::string& path) {
  CloseQuietly();
  LogStep(door, [&] {
    if (path.empty()) throw DoorFailure{kErrBadFileName};
    // Always appended to, never started afresh.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kNewLogMode);
    if (fd < 0) throw DoorFailure{OpenErrorNumber(errno, path)};
    fd_ = fd;
  });
}

void OrderLog::Lock(Door& door) {
  if (fd_ < 0) return;
  DoorVars& v = door.vars;
  // A log locked by another node is announced as 70, so the trap waits and
  // retries instead of ending the door. Each wait for the log gets the trap's
  // full count of retries; the count of other steps is kept aside meanwhile.
  const std::int16_t earlier_retries = v.ErrorRetries;
  v.ErrorRetries = 0;
  bool told = false;
  const bool locked = RunStep(door.kit.Failures(), [&] {
    v.ExpectedError = kErrPermission;
    int result;
    do {
      result = flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return;
    if (errno == EWOULDBLOCK) {
      // The wait can be long, so the caller is told once why nothing happens.
      if (!told) {
        told = true;
        v.DoorCentre = 1;
        v.DoorColour = 6;
        v.DoorText = std::string(kOrderWaitLine);
        door.kit.ShowLine();
      }
      throw DoorFailure{kErrPermission};
    }
    throw DoorFailure{ErrorNumberFromErrno(errno)};
  });
  v.ExpectedError = kNothingAnnounced;
  v.ErrorRetries = earlier_retries;
  locked_ = locked;
}

void OrderLog::WriteLines(Door& door, const OrderLines& lines) {
  if (!RecordOpen()) return;
  const std::string bytes = OrderLogBytes(lines);
  std::size_t done = 0;
  LogStep(door, [&] {
    const int error = WriteRest(fd_, bytes, done);
    if (error != 0) throw DoorFailure{ErrorNumberFromErrno(error)};
  });
}

void OrderLog::Finish(Door& door) {
  if (fd_ < 0) return;
  LogStep(door, [&] {
    if (SyncFailed(fd_)) throw DoorFailure{ErrorNumberFromErrno(errno)};
  });
  // Closing releases the lock; the descriptor is gone whatever close says.
  const int fd = fd_;
  fd_ = -1;
  locked_ = false;
  const int result = close(fd);
  const int close_errno = errno;
  if (result != 0 && close_errno != EINTR) {
    LogStep(door, [&] { throw DoorFailure{ErrorNumberFromErrno(close_errno)}; });
  }
}

void BeginOrderRecord(Door& door, OrderLog& log) {
  LocationScope here(door, kLocOrderFirstQuestion);
  // The stamp is taken once, when the caller agrees to go on.
  const OrderLines header =
      OrderRecordHeader(door.kit.Time().LocalNow(), door.vars.CallerName, door.vars.CallerPhone);
  log.Open(door, door.kit.ResolveFileName(door.config.OrderLogFile));
  log.Lock(door);
  log.WriteLines(door, header);
}

void EndOrderSaved(Door& door, OrderLog& log, int n) {
  LocationScope here(door, kLocOrderSaved);
  const int asked = std::clamp(n, 1, door.config.Questions.Size());
  std::vector<OrderAnswer> answered;
  for (int q = 1; q <= asked; ++q) answered.push_back({door.config.Questions[q].Prompt, door.Answers[q]});
  log.WriteLines(door, SavedRecordEnd(answered));
  log.Finish(door);
}

void EndOrderAborted(Door& door, OrderLog& log) {
  LocationScope here(door, kLocOrderSaveQuestion);
  log.WriteLines(door, AbortedRecordEnd());
  log.Finish(door);
}

void EndOrderInterrupted(OrderLog& log) {
  if (!log.RecordOpen()) return;
  const std::string bytes = OrderLogBytes(CallEndedRecordEnd());
  std::size_t done = 0;
  if (WriteRest(log.fd_, bytes, done) == 0) fsync(log.fd_);
  log.CloseQuietly();
}

}  // namespace vendaric
