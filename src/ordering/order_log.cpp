// Writing order records: opening and checking the log when a record is begun,
// the wait for the lock and the one locked append when it ends, forcing it to
// disk, and the side file that takes a record the log could not.
#include "ordering/order_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include "doorkit/base/append_file.h"
#include "doorkit/base/dos_errors.h"
#include "doorkit/base/write_all.h"
#include "ordering/order_log_file.h"
#include "ordering/order_notify.h"

namespace vendaric {

namespace {

// The log holds card numbers: readable and writable by its owner only.
constexpr mode_t kNewLogMode = 0600;
// Never blocks on a FIFO or a device; read access lets the append see the
// last byte and the open see the first ones.
constexpr int kOpenFlags = O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// A waiting node tries the lock again after a pause drawn from this range, so
// nodes that end together spread out instead of trying on the same beat, and
// each gets the lock about as soon as the appends before it are done.
constexpr long kShortestPause = 1;
constexpr long kLongestPause = 4;
// The names a record may go to beside the log: LOG.nodeN, then LOG.nodeN.1
// to LOG.nodeN.999.
constexpr int kSideFileNames = 1000;

// An existing file as it is; a write-only one is opened for writing alone.
// The log follows a sysop's link. -1 with errno when that fails.
int OpenExisting(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags);
  if (fd >= 0 || errno != EACCES) return fd;
  return open(path.c_str(), (flags & ~O_RDWR) | O_WRONLY);
}

// Opens the file, creating it when there is none. A file is only ever created
// as a new name in its folder: O_EXCL refuses any link there, a dangling one
// included. Returns the descriptor, or throws the refusal of the log's
// verdict on what the open met.
int OpenOrCreateLog(const std::string& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = OpenExisting(path, kOpenFlags);
    if (fd >= 0) return fd;
    OrderLogFacts facts;
    facts.open_error = errno;
    if (facts.open_error == ENOENT) {
      fd = open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, kNewLogMode);
      if (fd >= 0) return fd;
      const int created = errno;
      // Another node created the file just now: open it as it is.
      if (created == EEXIST && !NameIsLink(path)) continue;
      facts.name_is_link = created == EEXIST;
      facts.folder_exists = created != ENOENT || FolderExists(path);
      if (created != EEXIST) facts.create_error = created;
    }
    throw OrderLogRefusal(JudgeOrderLog(facts), path);
  }
  throw DoorFailure{kErrPathAccess};
}

// Only a plain file that others cannot read, and whose bytes read as order
// records, takes a record: the verdict on the descriptor just opened, so
// nothing can change the file between the look and the open.
void CheckRecordFile(int fd, const std::string& path) {
  const OrderLogVerdict verdict = JudgeOrderLog(OrderLogFactsOf(fd));
  if (verdict.error_number != 0) throw OrderLogRefusal(verdict, path);
}

