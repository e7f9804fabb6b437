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
#include <optional>
#include <thread>

#include "doorkit/base/path_name.h"
#include "doorkit/options/kit_options.h"
#include "ordering/order_log_file.h"
#include "tools/check_config.h"

namespace vendaric {

namespace {

// The lock the door takes while it appends a record; waited for a while.
constexpr int kLockTries = 100;
// With kLockTries this bounds the wait: 100 pauses of 100 ms, about ten seconds.
constexpr auto kLockPause = std::chrono::milliseconds(100);
constexpr std::size_t kPieceBytes = 65536;

// Numbers compared as numbers, however many digits they have; "" first.
int CompareNumbers(const std::string& a, const std::string& b) {
  // Leading zeros are dropped, so the longer rest is the larger number and equal lengths compare
  // as text: "9" comes before "12", and nothing can overflow. For "000" the search finds nothing,
  // and min turns that into the size, leaving "".
  const std::string na = a.substr(std::min(a.find_first_not_of('0'), a.size()));
  const std::string nb = b.substr(std::min(b.find_first_not_of('0'), b.size()));
  if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
  if (na != nb) return na < nb ? -1 : 1;
  // Equal numbers written differently are ordered by their text, "02" before "2", so the sort does
  // not depend on the order in which the folder lists them.
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

}  // namespace

void TakeLogWord(const std::string& word, std::string& log, std::string& error) {
  // The empty word is tested first because the next test reads word[0]. A lone "-" counts as an
  // unknown option, and after any mistake log keeps its value.
  if (word.empty()) error = "an empty name given for the log";
  else if (word[0] == '-') error = "unknown option: " + word;
  else if (!log.empty()) error = "more than one log named: " + log + " " + word;
  else log = word;
}

std::string GivenOrConfiguredLog(const std::string& log, const std::string& tool, const std::string& form,
                                 std::ostream& err) {
  // A log given by name wins, and the configuration is then not read at all.
  if (!log.empty()) return log;
  const std::string config = CommandLine().config_path;
  std::string why;
  const std::string configured = ConfiguredOrderLog(config, why);
  if (configured.empty()) err << tool << ": " << config << ": " << why << "; name the log: " << form << "\n";
  return configured;
}

std::vector<RecordFile> SideFiles(const std::string& log) {
  const std::string folder = FolderOf(log);
  const std::string base{BaseName(log)};
  struct Found {
    std::string node, k, name;
  };
  std::vector<Found> found;
  // A folder that cannot be opened gives an empty list, not an error.
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (const auto numbers = SideFileNumbersOf(base, name)) {
        // The numbers are copied into strings of their own, since name ends with this turn of the
        // loop.
        found.push_back({std::string(numbers->node), std::string(numbers->number), name});
      }
    }
    closedir(dir);
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    const int node = CompareNumbers(a.node, b.node);
    if (node != 0) return node < 0;
    // The resulting order is .node2, .node2.1, .node2.10, .node10.
    if (a.k.empty() != b.k.empty()) return a.k.empty();
    return CompareNumbers(a.k, b.k) < 0;
  });
  std::vector<RecordFile> files;
  for (const Found& f : found) {
    files.push_back({FolderPrefix(log) + f.name, f.name});
  }
  return files;
}

std::vector<RecordFile> RecordFiles(const std::string& log) {
  // The log must stay first: RecordReading::Open gives up only when the first file fails. Its
  // empty label also marks it as the log for OpenRecordFileToRead.
  std::vector<RecordFile> files{{log, ""}};
  for (RecordFile& side : SideFiles(log)) files.push_back(std::move(side));
  return files;
}

int OpenRecordFileToRead(const RecordFile& file, std::string& why, bool* missing) {
  if (missing != nullptr) *missing = false;
  // Non-blocking, so a FIFO in the file's place cannot hold the tool.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (file.label.empty() ? 0 : O_NOFOLLOW);
  const int fd = open(file.path.c_str(), flags);
  if (fd < 0) {
    if (missing != nullptr) *missing = errno == ENOENT;
    // O_NOFOLLOW makes a link fail with ELOOP. For the log, opened without that flag, ELOOP means
    // a loop of links and keeps the system's wording.
    why = errno == ELOOP && !file.label.empty() ? "a link, not a side file the door wrote" : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  // The check is made on the descriptor, so it judges the very file that was opened. A FIFO opens
  // without blocking and is turned away here.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a plain file";
    close(fd);
    return -1;
  }
  return fd;
}

