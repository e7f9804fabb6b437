// The one loop that writes a buffer until all of it is out.
#include "doorkit/base/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace vendaric {

int WriteAll(int fd, std::string_view bytes, std::size_t& done) {
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (wrote == 0) return ENOSPC;
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
}

int WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  return WriteAll(fd, bytes, done);
}

}  // namespace vendaric
