// Writing order records: opening and checking the log when a record is begun,
// the one locked append when it ends, forcing it to disk, and the mapping of
// failures to the trap.
#include "ordering/order_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "doorkit/base/append_file.h"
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
// Never blocks on a FIFO or a device; read access lets the append see the last byte.
constexpr int kOpenFlags = O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// A door whose call has ended waits this long, at most, for another node's lock.
constexpr int kQuietLockTries = 100;
constexpr auto kQuietLockPause = std::chrono::milliseconds(20);

// One step of the log under the trap. The log announces nothing, so the step
// first withdraws any announcement an earlier kit step left behind.
// A failure is one about the log's file, which the report's extra line names.
template <typename Action>
bool LogStep(Door& door, const std::string& path, Action&& action) {
  return RunStep(door.kit.Failures(), [&] {
    door.vars.ExpectedError = kNothingAnnounced;
    OnFile(path, action);
  });
}

bool FolderExists(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// An existing log as it is (a link to it followed); a write-only log is
// opened for writing alone. -1 with errno when that fails.
int OpenExisting(const std::string& path) {
  const int fd = open(path.c_str(), kOpenFlags);
  if (fd >= 0 || errno != EACCES) return fd;
  return open(path.c_str(), (kOpenFlags & ~O_RDWR) | O_WRONLY);
}

// Opens the log, creating it when there is none. A file is only ever created
// as a new name in its folder: O_EXCL refuses any link there, a dangling one
// included. Returns the descriptor, or throws the failure's error number.
int OpenLogFile(const std::string& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = OpenExisting(path);
    if (fd >= 0) return fd;
    if (errno != ENOENT) throw SystemFailure(errno);
    fd = open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, kNewLogMode);
    if (fd >= 0) return fd;
    // A missing file cannot be the fault when the log is created on demand,
    // so a missing name means a missing folder: "Path not found."
    if (errno == ENOENT && !FolderExists(path)) throw DoorFailure{kErrPathNotFound, ENOENT};
    if (errno != EEXIST) throw SystemFailure(errno);
    // A link whose target is missing: nothing is created through it.
    if (IsLink(path)) throw DoorFailure{kErrFileNotFound};
    // Otherwise another node created the log just now: open it as it is.
  }
  throw DoorFailure{kErrPathAccess};
}

void ReportReadableLog(const std::string& path, mode_t mode) {
  std::fprintf(stderr,
               "vendaric: the order log %s can be read by others (mode %04o); it holds card "
               "numbers, so no order is written to it until only its owner can read it "
               "(chmod 600).\n",
               path.c_str(), static_cast<unsigned>(mode & 07777));
  std::fflush(stderr);
}

// Only a plain file serves as the log, and only one that others cannot read.
void CheckLogFile(int fd, const std::string& path) {
  struct stat info {};
  if (fstat(fd, &info) != 0) throw SystemFailure(errno);
  if (!S_ISREG(info.st_mode)) throw DoorFailure{kErrPathAccess};
  if (ReadableByOthers(info.st_mode)) {
    ReportReadableLog(path, info.st_mode);
    DoorFailure failure{kErrPermission};
    failure.file_note = path + ": can be read by others (chmod 600)";
    throw failure;
  }
}

// The log opened and checked; the descriptor, or the failure's error number thrown.
int OpenCheckedLog(const std::string& path) {
  if (path.empty()) throw DoorFailure{kErrBadFileName};
  const int fd = OpenLogFile(path);
  try {
    CheckLogFile(fd, path);
  } catch (const DoorFailure&) {
    close(fd);
    throw;
  }
  return fd;
}

// One try for the lock: 0, EWOULDBLOCK while another holds it, or errno.
int TryLock(int fd) {
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

}  // namespace

bool OrderLogReadableByOthers(const std::string& path, mode_t* mode) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  if (mode != nullptr) *mode = info.st_mode & 07777;
  return ReadableByOthers(info.st_mode);
}

OrderLog::~OrderLog() { CloseQuietly(); }

void OrderLog::CloseQuietly() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void OrderLog::Open(Door& door, const std::string& path) {
  CloseQuietly();
  record_.clear();
  closed_ = false;
  written_ = false;
  path_ = path;
  LogStep(door, path, [&] { fd_ = OpenCheckedLog(path); });
}

// True when the log's name no longer leads to the open file: the sysop moved
// the log aside while the caller answered.
bool OrderLog::Moved() const {
  struct stat open_file {}, named {};
  if (fstat(fd_, &open_file) != 0) return false;
  if (stat(path_.c_str(), &named) != 0) return true;
  return open_file.st_dev != named.st_dev || open_file.st_ino != named.st_ino;
}

// Locks the log; one moved aside is left for the file now under its name,
// opened and checked as at the start of the record.
bool OrderLog::LockCurrent(Door& door) {
  if (!Lock(door)) return false;
  if (!Moved()) return true;
  CloseQuietly();
  LogStep(door, path_, [&] { fd_ = OpenCheckedLog(path_); });
  return fd_ >= 0 && Lock(door);
}

