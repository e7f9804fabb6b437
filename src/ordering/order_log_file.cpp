// The verdict on an order log's name, and the two ways its facts are gathered.
#include "ordering/order_log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "doorkit/base/dos_errors.h"
#include "ordering/order_log.h"
#include "ordering/order_record.h"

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

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool FolderExists(const std::string& path) {
  struct stat info {};
  return stat(FolderOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool NameIsLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

DoorFailure OrderLogRefusal(const OrderLogVerdict& verdict, const std::string& path) {
  return DoorFailure{verdict.error_number, verdict.system_error, path + ": " + verdict.reason};
}

}  // namespace vendaric