// The file opened and checked; the descriptor, or the failure thrown with
// its note naming the file.
int OpenCheckedFile(const std::string& path) {
  int fd = -1;
  OnFile(path, [&] {
    if (path.empty()) throw DoorFailure{kErrBadFileName};
    fd = OpenOrCreateLog(path);
    try {
      CheckRecordFile(fd, path);
    } catch (const DoorFailure&) {
      close(fd);
      throw;
    }
  });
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

// The pauses between two tries for a lock: a few milliseconds each,
// different for every node, so nodes that met at the lock do not meet again
// at each try. One is made for each wait, seeded afresh then, so a forked
// process never repeats its parent's pauses.
class LockPauses {
 public:
  LockPauses() : pauses_(std::random_device{}() ^ static_cast<unsigned>(getpid())) {}
  Millis Next() { return Millis(std::uniform_int_distribution<long>(kShortestPause, kLongestPause)(pauses_)); }

 private:
  std::minstd_rand pauses_;
};

// Waits for the file's lock as the policy says. Nothing once it is had; the
// failure when the deadline passes first or the lock cannot be taken at all.
std::optional<DoorFailure> WaitForLock(int fd, const std::string& path, LogPolicy& policy) {
  const Millis start = policy.Now();
  bool told = false;
  std::optional<LockPauses> pauses;  // made at the first pause: a free lock needs none
  for (;;) {
    const int error = TryLock(fd);
    if (error == 0) return std::nullopt;
    if (error != EWOULDBLOCK) {
      DoorFailure failure = SystemFailure(error);
      NoteFile(failure, path);
      return failure;
    }
    const Millis waited = policy.Now() - start;
    if (waited >= policy.LockDeadline()) {
      DoorFailure failure{kErrPermission};
      failure.file_note = path + ": locked by another node or program for " +
                          std::to_string(waited.count() / 1000) + " s";
      return failure;
    }
    if (!told && waited >= kLockNoticeAfter) {
      told = true;
      policy.WaitingLong();
    }
    if (!pauses) pauses.emplace();
    policy.Pause(pauses->Next());
  }
}

// Why the file open on `fd` may not take a record as a side file, or nothing:
// only a plain private file (mode 0600) of the door's own user, with no other
// name (one link), whose bytes read as order records. A door run as root thus
// never appends to another user's file, nor through a hard link to one.
std::optional<std::string> SideFileRefusal(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return std::string(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return std::string("not a plain file");
  if ((info.st_mode & 07777) != kNewLogMode) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return std::string("its mode is ") + mode + ", not 0600";
  }
  if (info.st_uid != geteuid()) return "owned by user " + std::to_string(info.st_uid) + ", not the door's";
  if (info.st_nlink != 1) return "it has " + std::to_string(info.st_nlink) + " names (a hard link)";
  if (const std::optional<std::string> first = OrderLogFactsOf(fd).first_bytes) {
    if (auto why = NotOrderRecords(*first)) return "not an order log (" + *why + ")";
  }
  return std::nullopt;
}

// What opening one side-file name gave: a descriptor, or why the name was
// passed over (something else stands there: the next name is tried) or why
// no side file can be made at all (the folder refuses a new file).
struct SideOpen {
  int fd = -1;
  int error = 0;  ///< the errno behind a refusal of the folder
  bool created = false;  ///< the door made the file just now, empty
  bool folder_refused = false;
  std::string why;
};

// Opens the side file `path`, creating it (0600, exclusively, never through a
// link) when nothing stands there. Nothing but a plain file is ever opened,
// so a FIFO or a device under the name is never waited on or touched.
SideOpen OpenSideFile(const std::string& path) {
  constexpr int kSideFlags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  SideOpen opened;
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct stat seen {};
    if (lstat(path.c_str(), &seen) == 0) {
      if (S_ISLNK(seen.st_mode)) {
        opened.why = "a link, which the door never follows to a side file";
      } else if (S_ISDIR(seen.st_mode)) {
        opened.why = "a folder";
      } else if (!S_ISREG(seen.st_mode)) {
        opened.why = "not a plain file";
      } else if ((opened.fd = open(path.c_str(), kSideFlags)) < 0) {
        if (errno == ENOENT) continue;  // removed since the look: look again
        opened.why = std::strerror(errno);
      } else if (auto refusal = SideFileRefusal(opened.fd)) {
        close(opened.fd);
        opened.fd = -1;
        opened.why = *refusal;
      }
      return opened;
    }
    if (errno != ENOENT) {
      opened.error = errno;
      opened.why = std::strerror(errno);
      opened.folder_refused = true;
      return opened;
    }
    opened.fd = open(path.c_str(), kSideFlags | O_CREAT | O_EXCL, kNewLogMode);
    if (opened.fd >= 0) {
      // Exactly 0600 whatever the umask, so the next record finds it usable.
      fchmod(opened.fd, kNewLogMode);
      opened.created = true;
      return opened;
    }
    if (errno == EEXIST) continue;  // another door of the node made it just now
    opened.error = errno;
    opened.why = std::strerror(errno);
    opened.folder_refused = true;
    return opened;
  }
  opened.why = "it keeps changing";
  return opened;
}

