// The one place where system error codes become the door's classic error numbers.
#pragma once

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

}  // namespace vendaric
