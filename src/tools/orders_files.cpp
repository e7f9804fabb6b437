// Finding, opening and reading the order log and its side files.
#include "tools/orders_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "doorkit/options/kit_options.h"
#include "tools/check_config.h"

namespace vendaric {

namespace {

// The lock the door takes while it appends a record; waited for a while.
constexpr int kLockTries = 100;
constexpr auto kLockPause = std::chrono::milliseconds(100);
constexpr std::size_t kPieceBytes = 65536;

// "<base>.node<digits>": the digits, "" for any other name.
std::string NodeDigits(const std::string& name, const std::string& base) {
  const std::string prefix = base + ".node";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return "";
  const std::string digits = name.substr(prefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return "";
  return digits;
}

// Node numbers compared as numbers, however many digits they have.
bool NodeBefore(const std::string& a, const std::string& b) {
  const std::string na = a.substr(std::min(a.find_first_not_of('0'), a.size()));
  const std::string nb = b.substr(std::min(b.find_first_not_of('0'), b.size()));
  if (na.size() != nb.size()) return na.size() < nb.size();
  if (na != nb) return na < nb;
  return a < b;
}

}  // namespace

void TakeLogWord(const std::string& word, std::string& log, std::string& error) {
  if (word.empty()) error = "an empty name given for the log";
  else if (word[0] == '-') error = "unknown option: " + word;
  else if (!log.empty()) error = "more than one log named: " + log + " " + word;
  else log = word;
}

std::string GivenOrConfiguredLog(const std::string& log, const std::string& tool, const std::string& form,
                                 std::ostream& err) {
  if (!log.empty()) return log;
  const std::string config = CommandLine().config_path;
  std::string why;
  const std::string configured = ConfiguredOrderLog(config, why);
  if (configured.empty()) err << tool << ": " << config << ": " << why << "; name the log: " << form << "\n";
  return configured;
}

std::vector<RecordFile> SideFiles(const std::string& log) {
  const std::size_t slash = log.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : log.substr(0, slash);
  const std::string base = slash == std::string::npos ? log : log.substr(slash + 1);
  std::vector<std::pair<std::string, std::string>> found;  // digits, name
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      const std::string digits = NodeDigits(name, base);
      if (!digits.empty()) found.emplace_back(digits, name);
    }
    closedir(dir);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return NodeBefore(a.first, b.first); });
  std::vector<RecordFile> files;
  for (const auto& [digits, name] : found) {
    files.push_back({slash == std::string::npos ? name : folder + (folder == "/" ? "" : "/") + name, name});
  }
  return files;
}

int OpenRecordFile(const RecordFile& file, std::string& why, bool* missing) {
  if (missing != nullptr) *missing = false;
  // Non-blocking, so a FIFO in the file's place cannot hold the tool.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (file.label.empty() ? 0 : O_NOFOLLOW);
  const int fd = open(file.path.c_str(), flags);
  if (fd < 0) {
    if (missing != nullptr) *missing = errno == ENOENT;
    why = errno == ELOOP && !file.label.empty() ? "a link, not a side file the door wrote" : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a plain file";
    close(fd);
    return -1;
  }
  return fd;
}

off_t SettledSize(int fd, bool wait, bool& settled) {
  settled = flock(fd, LOCK_SH | LOCK_NB) == 0;
  for (int i = 0; wait && !settled && i < kLockTries; ++i) {
    std::this_thread::sleep_for(kLockPause);
    settled = flock(fd, LOCK_SH | LOCK_NB) == 0;
  }
  struct stat st {};
  const off_t size = fstat(fd, &st) == 0 ? st.st_size : 0;
  if (settled) flock(fd, LOCK_UN);
  return size;
}

bool FeedRange(int fd, off_t& from, off_t to, OrderRecordStream& stream, std::string& why) {
  char buffer[kPieceBytes];
  while (from < to) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - from, sizeof buffer));
    const ssize_t got = pread(fd, buffer, want, from);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (got == 0) break;  // cut short meanwhile: the rest is read when it is seen again
    stream.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    from += got;
  }
  return true;
}

}  // namespace vendaric
