// Appending the activity log's lines: opened without waiting, plain files
// only, each line one write under an exclusive lock.
#include "doorkit/base/activity_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace vendaric {

namespace {

// The log holds callers' names: readable and writable by its owner only.
constexpr mode_t kNewLogMode = 0600;
// Another node holds the lock for one write; a lock held far longer than
// that (a sysop's tool gone astray) does not hold up the call: the line is
// then appended without it, still in one write.
constexpr int kLockTries = 200;
constexpr std::chrono::milliseconds kLockPause{10};

bool TakeLock(int fd) {
  for (int tries = 0; tries < kLockTries; ++tries) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    std::this_thread::sleep_for(kLockPause);
  }
  return false;
}

}  // namespace

std::string ActivityLine(const LocalDateTime& t, int node, std::string_view event) {
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d node %d ", t.year % 10000,
                t.month % 100, t.day % 100, t.hour % 100, t.minute % 100, t.second % 100, node);
  std::string line = stamp;
  for (char c : event) {
    const auto b = static_cast<unsigned char>(c);
    line.push_back(b < 0x20 || b == 0x7F ? '?' : c);
  }
  line.push_back('\n');
  return line;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    out.push_back(b < 0x20 || b == 0x7F || c == '"' ? '?' : c);
  }
  out.push_back('"');
  return out;
}

std::unique_ptr<ActivityLog> ActivityLog::Open(const std::string& path, Clock& clock, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                        kNewLogMode);
  if (fd < 0) {
    // A FIFO without a reader (or a device that is not there) refuses the
    // open without waiting.
    error = errno == ENXIO ? "not a plain file" : std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a plain file";
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<ActivityLog>(new ActivityLog(fd, clock));
}

ActivityLog::~ActivityLog() { ::close(fd_); }

void ActivityLog::Record(std::string_view event) {
  // After a line that was cut (a full disk), the next starts on a line of its own.
  const std::string line = (cut_ ? "\n" : "") + ActivityLine(clock_.LocalNow(), node_, event);
  const bool locked = TakeLock(fd_);
  // O_APPEND puts the whole line at the end in one write.
  for (;;) {
    const ssize_t n = ::write(fd_, line.data(), line.size());
    if (n < 0 && errno == EINTR) continue;
    cut_ = n > 0 && static_cast<std::size_t>(n) < line.size();
    break;
  }
  if (locked) flock(fd_, LOCK_UN);
}

}  // namespace vendaric
