// The one reader of the small files the door reads whole: the configuration,
// the drop files and the files it shows. Nothing under one of their names can
// hang the door or grow it without bound.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace vendaric {

/// The most bytes of a file the door reads whole. The largest catalogue's
/// configuration and every board's drop file are a few kilobytes; a shown
/// picture some tens. A file above this is refused, not cut.
inline constexpr std::size_t kMaxSmallFileBytes = 1 << 20;

/// Which file a name reached: its device and inode, the same whatever the
/// name (a link, a hard link, another folder's path).
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// The bytes of a plain file of at most `limit` bytes. It is opened without
/// waiting (a FIFO or a device under the name cannot block the open) and
/// read only when fstat says it is a plain file. Throws DoorFailure: the
/// errno's number when it cannot be opened or read, 75 for anything that is
/// not a plain file (a folder, a FIFO, a device, a socket) and for a file
/// larger than `limit`, however it grows while it is read. `identity`, when
/// given, gets the file's identity from the descriptor the bytes came from.
std::string ReadSmallFile(const std::string& path, std::size_t limit = kMaxSmallFileBytes,
                          FileIdentity* identity = nullptr);

}  // namespace vendaric
