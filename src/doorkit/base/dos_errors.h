// The one place where system error codes become the door's classic error numbers.
#pragma once

#include <string>
#include <utility>

#include "doorkit/base/failure.h"

namespace vendaric {

inline constexpr int kErrFileNotFound = 53;
inline constexpr int kErrBadFileMode = 54;
inline constexpr int kErrDeviceIo = 57;
inline constexpr int kErrDiskFull = 61;
inline constexpr int kErrPastEnd = 62;
inline constexpr int kErrBadRecord = 63;
inline constexpr int kErrBadFileName = 64;
inline constexpr int kErrPermission = 70;
inline constexpr int kErrPathAccess = 75;
inline constexpr int kErrPathNotFound = 76;

/// Maps an errno value from opening, reading or writing a file.
int ErrorNumberFromErrno(int errno_value);

/// The failure of a system call on a file: its error number, with the errno
/// kept so that the sysop can be told the system's own words.
DoorFailure SystemFailure(int errno_value);

/// Marks a failure as one about the file at `path`: its note names the path
/// and says what is wrong, in the system's words where the system gave any.
/// A note already there (a more precise one) stays.
void NoteFile(DoorFailure& failure, const std::string& path);

/// Runs an action on the file at `path`; a failure leaves it noted as one
/// about that file.
template <typename Action>
void OnFile(const std::string& path, Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (DoorFailure& failure) {
    NoteFile(failure, path);
    throw;
  }
}

}  // namespace vendaric
