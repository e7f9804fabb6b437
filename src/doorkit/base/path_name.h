// A file name's parts: the folder it is in and its last name. Pure text: the
// file system is not asked, and "a/./b" or "a//b" are cut where they stand.
#pragma once

#include <string>
#include <string_view>

namespace vendaric {

/// The folder a file named `path` is in, as a name to open or stat: "." for
/// a bare name, "/" for a name in the root, otherwise everything before the
/// last slash ("logs/orders.log" is in "logs").
std::string FolderOf(std::string_view path);

/// The folder part of `path` with its last slash kept, for putting another
/// name after it: "" for a bare name ("logs/orders.log" gives "logs/"). A
/// name resolved against it stays relative when `path` was.
std::string FolderPrefix(std::string_view path);

/// The name after the last slash; the whole of a bare name, "" for a name
/// that ends with a slash.
std::string_view BaseName(std::string_view path);

}  // namespace vendaric
