// Opening without blocking, checking the kind and the size, and a bounded read.
#include "doorkit/base/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "doorkit/base/dos_errors.h"
#include "doorkit/base/failure.h"

namespace vendaric {

namespace {

/// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string ReadSmallFile(const std::string& path, std::size_t limit, FileIdentity* identity) {
  if (path.empty()) throw DoorFailure{kErrFileNotFound};
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) throw SystemFailure(errno);
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0) throw SystemFailure(errno);
  // The errno kept with these tells the sysop the system's words for them.
  if (S_ISDIR(st.st_mode)) throw DoorFailure{kErrPathAccess, EISDIR};
  if (!S_ISREG(st.st_mode)) throw DoorFailure{kErrPathAccess};
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit) {
    throw DoorFailure{kErrPathAccess, EFBIG};
  }
  if (identity != nullptr) *identity = {st.st_dev, st.st_ino};
  // The file may grow while it is read: the read stops at the limit all the same.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[8192];
  for (;;) {
    ssize_t n = ::read(file.Get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SystemFailure(errno);
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > limit) throw DoorFailure{kErrPathAccess, EFBIG};
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace vendaric
