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
#include "doorkit/base/small_file.h"

namespace vendaric {

namespace {

struct KnownName {
  std::string_view name;  // upper case
  DropFormat format;
};

constexpr KnownName kKnownNames[] = {
    {"DOOR32.SYS", DropFormat::Door32Sys},   {"DOOR.SYS", DropFormat::DoorSys},
    {"PCBOARD.SYS", DropFormat::PcBoardSys}, {"SFDOORS.DAT", DropFormat::SfDoors},
    {"CALLINFO.BBS", DropFormat::CallInfo},  {"CHAIN.TXT", DropFormat::ChainTxt},
};

std::string_view BaseName(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// The node character of a DORINFOx.DEF name: a digit is its node, except
/// enigma's 0 for node 10; an upper-case letter counts on from A = 10 (hex
/// for Synchronet, A..Z for others). Writers disagree on lower-case letters
/// (enigma's a = 11, Synchronet's lower-case hex a = 10), so those give 0.
int NodeFromDorInfoName(std::string_view name) {
  char x = BaseName(name)[7];
  if (x == '0') return 10;
  if (x >= '1' && x <= '9') return x - '0';
  if (x >= 'A' && x <= 'Z') return 10 + (x - 'A');
  return 0;
}

/// The DORINFOx.DEF names a board writes for a node, most specific first;
/// DORINFO1.DEF last, since some boards write it for every node.
std::vector<std::string> DorInfoNames(int node) {
  std::vector<std::string> names;
  auto add = [&names](char x) {
    std::string upper = std::string("DORINFO") + x + ".DEF";
    names.push_back(upper);
    names.push_back(AsciiLower(upper));
  };
  if (node >= 2 && node <= 9) add(static_cast<char>('0' + node));
  if (node >= 10 && node <= 35) add(static_cast<char>('A' + node - 10));
  if (node == 10) names.push_back("DORINFO0.DEF");  // enigma
  if (node >= 11 && node <= 36) {
    names.push_back(std::string("DORINFO") + static_cast<char>('a' + node - 11) + ".DEF");
  }
  add('1');
  return names;
}

/// The file names probed in a folder, in order of preference.
std::vector<std::string> FolderCandidates(int node_hint) {
  std::vector<std::string> names = {"door32.sys", "DOOR32.SYS", "DOOR.SYS", "door.sys"};
  for (auto& name : DorInfoNames(node_hint)) names.push_back(std::move(name));
  for (std::string_view name : {"PCBOARD.SYS", "SFDOORS.DAT", "CALLINFO.BBS", "CHAIN.TXT"}) {
    names.emplace_back(name);
    names.push_back(AsciiLower(name));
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

/// A time span in the largest whole unit that fits: minutes, hours, days.
std::string Span(long long seconds) {
  auto count = [](long long n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
  };
  if (seconds < 3600) return count(seconds / 60, "minute");
  if (seconds < 2 * 86400) return count(seconds / 3600, "hour");
  return count(seconds / 86400, "day");
}

long long Nanoseconds(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

/// A drop file found in a folder.
struct Found {
  std::string name;
  long long mtime_ns;
};

/// A later file counts as this call's only when it is newer than the first
/// by more than this: boards that write several files at once (WWIV) write
/// them within a second or two of each other.
constexpr long long kClearlyNewerNs = 60'000'000'000LL;

/// The drop files in the folder, in the search order; a name that is the same
/// file as an earlier one (a file system that ignores case) only once.
std::vector<Found> FilesInFolder(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<Found> found;
  std::vector<std::pair<dev_t, ino_t>> files;
  for (const auto& name : names) {
    struct stat st {};
    if (::stat((folder + name).c_str(), &st) != 0) continue;
    std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
    if (std::find(files.begin(), files.end(), id) != files.end()) continue;
    files.push_back(id);
    found.push_back({name, Nanoseconds(st.st_mtim)});
  }
  return found;
}

/// The format other than `format` whose reader takes the bytes, if any: what
/// a file saved under the wrong name really is.
std::optional<DropFormat> FormatThatReads(std::string_view bytes, DropFormat format) {
  for (DropFormat other : {DropFormat::Door32Sys, DropFormat::DoorSys, DropFormat::DorInfo,
                           DropFormat::PcBoardSys, DropFormat::SfDoors, DropFormat::CallInfo,
                           DropFormat::ChainTxt}) {
    if (other == format) continue;
    try {
      ParseDropFile(other, bytes);
      return other;
    } catch (const DoorFailure&) {
    }
  }
  return std::nullopt;
}

/// USERS.SYS beside a PCBOARD.SYS, or "" when there is none or it cannot be
/// read: it only adds the phone.
std::string CompanionUsersSys(const std::string& pcboard_path) {
  std::string folder = FolderOf(pcboard_path);
  for (const char* name : {"USERS.SYS", "users.sys"}) {
    std::string path = folder + name;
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
  std::string companion = format == DropFormat::PcBoardSys ? CompanionUsersSys(path) : "";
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
  // DORINFO1.DEF may be written for every node, so the node named on the
  // command line wins over the file name there; elsewhere the file's own wins.
  if (format == DropFormat::DorInfo) {
    caller.node = node_hint > 0 ? node_hint : NodeFromDorInfoName(path);
  } else if (caller.node == 0 && node_hint > 0) {
    caller.node = node_hint;
  }
  return caller;
}

}  // namespace

std::optional<DropFormat> FormatFromFileName(std::string_view name) {
  std::string_view base = BaseName(name);
  for (const auto& known : kKnownNames) {
    if (EqualsIgnoringAsciiCase(base, known.name)) return known.format;
  }
  if (base.size() == 12 && EqualsIgnoringAsciiCase(base.substr(0, 7), "DORINFO") &&
      IsAsciiLetterOrDigit(base[7]) && EqualsIgnoringAsciiCase(base.substr(8), ".DEF")) {
    return DropFormat::DorInfo;
  }
  return std::nullopt;
}

CallerRecord ReadDropFile(const std::string& path, int node_hint) {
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
  const std::vector<Found> found = FilesInFolder(folder, names);
  if (found.empty()) {
    DoorFailure failure{kErrFileNotFound};
    failure.file_note = "no drop file in folder " + path + " (looked for " + LookedFor(names) + ")";
    throw failure;
  }
  // A leftover of an earlier call must not beat this call's file: a later
  // name that is clearly newer than the first one found is read instead.
  const Found* chosen = &found.front();
  for (const Found& later : found) {
    if (later.mtime_ns > chosen->mtime_ns) chosen = &later;
  }
  std::string because = "first in the search order";
  long long newer_by = chosen->mtime_ns - found.front().mtime_ns;
  if (newer_by > kClearlyNewerNs) {
    because = "newer than " + found.front().name + " by " + Span(newer_by / 1'000'000'000LL);
  } else {
    chosen = &found.front();
  }
  CallerRecord caller =
      ReadKnownFile(folder + chosen->name, *FormatFromFileName(chosen->name), node_hint);
  caller.chosen_because = because;
  return caller;
}

}  // namespace vendaric