bool OrderLog::LockCurrentQuietly() {
  if (!LockQuietly()) return false;
  if (!Moved()) return true;
  try {
    const int fd = OpenCheckedLog(path_);
    CloseQuietly();
    fd_ = fd;
  } catch (const DoorFailure&) {
    return true;  // the door is ending: the moved file still takes the record
  }
  return LockQuietly();
}

bool OrderLog::Lock(Door& door) {
  DoorVars& v = door.vars;
  // A log locked by another node is announced as 70, so the trap waits and
  // retries instead of ending the door. Each wait for the log gets the trap's
  // full count of retries; the count of other steps is kept aside meanwhile.
  const std::int16_t earlier_retries = v.ErrorRetries;
  v.ErrorRetries = 0;
  bool told = false;
  const auto attempt = [&] {
    v.ExpectedError = kErrPermission;
    const int error = TryLock(fd_);
    if (error == 0) return;
    if (error == EWOULDBLOCK) {
      // The wait can be long, so the caller is told once why nothing happens.
      if (!told) {
        told = true;
        door.kit.Activity().Record("waiting for the order log: another node holds its lock");
        v.DoorCentre = 1;
        v.DoorColour = 6;
        v.DoorText = std::string(kOrderWaitLine);
        door.kit.ShowLine();
      }
      DoorFailure failure{kErrPermission};
      failure.file_note = path_ + ": locked by another node all the while";
      throw failure;
    }
    throw SystemFailure(error);
  };
  const bool locked = RunStep(door.kit.Failures(), [&] { OnFile(path_, attempt); });
  v.ExpectedError = kNothingAnnounced;
  v.ErrorRetries = earlier_retries;
  return locked;
}

bool OrderLog::LockQuietly() {
  for (int tries = 1;; ++tries) {
    const int error = TryLock(fd_);
    if (error != EWOULDBLOCK || tries == kQuietLockTries) return error == 0;
    std::this_thread::sleep_for(kQuietLockPause);
  }
}

void OrderLog::Append(Door& door, const OrderLines& closing) {
  if (!RecordPending()) return;
  record_ += OrderLogBytes(closing);
  closed_ = true;
  if (!LockCurrent(door)) return CloseQuietly();
  written_ = true;
  // A record starts on a line of its own: after a line end, the LF a cut CR
  // LF lacks, or CR LF.
  const std::string bytes = LineStartAfter(fd_, "\r\n") + record_;
  std::size_t done = 0;
  LogStep(door, path_, [&] {
    const int error = AppendAll(fd_, bytes, done);
    if (error != 0) throw SystemFailure(error);
  });
  LogStep(door, path_, [&] {
    // fsync of a device has nothing to force; only plain files get here.
    if (fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) throw SystemFailure(errno);
  });
  // Closing releases the lock; the descriptor is gone whatever close says.
  const int fd = fd_;
  fd_ = -1;
  const int result = close(fd);
  const int close_errno = errno;
  if (result != 0 && close_errno != EINTR) {
    LogStep(door, path_, [&] { throw SystemFailure(close_errno); });
  }
}

void BeginOrderRecord(Door& door, OrderLog& log) {
  LocationScope here(door, kLocOrderFirstQuestion);
  // The stamp is taken once, when the caller agrees to go on.
  const OrderLines header =
      OrderRecordHeader(door.kit.Time().LocalNow(), door.vars.CallerName, door.vars.CallerPhone);
  log.Open(door, door.kit.ResolveFileName(door.config.OrderLogFile));
  if (log.RecordPending()) log.record_ = OrderLogBytes(header);
}

void EndOrderSaved(Door& door, OrderLog& log, int n) {
  LocationScope here(door, kLocOrderSaved);
  const int asked = std::clamp(n, 1, door.config.Questions.Size());
  std::vector<OrderAnswer> answered;
  for (int q = 1; q <= asked; ++q) answered.push_back({door.config.Questions[q].Prompt, door.Answers[q]});
  log.Append(door, SavedRecordEnd(answered));
}

void EndOrderAborted(Door& door, OrderLog& log) {
  LocationScope here(door, kLocOrderSaveQuestion);
  log.Append(door, AbortedRecordEnd());
}

void EndOrderInterrupted(OrderLog& log) {
  if (!log.RecordPending()) return log.CloseQuietly();
  if (!log.closed_) log.record_ += OrderLogBytes(CallEndedRecordEnd());
  log.written_ = true;
  if (log.LockCurrentQuietly()) {
    const std::string bytes = LineStartAfter(log.fd_, "\r\n") + log.record_;
    std::size_t done = 0;
    if (AppendAll(log.fd_, bytes, done) == 0) fsync(log.fd_);
  }
  log.CloseQuietly();
}

}  // namespace vendaric
