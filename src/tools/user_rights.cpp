// A sysop's tool run with the rights of the board's user.
#include "tools/user_rights.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "doorkit/base/write_all.h"

namespace vendaric {

namespace {

// Copies the name into a string, since getpwnam and getpwuid return static storage that a later
// lookup may overwrite.
BoardUser FromEntry(const passwd& pw) { return {pw.pw_name, pw.pw_uid, pw.pw_gid}; }

}  // namespace

std::optional<BoardUser> UserNamed(const std::string& name) {
  const passwd* pw = getpwnam(name.c_str());
  if (pw == nullptr) return std::nullopt;
  return FromEntry(*pw);
}

std::string UserWords(const BoardUser& user) {
  return "user " + user.name + " (uid " + std::to_string(user.uid) + ", gid " + std::to_string(user.gid) + ")";
}

std::optional<BoardUser> FolderOwnerForRoot(const std::string& folder) {
  struct stat st {};
  // An empty folder name means the current directory; a folder root owns yields nothing.
  if (geteuid() != 0 || stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || st.st_uid == 0) return std::nullopt;
  const passwd* pw = getpwuid(st.st_uid);
  if (pw == nullptr) return std::nullopt;
  return FromEntry(*pw);
}

int RunWithRightsOf(const BoardUser& user, const std::string& tool,
                    const std::function<int(std::ostream&)>& work, std::ostream& out, std::ostream& err) {
  if (user.uid == geteuid()) return work(out);
  if (geteuid() != 0) {
    err << tool << ": only root can take the rights of another user (" << user.name << ")\n";
    return 2;
  }
  int fds[2];
  // Close-on-exec keeps a program that `work` starts from holding the write end open, which would
  // delay the parent's end of file.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    err << tool << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  // Text still buffered at the fork would be duplicated in the child and could come out twice.
  out.flush();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    err << tool << ": " << std::strerror(errno) << "\n";
    ::close(fds[0]);
    ::close(fds[1]);
    return 2;
  }
  if (child == 0) {
    ::close(fds[0]);
    std::ostringstream report;
    // Stays 2 when the rights cannot be taken. Groups and gid change before the uid, because after
    // setuid the process may no longer change them.
    int status = 2;
    // setuid(0) must fail afterwards: the rights are given up for good.
    if (initgroups(user.name.c_str(), user.gid) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0 ||
        setuid(0) == 0) {
      report << tool << ": cannot take the rights of " << user.name << ": " << std::strerror(errno) << "\n";
    } else {
      status = work(report);
    }
    WriteAll(fds[1], report.str());
    // Skips the exit handlers and static destructors inherited from the parent.
    _exit(status);
  }
  ::close(fds[1]);
  char chunk[4096];
  // Drains the pipe before waitpid: a report larger than the pipe's capacity would block the
  // child's write, and both would wait forever.
  for (;;) {
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.write(chunk, n);
  }
  ::close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child that exits with 1 gives 1; one ended by a signal has no exit status and gives 2.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

}  // namespace vendaric
