// The one way the door opens a log it appends to and that other nodes share:
// a plain file only, never reached through a link, never created through a
// dangling one, created private, and opened without waiting on whatever
// stands under the name.
#pragma once

#include <string>

namespace vendaric {

/// Why a log could not be opened for appending.
enum class AppendRefusal {
  None,
  Link,          ///< the name is a link (to a file or to nothing): never followed
  NotPlainFile,  ///< a FIFO, a device, a socket under the name
  System,        ///< the system refused: `error` holds its errno
};

struct AppendFile {
  int fd = -1;  ///< the descriptor (the caller closes it), or -1
  AppendRefusal refusal = AppendRefusal::None;
  int error = 0;  ///< the errno behind a System refusal
};

/// Opens `path` for appending with O_NOFOLLOW, O_NONBLOCK, O_NOCTTY and
/// O_CLOEXEC, for reading as well where the file allows it (so that a writer
/// can see the last byte); a file that is not there is created with O_EXCL
/// and `mode`, so nothing is ever created through a link. Anything but a
/// plain file is closed again and refused.
AppendFile OpenForAppend(const std::string& path, unsigned mode = 0600);

/// The refusal in the system's words: "a link: ...", "not a plain file",
/// or strerror's text.
std::string AppendRefusalText(const AppendFile& opened);

/// The bytes that put the next write at the start of a line: "" after an LF,
/// in an empty file, or where the last byte cannot be read; the LF after a
/// CR when `line_end` is CR LF; else `line_end`.
std::string LineStartAfter(int fd, const std::string& line_end);

}  // namespace vendaric
