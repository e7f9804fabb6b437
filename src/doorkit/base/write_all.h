// The one loop that writes a buffer until all of it is out, for files, pipes
// and the local screen. The caller's line has its own writer (doorkit/line/),
// with a deadline and hang-up handling that this has not.
#pragma once

#include <cstddef>
#include <string_view>

namespace vendaric {

/// Writes `bytes` to `fd` from `done` on, looping over short writes and
/// retrying a write that a signal interrupted (EINTR). Returns 0 once all is
/// written, or the errno that stopped it: ENOSPC for a write that takes
/// nothing, and EAGAIN as it comes when a non-blocking descriptor is full;
/// nothing here waits, the caller decides what a full descriptor means.
/// `done` says how far it got. It calls nothing but write(2), so a child may
/// use it between fork and exec.
int WriteAll(int fd, std::string_view bytes, std::size_t& done);

/// The same from the first byte, for a caller that needs only the verdict.
int WriteAll(int fd, std::string_view bytes);

}  // namespace vendaric
