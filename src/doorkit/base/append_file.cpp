// Opening a shared log for appending: O_NOFOLLOW on every open, O_EXCL on the
// one that creates, fstat before the first byte.
#include "doorkit/base/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vendaric {

namespace {

constexpr int kFlags = O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The file as it is; a file the user may write but not read is opened for
// writing alone.
int OpenExisting(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | kFlags);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::open(path.c_str(), O_WRONLY | kFlags);
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

AppendFile Refused(AppendRefusal why, int error = 0) { return {-1, why, error}; }

AppendFile Checked(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return Refused(AppendRefusal::System, e);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Refused(AppendRefusal::NotPlainFile);
  }
  return {fd, AppendRefusal::None, 0};
}

}  // namespace

AppendFile OpenForAppend(const std::string& path, unsigned mode) {
  if (path.empty()) return Refused(AppendRefusal::System, ENOENT);
  // Another node may create the file between the two opens: then it is opened as it is.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = OpenExisting(path);
    if (fd >= 0) return Checked(fd);
    // O_NOFOLLOW says ELOOP for a link at the name (and for a link loop).
    if (errno == ELOOP && IsLink(path)) return Refused(AppendRefusal::Link);
    // A FIFO without a reader refuses a write-only open that does not wait.
    if (errno == ENXIO) return Refused(AppendRefusal::NotPlainFile);
    if (errno != ENOENT) return Refused(AppendRefusal::System, errno);
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, static_cast<mode_t>(mode));
    if (fd >= 0) return Checked(fd);
    // EEXIST for a dangling link too: nothing is created through it.
    if (errno == EEXIST && IsLink(path)) return Refused(AppendRefusal::Link);
    if (errno != EEXIST) return Refused(AppendRefusal::System, errno);
  }
  return Refused(AppendRefusal::System, EAGAIN);
}

std::string AppendRefusalText(const AppendFile& opened) {
  switch (opened.refusal) {
    case AppendRefusal::None: return "";
    case AppendRefusal::Link: return "a link, which the door never follows";
    case AppendRefusal::NotPlainFile: return "not a plain file";
    case AppendRefusal::System: return std::strerror(opened.error);
  }
  return "";
}

std::string LineStartAfter(int fd, const std::string& line_end) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size == 0) return "";
  char last = '\n';
  if (::pread(fd, &last, 1, st.st_size - 1) != 1) return "";
  if (last == '\n') return "";
  // A CR whose LF a cut took: only the LF is missing.
  if (last == '\r' && line_end.size() > 1 && line_end[0] == '\r') return line_end.substr(1);
  return line_end;
}

}  // namespace vendaric