off_t SettledSize(int fd, bool wait, bool& settled) {
  settled = flock(fd, LOCK_SH | LOCK_NB) == 0;
  // With wait false only the first try counts. When the tries run out, the size is still taken and
  // settled stays false for the caller to see.
  for (int i = 0; wait && !settled && i < kLockTries; ++i) {
    std::this_thread::sleep_for(kLockPause);
    settled = flock(fd, LOCK_SH | LOCK_NB) == 0;
  }
  struct stat st {};
  // The size is taken before the lock is given up; the other way round, an append could begin in
  // between. A failing fstat gives 0, which leaves nothing to read.
  const off_t size = fstat(fd, &st) == 0 ? st.st_size : 0;
  if (settled) flock(fd, LOCK_UN);
  return size;
}

bool FeedRange(int fd, off_t& from, off_t to, OrderRecordStream& stream, std::string& why) {
  char buffer[kPieceBytes];
  while (from < to) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - from, sizeof buffer));
    // pread takes its own offset, so the descriptor's position plays no part and a file can be
    // read again from 0. A range of 150000 bytes comes in pieces of at most 65536, 65536 and
    // 18928.
    const ssize_t got = pread(fd, buffer, want, from);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (got == 0) break;  // cut short meanwhile: the rest is read when it is seen again
    stream.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    // Moved on only after the bytes are fed, so after a failure from is the first byte not yet
    // handed on.
    from += got;
  }
  return true;
}

std::string SameFileWords(const RecordFile& first) {
  return "the same file as " + first.path + " (another name for it), so its records are read once";
}

bool SameFile(int a, int b) {
  struct stat sa {}, sb {};
  // Inode numbers are unique only within one device, so both are compared. A descriptor that fstat
  // fails on matches nothing.
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

const RecordReading::Opened* RecordReading::Find(int fd) const {
  for (const Opened& f : files_) {
    // The pointer is into files_ and holds only until the next push_back.
    if (SameFile(f.fd, fd)) return &f;
  }
  return nullptr;
}

RecordReading::~RecordReading() {
  for (Opened& f : files_) close(f.fd);
}

bool RecordReading::Open(const std::string& log) { return Open(RecordFiles(log)); }

bool RecordReading::Open(const std::vector<RecordFile>& files) {
  for (const RecordFile& file : files) {
    std::string why;
    const int fd = OpenRecordFileToRead(file, why);
    if (fd < 0) {
      problems_.push_back(file.path + ": " + why);
      // Compared by address, so only the first entry is fatal, whatever its name or label.
      if (&file == &files.front()) return false;
      continue;
    }
    // A side file that is a file read already (a hard link to the log, say)
    // is read once, under the name it came first.
    if (const Opened* same = Find(fd)) {
      problems_.push_back(file.path + ": " + SameFileWords(same->file));
      close(fd);
      continue;
    }
    bool settled = false;
    // Read to where the file stood while no record was being appended: what
    // nodes append meanwhile is left for the next reading.
    files_.push_back({file, fd, SettledSize(fd, true, settled)});
  }
  return true;
}

void RecordReading::SayNewProblems(const std::string& tool, std::ostream& err) {
  // said_ keeps its place between calls, so a later call prints only what was added since.
  for (; said_ < problems_.size(); ++said_) err << tool << ": " << problems_[said_] << "\n";
}

bool RecordReading::Read(const OrderRecordStream::Sink& sink) {
  bool read = true;
  for (Opened& f : files_) {
    // A new stream and an offset of 0 for each file and each call are what let Read be repeated.
    OrderRecordStream stream(sink, f.file.label, identities_);
    std::string why;
    off_t from = 0;
    if (!FeedRange(f.fd, from, f.size, stream, why)) {
      problems_.push_back(f.file.path + ": " + why);
      // A failed file does not stop the ones after it; the failure is only remembered for the
      // result.
      read = false;
    }
    stream.Finish();
  }
  return read;
}

}  // namespace vendaric
