// Which file the door appends orders to: one verdict on what the system says
// about the log's name, shared by the order log (which refuses the file with
// it) and by `vendaric check` (which warns of it before the first order).
// The facts are gathered apart from the verdict, so the door can decide on the
// descriptor it opened (no gap between a look and the open) and check can
// decide on the name alone.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "doorkit/base/failure.h"
#include "doorkit/base/small_file.h"
#include "doorkit/kit/door_kit.h"

namespace vendaric {

/// What the system says about an order log's name.
struct OrderLogFacts {
  /// The errno of reaching the file through its name (a link followed), as
  /// the door's open for reading and writing says it; 0 when it was reached.
  int open_error = 0;
  /// No file at the name (open_error ENOENT): the name itself is a link.
  bool name_is_link = false;
  /// No file at the name: its folder exists.
  bool folder_exists = true;
  /// No file at the name: the errno of creating it in its folder; 0 when the
  /// door can create it.
  int create_error = 0;
  /// The file reached: its type and permission bits.
  mode_t mode = S_IFREG | 0600;
  /// The file reached: its first bytes (up to kOrderLogStartBytes); nothing
  /// when they cannot be read (a write-only log is taken as it stands).
  std::optional<std::string> first_bytes;
};

/// What is wrong with the name, in kinds a sysop's advice can follow.
enum class OrderLogFault {
  None,              ///< the door uses the file, or creates it
  Unreachable,       ///< the system refuses to open it (a link loop, a folder, no permission...)
  DanglingLink,      ///< a link to nothing: nothing is created through a link
  NoFolder,          ///< the folder it would be created in does not exist
  CannotCreate,      ///< no file yet, and the folder does not let the door create one
  NotPlainFile,      ///< a FIFO, a device or a socket
  ReadableByOthers,  ///< others can read it, and it holds card numbers
  NotOrderLog,       ///< its first bytes are not those of order records
};

/// The verdict: the error number the door ends with at the first order and
/// why, in the words the door's note on the file uses after its path.
struct OrderLogVerdict {
  OrderLogFault fault = OrderLogFault::None;
  int error_number = 0;  ///< 0 when the door uses the file
  int system_error = 0;  ///< the errno behind it, 0 when it is the door's own rule
  std::string reason;    ///< empty when the door uses the file
};

/// The door's rules for an order log, on the facts alone.
OrderLogVerdict JudgeOrderLog(const OrderLogFacts& facts);

/// The facts of the file open on `fd` (fstat and its first bytes); open_error
/// is fstat's errno when it fails.
OrderLogFacts OrderLogFactsOf(int fd);

/// The facts of the name `path`, without opening it for writing: what the
/// door's open would meet (stat, lstat, access), and the first bytes of a plain file.
OrderLogFacts OrderLogFactsAt(const std::string& path);

/// True when the folder a file named `path` would be in exists.
bool FolderExists(const std::string& path);
/// True when the name `path` itself is a symbolic link.
bool NameIsLink(const std::string& path);

/// The refusal the door ends with: the verdict's number and errno, its note
/// naming the file.
DoorFailure OrderLogRefusal(const OrderLogVerdict& verdict, const std::string& path);

/// The numbers in the name of a side file the door keeps beside the log whose
/// own name is `log_name`: the log's name, ".node" and the node (LOG.node3:
/// node "3", no number), or that and "." and a number (LOG.node3.2: node "3",
/// number "2"), the digits as they stand. Nothing for any other name in the
/// log's folder (LOG.node3.bak, LOG.1, LOG.node.1).
struct SideFileNumbers {
  std::string_view node;
  std::string_view number;  ///< "" for LOG.nodeN itself
};
std::optional<SideFileNumbers> SideFileNumbersOf(std::string_view log_name, std::string_view name);

/// Why a file read to be shown to a caller is an order log: the same file,
/// by device and inode, as the log at `log_path` or one of its side files
/// (so another name, a link or a hard link is caught), or bytes that open as
/// an order record does (a copy of a log). "" when it is none of them.
std::string OrderLogShownRefusal(const std::string& log_path, const FileIdentity& file, std::string_view bytes);

/// The guard the door installs on the kit's file display, for the order log
/// the configuration names (looked at again at every file shown, as other
/// nodes create the log and its side files while this call runs).
class ShownOrderLogGuard : public ShownFileGuard {
 public:
  /// The log's path as the door opens it; "" before the configuration is read.
  void Watch(std::string log_path) { log_path_ = std::move(log_path); }
  std::string Refusal(const FileIdentity& file, std::string_view bytes) override {
    return OrderLogShownRefusal(log_path_, file, bytes);
  }

 private:
  std::string log_path_;
};

}  // namespace vendaric
