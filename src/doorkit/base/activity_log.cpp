// Appending the activity log's lines: opened as every shared log is
// (append_file.h), each line one write under an exclusive lock.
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

#include "doorkit/base/append_file.h"
#include "doorkit/base/cp437.h"
#include "doorkit/base/write_all.h"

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
  std::string line = stamp + PrintableUtf8(event);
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
  const AppendFile opened = OpenForAppend(path, kNewLogMode);
  if (opened.fd < 0) {
    error = AppendRefusalText(opened);
    return nullptr;
  }
  return std::unique_ptr<ActivityLog>(new ActivityLog(opened.fd, path, clock));
}

ActivityLog::~ActivityLog() { ::close(fd_); }

void ActivityLog::Record(std::string_view event) {
  const bool locked = TakeLock(fd_);
  // A line another node (or this one) left cut by a full disk is closed
  // first; a log opened for writing alone relies on this node's own count.
  std::string start = LineStartAfter(fd_, "\n");
  if (start.empty() && cut_) start = "\n";
  const std::string line = start + ActivityLine(clock_.LocalNow(), node_, event);
  // O_APPEND puts the whole line at the end; the lock keeps the rest of a
  // short write next to its start.
  std::size_t done = 0;
  const int error = WriteAll(fd_, line, done);
  if (locked) flock(fd_, LOCK_UN);
  cut_ = error != 0 && done > 0;
  if (error != 0 && !told_) {
    // Said once: a log that cannot be written never ends the call.
    told_ = true;
    std::fprintf(stderr, "vendaric: activity log %s: %s; this line and any later one may be lost\n",
                 path_.c_str(), std::strerror(error));
    std::fflush(stderr);
  }
}

}  // namespace vendaric
