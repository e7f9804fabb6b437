// Finding and reading a drop file: the formats' file names, the folder search
// and the read-only read. The parsers live in drop_file_parse.cpp.
#include "doorkit/dropfiles/drop_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "doorkit/base/ascii.h"
#include "doorkit/base/dos_errors.h"
#include "doorkit/base/failure.h"
#include "doorkit/base/path_name.h"
#include "doorkit/base/small_file.h"

namespace vendaric {

namespace {

/// The file names probed in a folder, in order of preference: each format's
/// in the table's order.
std::vector<std::string> FolderCandidates(int node_hint) {
  std::vector<std::string> names;
  for (const DropFormatRow& row : DropFormats()) {
    if (row.names_for_node != nullptr) {
      for (auto& name : row.names_for_node(node_hint)) names.push_back(std::move(name));
    }
    for (std::string_view name : row.file_names) {
      if (!name.empty()) names.emplace_back(name);
    }
  }
  return names;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

/// The names looked for in a folder, for the sysop: a name tried in both
/// cases is shown once, in upper case.
std::string LookedFor(const std::vector<std::string>& names) {
  std::vector<std::string> shown;
  for (const auto& name : names) {
    const std::string upper = AsciiUpper(name);
    bool both_cases = name != upper && std::find(names.begin(), names.end(), upper) != names.end();
    const std::string& form = both_cases ? upper : name;
    bool seen = std::any_of(shown.begin(), shown.end(),
                            [&form](const std::string& s) {
                              return EqualsIgnoringAsciiCase(s, form);
                            });
    if (!seen) shown.push_back(form);
  }
  std::string text;
  for (const auto& name : shown) text += (text.empty() ? "" : ", ") + name;
  return text + "; upper or lower case";
}

/// A time span in the largest whole unit that fits: seconds, minutes, hours, days.
std::string Span(long long seconds) {
  auto count = [](long long n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
  };
  if (seconds < 60) return count(seconds, "second");
  if (seconds < 3600) return count(seconds / 60, "minute");
  if (seconds < 2 * 86400) return count(seconds / 3600, "hour");
  return count(seconds / 86400, "day");
}

constexpr long long kNsPerSecond = 1'000'000'000LL;

long long Nanoseconds(const timespec& t) { return t.tv_sec * kNsPerSecond + t.tv_nsec; }

/// Files dated within this of each other were written for the same call and
/// tie: FAT keeps times to two seconds, and boards that write every format
/// (WWIV) write them together. A file dated more than this after the door's
/// start is from a wrong clock, not this call.
constexpr long long kTogetherNs = 2 * kNsPerSecond;

/// A drop file found in a folder.
struct Found {
  std::string name;
  long long mtime_ns;
  bool future;  ///< dated more than kTogetherNs after the door's start
};

/// Whether `a` is this call's file rather than `b`: dated after it by more
/// than kTogetherNs, whatever the gap. A file from the future is never newer
/// than another, and every other file is newer than it.
bool IsNewer(const Found& a, const Found& b) {
  if (a.future) return false;
  return b.future || a.mtime_ns - b.mtime_ns > kTogetherNs;
}

/// The file passed over that the sysop may wonder about: the first in the
/// search order when a later one beat it, else the latest dated of the
/// others; none when the chosen file is the only one.
const Found* PassedOver(const std::vector<Found>& found, const Found* chosen) {
  if (chosen != &found.front()) return &found.front();
  const Found* passed = nullptr;
  for (const Found& other : found) {
    if (&other != chosen && (passed == nullptr || other.mtime_ns > passed->mtime_ns)) passed = &other;
  }
  return passed;
}

/// Why `chosen` was read and not `passed`, the other file that came closest
/// (none when it was the only one), for the activity log.
std::string ChosenBecause(const Found& chosen, const Found* passed, bool first, long long started_ns) {
  const std::string by_order = first ? "first in the search order" : "";
  if (passed == nullptr) return by_order;
  if (passed->future) {
    return (first ? by_order + "; " : "") + passed->name + " passed over, dated " +
           Span((passed->mtime_ns - started_ns) / kNsPerSecond) + " after the door's start";
  }
  const long long gap = chosen.mtime_ns - passed->mtime_ns;
  if (gap > kTogetherNs) return "newer than " + passed->name + " by " + Span(gap / kNsPerSecond);
  const long long seconds = (gap < 0 ? -gap : gap) / kNsPerSecond;
  const std::string apart = seconds == 0 ? "in the same second"
                                         : Span(seconds) + (gap < 0 ? " later" : " earlier");
  return by_order + "; " + passed->name + " passed over, written with it (" + apart + ")";
}

/// The drop files in the folder, in the search order; a name that is the same
/// file as an earlier one (a file system that ignores case) only once.
std::vector<Found> FilesInFolder(const std::string& folder, const std::vector<std::string>& names,
                                 long long started_ns) {
  std::vector<Found> found;
  std::vector<FileIdentity> files;
  for (const auto& name : names) {
    struct stat st {};
    if (::stat((folder + name).c_str(), &st) != 0) continue;
    const FileIdentity id{st.st_dev, st.st_ino};
    if (std::find(files.begin(), files.end(), id) != files.end()) continue;
    files.push_back(id);
    const long long mtime_ns = Nanoseconds(st.st_mtim);
    found.push_back({name, mtime_ns, mtime_ns - started_ns > kTogetherNs});
  }
  return found;
}

/// The format other than `format` whose reader takes the bytes, if any: what
/// a file saved under the wrong name really is.
std::optional<DropFormat> FormatThatReads(std::string_view bytes, DropFormat format) {
  for (const DropFormatRow& other : DropFormats()) {
    if (other.format == format) continue;
    try {
      ParseDropFile(other.format, bytes);
      return other.format;
    } catch (const DoorFailure&) {
    }
  }
  return std::nullopt;
}

/// The companion file beside a drop file (USERS.SYS beside a PCBOARD.SYS),
/// or "" when the format has none, there is none or it cannot be read: it
/// only adds to what the file gives (the phone).
std::string CompanionBytes(const std::string& path_read, const DropFormatRow& row) {
  std::string folder = FolderPrefix(path_read);
  for (std::string_view name : row.companion_names) {
    if (name.empty()) continue;
    std::string path = folder + std::string(name);
    if (!Exists(path)) continue;
    try {
      return ReadSmallFile(path);
    } catch (const DoorFailure&) {
      return "";
    }
  }
  return "";
}

CallerRecord ReadKnownFile(const std::string& path, DropFormat format, int node_hint) {
  std::string bytes = ReadSmallFile(path);
  const DropFormatRow& row = DropFormatOf(format);
  std::string companion = CompanionBytes(path, row);
  CallerRecord caller;
  try {
    caller = ParseDropFile(format, bytes, companion);
  } catch (DoorFailure& failure) {
    if (failure.error_number == kErrBadRecord) {
      if (auto real = FormatThatReads(bytes, format)) {
        failure.file_note += "; it reads as a " + std::string(FormatName(*real)) + " file";
      }
    }
    if (!failure.file_note.empty()) failure.file_note = path + ": " + failure.file_note;
    throw;
  }
  caller.file = path;
  // DORINFO1.DEF may be written for every node, so in a format named by node
  // the node named on the command line wins over the file name; elsewhere
  // the file's own wins.
  if (row.node_of_name != nullptr) {
    caller.node = node_hint > 0 ? node_hint : row.node_of_name(BaseName(path)).value_or(0);
  } else if (caller.node == 0 && node_hint > 0) {
    caller.node = node_hint;
  }
  return caller;
}

}  // namespace

std::optional<DropFormat> FormatFromFileName(std::string_view name) {
  const std::string_view base = BaseName(name);
  for (const DropFormatRow& row : DropFormats()) {
    if (row.node_of_name != nullptr && row.node_of_name(base)) return row.format;
    for (std::string_view file_name : row.file_names) {
      if (!file_name.empty() && EqualsIgnoringAsciiCase(base, file_name)) return row.format;
    }
  }
  return std::nullopt;
}

CallerRecord ReadDropFile(const std::string& path, int node_hint, std::chrono::system_clock::time_point started) {
  struct stat st {};
  if (path.empty()) throw DoorFailure{kErrFileNotFound};
  if (::stat(path.c_str(), &st) != 0) throw SystemFailure(errno);
  if (!S_ISDIR(st.st_mode)) {
    auto format = FormatFromFileName(path);
    if (!format) throw DoorFailure{kErrBadFileName};
    return ReadKnownFile(path, *format, node_hint);
  }
  std::string folder = path.back() == '/' ? path : path + "/";
  const std::vector<std::string> names = FolderCandidates(node_hint);
  const long long started_ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(started.time_since_epoch()).count();
  const std::vector<Found> found = FilesInFolder(folder, names, started_ns);
  if (found.empty()) {
    DoorFailure failure{kErrFileNotFound};
    failure.file_note = "no drop file in folder " + path + " (looked for " + LookedFor(names) + ")";
    throw failure;
  }
  // A leftover of an earlier call must not beat this call's file: in the
  // search order, each file that is newer than the one chosen so far is
  // chosen instead; files written together leave the earlier name chosen.
  const Found* chosen = &found.front();
  for (const Found& later : found) {
    if (IsNewer(later, *chosen)) chosen = &later;
  }
  const bool first = chosen == &found.front();
  CallerRecord caller =
      ReadKnownFile(folder + chosen->name, *FormatFromFileName(chosen->name), node_hint);
  caller.chosen_because = ChosenBecause(*chosen, PassedOver(found, chosen), first, started_ns);
  return caller;
}

}  // namespace vendaric
