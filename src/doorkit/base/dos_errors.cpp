// errno to error number, for every file the door opens, reads or writes.
#include "doorkit/base/dos_errors.h"

#include <cerrno>

namespace vendaric {

int ErrorNumberFromErrno(int errno_value) {
  switch (errno_value) {
    case ENOENT:
      return kErrFileNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EBUSY:
    case ETXTBSY:
    case EROFS:
      return kErrPermission;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
      return kErrBadFileName;
    case EBADF:
      return kErrBadFileMode;
    case EISDIR:
    case ELOOP:
    case EMFILE:
    case ENFILE:
      return kErrPathAccess;
    case EIO:
      return kErrDeviceIo;
    default:
      return kErrPathAccess;
  }
}

}  // namespace vendaric
