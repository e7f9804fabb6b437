// errno to error number, for every file the door opens, reads or writes.
#include "doorkit/base/dos_errors.h"

#include <cerrno>
#include <cstring>

namespace vendaric {

// Turns the errno of a failed file call into the door's error numbers and words a one-line note
// for the sysop. SystemFailure keeps the errno beside the mapped number because the mapping loses
// detail: ENOSPC and EDQUOT both become 61. NoteFile takes its wording from that errno, and from
// OwnWords when it is 0.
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
    // Where both names share one value, as on Linux, a second label would be a duplicate case and
    // fail to compile.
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

DoorFailure SystemFailure(int errno_value) {
  return DoorFailure{ErrorNumberFromErrno(errno_value), errno_value};
}

namespace {

// What is wrong with a file when no system call failed: the door's own checks.
const char* OwnWords(int error_number) {
  switch (error_number) {
    case kErrFileNotFound:
      return "not found";
    case kErrPastEnd:
      return "ends too early";
    case kErrBadRecord:
      return "not in the layout its name stands for";
    case kErrBadFileName:
      return "not a name the door knows";
    case kErrPathAccess:
      return "not a plain file";
    case kErrDeviceIo:
      return "input/output error";
    default:
      return "cannot be used";
  }
}

}  // namespace

void NoteFile(DoorFailure& failure, const std::string& path) {
  // The first note wins, so with nested OnFile calls the innermost path stays while the failure
  // passes outward.
  if (!failure.file_note.empty()) return;
  const char* words = failure.system_error != 0 ? std::strerror(failure.system_error)
                                                : OwnWords(failure.error_number);
  failure.file_note = path + ": " + words;
}

}  // namespace vendaric
