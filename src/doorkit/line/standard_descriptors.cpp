// Closed standard descriptors put on /dev/null.
#include "doorkit/line/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace vendaric {

void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // open() takes the lowest free number, which is this one; anything else
    // (the lower ones are open) is closed again.
    const int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

}  // namespace vendaric
