// The verdict on an order log's name, and the two ways its facts are gathered.
#include "ordering/order_log_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "doorkit/base/dos_errors.h"
#include "doorkit/base/path_name.h"
#include "ordering/order_log.h"
#include "ordering/record_layout.h"

namespace vendaric {

namespace {

// The file's first bytes; nothing when it cannot be read.
std::optional<std::string> FirstBytes(int fd) {
  char start[kOrderLogStartBytes];
  ssize_t got;
  do {
    got = pread(fd, start, sizeof start, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return std::nullopt;
  return std::string(start, static_cast<std::size_t>(got));
}

bool AllDigits(std::string_view t) {
  return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<FileIdentity> IdentityAt(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// The side file of the log's folder that is `file`, by its name; "" for none.
// The folder is read with getdents64 into a buffer on the stack: the door
// looks at every file it shows, and opendir's buffer on the heap at each
// look would leave the call's memory a little larger each time.
std::string SideFileThatIs(const std::string& log_path, const FileIdentity& file) {
  const std::string folder = FolderOf(log_path), log_name{BaseName(log_path)};
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return "";
  alignas(8) char entries[8192];
  std::string found;
  for (;;) {
    const long got = syscall(SYS_getdents64, dir, entries, sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got && found.empty();) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      if (!SideFileNumbersOf(log_name, entry->d_name)) continue;
      const std::string path = folder + "/" + entry->d_name;
      if (IdentityAt(path) == file) found = path;
    }
    if (!found.empty()) break;
  }
  close(dir);
  return found;
}

OrderLogVerdict SystemRefusal(OrderLogFault fault, int error) {
  return {fault, ErrorNumberFromErrno(error), error, std::strerror(error)};
}

}  // namespace

OrderLogVerdict JudgeOrderLog(const OrderLogFacts& facts) {
  if (facts.open_error == ENOENT) {
    // A missing file cannot be the fault when the log is created on demand:
    // a link to nothing, a missing folder or a folder closed to the door is.
    if (facts.name_is_link) return {OrderLogFault::DanglingLink, kErrFileNotFound, 0, "not found"};
    if (!facts.folder_exists) {
      return {OrderLogFault::NoFolder, kErrPathNotFound, ENOENT, std::strerror(ENOENT)};
    }
    if (facts.create_error != 0) return SystemRefusal(OrderLogFault::CannotCreate, facts.create_error);
    return {};  // no file yet: the door creates it
  }
  if (facts.open_error != 0) return SystemRefusal(OrderLogFault::Unreachable, facts.open_error);
  if (!S_ISREG(facts.mode)) return {OrderLogFault::NotPlainFile, kErrPathAccess, 0, "not a plain file"};
  if (ReadableByOthers(facts.mode)) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(facts.mode & 07777));
    return {OrderLogFault::ReadableByOthers, kErrPermission, 0,
            std::string("can be read by others (mode ") + mode +
                "); it holds card numbers, so no order is written to it until only its owner can read it "
                "(chmod 600)"};
  }
  if (facts.first_bytes) {
    if (const auto why = NotOrderRecords(*facts.first_bytes)) {
      return {OrderLogFault::NotOrderLog, kErrPathAccess, 0,
              "not an order log (" + *why + "), so no order is written to it"};
    }
  }
  return {};
}

OrderLogFacts OrderLogFactsOf(int fd) {
  OrderLogFacts facts;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    facts.open_error = errno;
    return facts;
  }
  facts.mode = info.st_mode;
  if (S_ISREG(info.st_mode)) facts.first_bytes = FirstBytes(fd);
  return facts;
}

OrderLogFacts OrderLogFactsAt(const std::string& path) {
  OrderLogFacts facts;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    facts.open_error = errno;
    if (facts.open_error != ENOENT) return facts;
    facts.name_is_link = NameIsLink(path);
    facts.folder_exists = FolderExists(path);
    if (facts.folder_exists && !facts.name_is_link && access(FolderOf(path).c_str(), W_OK | X_OK) != 0) {
      facts.create_error = errno;
    }
    return facts;
  }
  // The door opens the log for writing: a folder refuses that, and so does a
  // file the door may not write.
  if (S_ISDIR(info.st_mode)) {
    facts.open_error = EISDIR;
    return facts;
  }
  if (S_ISREG(info.st_mode) && access(path.c_str(), W_OK) != 0) {
    facts.open_error = errno;
    return facts;
  }
  facts.mode = info.st_mode;
  if (!S_ISREG(info.st_mode)) return facts;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return facts;  // write-only: taken as it stands
  facts.first_bytes = FirstBytes(fd);
  close(fd);
  return facts;
}

bool FolderExists(const std::string& path) {
  struct stat info {};
  return stat(FolderOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool NameIsLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::optional<SideFileNumbers> SideFileNumbersOf(std::string_view log_name, std::string_view name) {
  constexpr std::string_view kNode = ".node";
  if (log_name.empty() || name.substr(0, log_name.size()) != log_name) return std::nullopt;
  name.remove_prefix(log_name.size());
  if (name.substr(0, kNode.size()) != kNode) return std::nullopt;
  const std::string_view rest = name.substr(kNode.size());
  const std::size_t dot = rest.find('.');
  const SideFileNumbers numbers{rest.substr(0, dot), dot == std::string_view::npos ? "" : rest.substr(dot + 1)};
  if (!AllDigits(numbers.node) || (dot != std::string_view::npos && !AllDigits(numbers.number))) return std::nullopt;
  return numbers;
}

std::string OrderLogShownRefusal(const std::string& log_path, const FileIdentity& file, std::string_view bytes) {
  if (!log_path.empty()) {
    if (IdentityAt(log_path) == file) return "it is the order log " + log_path;
    if (const std::string side = SideFileThatIs(log_path, file); !side.empty()) {
      return "it is the order log's side file " + side;
    }
  }
  if (OpensAsOrderRecord(bytes)) return "it opens as an order record does (a copy of an order log)";
  return "";
}

DoorFailure OrderLogRefusal(const OrderLogVerdict& verdict, const std::string& path) {
  return DoorFailure{verdict.error_number, verdict.system_error, path + ": " + verdict.reason};
}

}  // namespace vendaric
