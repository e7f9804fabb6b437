// Whether the order form's four fields (introduction file, closing file,
// order log, ordering switch) can be trusted. A shop whose fields moved
// before them, whose four fields lack their shape, or whose order log is a
// file the configuration names for something else would show the log to a
// caller or write orders where nobody looks: the door takes no orders then,
// and `vendaric check` says why in the same words.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/catalogue_config.h"
#include "startup/field_shift.h"

namespace vendaric {

/// A file named outside the program's fields: the activity log and the
/// notification program (the head's, or the command line's over them), as
/// the door opens or starts it.
struct HeadFile {
  std::string what;  ///< "the activity log", "the notification program"
  std::string path;
};

/// Why the ordering fields cannot be trusted, and the line to look at.
struct OrderingDistrust {
  std::size_t line = 0;
  std::string reason;  ///< in the sysop's words, without the file's name
};

/// Turns a configured file name into the path the door opens.
using ResolveName = std::function<std::string(const std::string&)>;

/// The verdict on the program's fields as read (`fields`, in reading order)
/// and the record they made (`cfg`, end-of-read rules applied): nothing when
/// the ordering section is off anyway or its fields can be trusted.
std::optional<OrderingDistrust> DistrustOfOrdering(const std::vector<ReadField>& fields,
                                                   const CatalogueConfig& cfg, const ResolveName& resolve,
                                                   const std::vector<HeadFile>& head_files);

/// True when both names reach one file: the same device and inode when both
/// exist, else the same path once links and dots of the folders are resolved.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace vendaric