// True while the descriptor is still the file under the name: a door of the
// same node may have removed a file it made and could not fill.
bool StillNamed(int fd, const std::string& path) {
  struct stat open_file {}, named {};
  return fstat(fd, &open_file) == 0 && open_file.st_nlink > 0 && lstat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace

void BriefWait::Pause(Millis pause) { std::this_thread::sleep_for(pause); }

std::string OrderSideFileName(const std::string& log_path, int node, int k) {
  const std::string name = log_path + ".node" + std::to_string(node < 0 ? 0 : node);
  return k <= 0 ? name : name + "." + std::to_string(k);
}

OrderLog::~OrderLog() { CloseQuietly(); }

void OrderLog::CloseQuietly() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void OrderLog::Begin(const std::string& path, int node, const OrderLines& header, const std::string& about,
                     LogPolicy& policy) {
  CloseQuietly();
  about_ = about;
  record_.clear();
  closed_ = false;
  written_ = false;
  stored_in_.clear();
  path_ = path;
  node_ = node;
  try {
    fd_ = OpenCheckedFile(path);
  } catch (const DoorFailure& failure) {
    return policy.Fail(failure);
  }
  record_ = OrderLogBytes(header);
}

// Locks the log; one moved aside (rotated) is left for the file now under
// its name, opened and checked as at the start of the record.
std::optional<DoorFailure> OrderLog::LockCurrent(LogPolicy& policy) {
  if (auto failure = WaitForLock(fd_, path_, policy)) return failure;
  struct stat open_file {}, named {};
  if (fstat(fd_, &open_file) != 0) return std::nullopt;
  if (stat(path_.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
      open_file.st_ino == named.st_ino) {
    return std::nullopt;
  }
  CloseQuietly();
  try {
    fd_ = OpenCheckedFile(path_);
  } catch (const DoorFailure& failure) {
    return failure;
  }
  return WaitForLock(fd_, path_, policy);
}

// The whole record on a line of its own, in one write under the lock, then
// forced to disk. Unless `keep_lock` (a side file, whose failed write is
// undone under the lock), the lock is let go as soon as the bytes are in the file, so
// the next node writes while this one waits for the disk (concurrent forces
// are served together); the record is on disk before the caller goes on.
std::optional<DoorFailure> OrderLog::WriteRecord(int fd, const std::string& path, bool keep_lock) {
  // A record starts on a line of its own: after a line end, the LF a cut CR
  // LF lacks, or CR LF.
  const std::string bytes = LineStartAfter(fd, "\r\n") + record_;
  int error = WriteAll(fd, bytes);
  if (!keep_lock) flock(fd, LOCK_UN);
  // fsync of a device has nothing to force; only plain files get here.
  if (error == 0 && fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
  if (error == 0) return std::nullopt;
  DoorFailure failure = SystemFailure(error);
  NoteFile(failure, path);
  return failure;
}

// The node's side file takes the whole record: LOG.nodeN when it may, else
// the first LOG.nodeN.K that is missing or may. Only this node writes there,
// so each lock is waited for only briefly, whatever the call's policy. A file
// that cannot take the whole record is left as it was, under its lock (one
// the door made is removed again), so no empty or partial side file stays
// behind. `passed` collects the notes of the names passed over.
std::optional<DoorFailure> OrderLog::SaveAside(std::string& side_file, std::string& passed) {
  const auto pass = [&](const DoorFailure& why) { passed += (passed.empty() ? "" : "; ") + why.file_note; };
  int reopened = 0;
  for (int k = 0; k < kSideFileNames; ++k) {
    side_file = OrderSideFileName(path_, node_, k);
    const SideOpen opened = OpenSideFile(side_file);
    if (opened.fd < 0) {
      DoorFailure refused = opened.folder_refused ? SystemFailure(opened.error) : DoorFailure{kErrPathAccess};
      refused.file_note = side_file + ": " + opened.why;
      if (opened.folder_refused) return refused;
      pass(refused);
      continue;
    }
    BriefWait brief;
    if (auto locked = WaitForLock(opened.fd, side_file, brief)) {
      close(opened.fd);
      pass(*locked);
      continue;
    }
    if (!StillNamed(opened.fd, side_file)) {
      // A door of the same node removed the file it made and could not fill:
      // the same name again, a few times at most.
      close(opened.fd);
      if (++reopened <= 3) --k;
      continue;
    }
    struct stat before {};
    const bool sized = fstat(opened.fd, &before) == 0;
    std::optional<DoorFailure> trouble = WriteRecord(opened.fd, side_file, true);
    if (trouble) {
      // Undone while the lock is still held: the door's new file goes
      // altogether, an older one goes back to its size.
      if (opened.created) {
        unlink(side_file.c_str());
      } else if (sized && ftruncate(opened.fd, before.st_size) == 0) {
        fsync(opened.fd);
      }
    }
    close(opened.fd);
    if (!trouble) return std::nullopt;
    // A file made just now that cannot take the record means the disk
    // cannot: no further name would do better.
    if (opened.created) return trouble;
    pass(*trouble);
  }
  return DoorFailure{kErrPathAccess, 0,
                     OrderSideFileName(path_, node_, 1) + " to ." + std::to_string(kSideFileNames - 1) +
                         ": no name is free or usable"};
}

// The record is on disk: record_ holds its bytes, `file` is the log or the
// side file that took them, end_ says how it ended. Whatever must follow a
// stored record starts here, and only here.
void OrderLog::Stored(const std::string& file) {
  stored_in_ = file;
  NotifyRecordStored(notify_, record_, file, file != path_);
}

void OrderLog::End(const OrderLines& closing, OrderEnding end, LogPolicy& policy) {
  if (!RecordPending()) return CloseQuietly();
  if (!closed_) {
    record_ += OrderLogBytes(closing);
    end_ = end;
    closed_ = true;
  }
  // A door that ends during the wait leaves the record pending, closed, for
  // the ending door's policy to append.
  std::optional<DoorFailure> failure = LockCurrent(policy);
  written_ = true;
  if (!failure) failure = WriteRecord(fd_, path_);
  std::string file = path_;
  std::string passed;
  std::optional<DoorFailure> aside;
  if (failure) {
    CloseQuietly();
    aside = SaveAside(file, passed);
  }
  if (!aside) Stored(file);
  if (failure) {
    const std::string passed_note = passed.empty() ? "" : " (passed over: " + passed + ")";
    if (aside) {
      // Nothing holds the whole record. The sysop learns whose order it was
      // and when, never what it held; a full disk is what the caller is told.
      failure->file_note += "; the order could not be stored: " + about_ +
                            "; no side file could take it: " + aside->file_note + passed_note;
      if (aside->error_number == kErrDiskFull) failure->error_number = kErrDiskFull;
    } else {
      failure->file_note += "; the order was saved to " + file + passed_note;
      policy.SavedAside(file, end_);
    }
    return policy.Fail(*failure);
  }
  // The record is on disk already; the descriptor is gone whatever close
  // says, but a failure to close is still the sysop's to know.
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && errno != EINTR) {
    DoorFailure closing_failure = SystemFailure(errno);
    NoteFile(closing_failure, path_);
    policy.Fail(closing_failure);
  }
}

}  // namespace vendaric
