// `vendaric orders --new`: the records no earlier --new run printed. A mark
// beside the log keeps, for the log and for each side file, the place (ordinal
// and chain, docs/order-log.md "A record's identity") of the last record a run
// went past. The place names neither a file's inode nor a byte offset, so a
// rotation or a rewrite of the card lines keeps it; it is one line a file, so
// the mark stays as small as the list of files. The mark is replaced (a
// private temporary file renamed over it) only once the records are written
// whole: output that fails leaves it as it was, and the next run prints the
// same records again.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>
#include <utility>

#include "doorkit/base/path_name.h"
#include "doorkit/base/write_all.h"
#include "ordering/order_log_file.h"
#include "tools/orders_files.h"
#include "tools/orders_tool.h"

namespace vendaric {

namespace {

constexpr char kMarkHeading[] = "# vendaric orders --new: the last record read of each file";
// A mark holds one line a file; far more than any log's side files need.
constexpr std::size_t kMaxMarkBytes = 1 << 20;

// Where a reader stopped in one file: the last record it went past. Ordinal
// 0: nothing of the file yet.
struct Place {
  std::size_t ordinal = 0;
  std::string chain;
  bool operator==(const Place&) const = default;
};

struct Mark {
  bool found = false;                      ///< a mark file stood there
  Place log;                               ///< in the log (or in what a rotation renamed it to)
  /// While nothing of the log has been read: where the rotated log (LOG.1)
  /// stood then, its last record (ordinal 0: it held none). A LOG.1 that
  /// stands otherwise now is the log read empty, renamed with what came in.
  std::optional<Place> rotated;
  std::map<std::string, Place> side;       ///< by the side file's name
};

bool IsChain(const std::string& s) {
  return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The mark as this tool wrote it: a plain private file of the user running
// the tool, read never through a link. False and why when it is anything else.
bool LoadMark(const std::string& path, Mark& mark, std::string& why) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    why = errno == ELOOP ? "a link, not a mark this tool wrote" : std::strerror(errno);
    return false;
  }
  struct stat st {};
  std::string bytes;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a plain file";
  } else if (st.st_uid != geteuid()) {
    why = "another user's file (uid " + std::to_string(st.st_uid) + ")";
  } else if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    why = std::string("its mode is ") + mode + ", not 0600";
  } else if (static_cast<unsigned long long>(st.st_size) > kMaxMarkBytes) {
    why = "too large to be a mark this tool wrote";
  } else {
    char buffer[65536];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0 && bytes.size() <= kMaxMarkBytes) bytes.append(buffer, got);
    if (got < 0) why = std::strerror(errno);
  }
  close(fd);
  if (!why.empty()) return false;
  mark.found = true;
  std::istringstream lines(bytes);
  std::string line;
  bool heading = false, log = false;
  for (std::size_t n = 1; std::getline(lines, line); ++n) {
    if (n == 1) {
      heading = line == kMarkHeading;
      if (!heading) break;
      continue;
    }
    std::istringstream words(line);
    std::string kind, chain, name;
    Place place;
    words >> kind >> place.ordinal >> chain;
    place.chain = chain;
    const bool shaped = words && place.ordinal > 0 && IsChain(chain);
    if (line == "rotated 0" && !mark.rotated) {
      mark.rotated = Place{};
    } else if (shaped && kind == "rotated" && !mark.rotated && words.get() == EOF) {
      mark.rotated = place;
    } else if (shaped && kind == "log" && !log && words.get() == EOF) {
      mark.log = place;
      log = true;
    } else if (shaped && kind == "side" && words.get() == ' ' && std::getline(words, name) && !name.empty()) {
      mark.side[name] = place;
    } else {
      why = "line " + std::to_string(n) + " is not one this tool writes";
      return false;
    }
  }
  if (!heading) why = "not a mark this tool wrote (its first line is not \"" + std::string(kMarkHeading) + "\")";
  return why.empty();
}

std::string MarkText(const Mark& mark) {
  std::string text = std::string(kMarkHeading) + "\n";
  if (mark.log.ordinal > 0) text += "log " + std::to_string(mark.log.ordinal) + " " + mark.log.chain + "\n";
  if (mark.log.ordinal == 0 && mark.rotated) {
    const Place& r = *mark.rotated;
    text += "rotated " + std::to_string(r.ordinal) + (r.ordinal > 0 ? " " + r.chain : "") + "\n";
  }
  for (const auto& [name, place] : mark.side) {
    text += "side " + std::to_string(place.ordinal) + " " + place.chain + " " + name + "\n";
  }
  return text;
}

// Replaces the mark with a private file of its own (created exclusively,
// never through a link, forced to disk) renamed over it.
bool SaveMark(const std::string& path, const std::string& text, std::string& why) {
  std::string temp = FolderOf(path) + "/." + std::string(BaseName(path)) + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    why = std::string("cannot create a file beside it: ") + std::strerror(errno);
    return false;
  }
  // The first failure is the one told.
  int error = fchmod(fd, 0600) == 0 ? WriteAll(fd, text) : errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    why = std::strerror(error);
    unlink(temp.c_str());
  }
  return error == 0;
}

// What one pass over a file's records found: its last record, and whether the
// record at the remembered ordinal has the remembered chain.
struct Scanned {
  Place last;
  bool holds_place = false;
};

// The files of one reading by label, scanned for the places the mark holds.
std::map<std::string, Scanned> Scan(RecordReading& reading, const std::map<std::string, Place>& wanted) {
  std::map<std::string, Scanned> found;
  reading.Read([&](OrderRecord&& r) {
    Scanned& s = found[r.file];
    s.last = {r.identity.ordinal, r.identity.chain};
    const auto want = wanted.find(r.file);
    if (want != wanted.end() && want->second.ordinal == r.identity.ordinal) {
      s.holds_place = want->second.chain == r.identity.chain;
    }
  });
  return found;
}

// Two runs on one mark at once would both print the same records: a run
// holds an exclusive lock on the log's folder from reading the mark to
// replacing it (the door never locks the folder, so no order waits on it).
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  /// False when another run held it for kLockSeconds. A folder that cannot be
  /// opened for reading is not locked.
  bool Take(const std::string& folder) {
    fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return true;
    for (int i = 0; i < kLockSeconds * 10; ++i) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
      usleep(100'000);
    }
    return flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  static constexpr int kLockSeconds = 10;

 private:
  int fd_ = -1;
};

}  // namespace

std::string MarkPath(const std::string& log, const std::string& name) {
  return log + ".mark" + (name.empty() ? "" : "." + name);
}

std::string RotatedLog(const std::string& log) { return log + ".1"; }

int NewOrders(const std::string& log, const OrdersOptions& options, std::ostream& out, std::ostream& err) {
  // A closed pipe fails the write (and keeps the mark) rather than ending
  // the tool unannounced.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string mark_path = MarkPath(log, *options.mark);
  FolderLock lock;
  if (!lock.Take(FolderOf(mark_path))) {
    err << "vendaric orders: " << FolderOf(mark_path) << ": another --new run has read the records here for "
        << FolderLock::kLockSeconds << " s and still holds the folder's lock; nothing is printed, so the next run "
        << "prints what this one would have\n";
    return 2;
  }
  Mark mark;
  std::string why;
  if (!LoadMark(mark_path, mark, why)) {
    err << "vendaric orders: " << mark_path << ": " << why << "; it is left as it is and nothing is printed\n";
    return 2;
  }
  // Between a rotation and the next order there may be no log at all (the
  // door creates it): once a run has kept a place, that is a log with no
  // record yet, and the place is looked for in the renamed one.
  struct stat st {};
  const bool log_missing = mark.found && lstat(log.c_str(), &st) != 0 && errno == ENOENT;
  RecordReading reading;
  const bool opened = log_missing ? reading.Open(SideFiles(log)) : reading.Open(log);
  reading.SayNewProblems("vendaric orders", err);
  if (!opened) return 2;

  std::map<std::string, Place> wanted = mark.side;
  wanted[""] = mark.log;
  const std::map<std::string, Scanned> scanned = Scan(reading, wanted);
  auto scan_of = [&](const std::string& label) {
    const auto s = scanned.find(label);
    return s == scanned.end() ? Scanned{} : s->second;
  };

  // Where each file's new records begin: after the remembered place, or at
  // the start of a file the mark does not know (a new side file, or one the
  // sysop deleted and the door made again).
  std::map<std::string, std::size_t> after;
  const Scanned log_scan = scan_of("");
  const std::string rotated_path = RotatedLog(log), rotated_label{BaseName(rotated_path)};
  // The rotated log read for a place in it: the reading, and what it found.
  auto read_rotated = [&](const Place& want) {
    auto reading_of = std::make_unique<RecordReading>();
    Scanned found;
    if (reading_of->Open(std::vector<RecordFile>{{rotated_path, rotated_label}})) {
      found = Scan(*reading_of, {{rotated_label, want}})[rotated_label];
    }
    return std::pair{std::move(reading_of), found};
  };
  std::unique_ptr<RecordReading> rotated;  ///< LOG.1, when records of it are new
  Scanned rotated_scan;
  after[""] = mark.log.ordinal;
  if (mark.log.ordinal > 0 && !log_scan.holds_place) {
    // Another file under the log's name: the last record read should be in
    // the log a rotation renamed.
    std::tie(rotated, rotated_scan) = read_rotated(mark.log);
    if (!rotated_scan.holds_place) {
      rotated->SayNewProblems("vendaric orders", err);
      err << "vendaric orders: " << log << ": the last record an earlier --new run read (record "
          << mark.log.ordinal << " of its file, kept in " << mark_path << ") is neither in " << log
          << " nor in " << rotated_path << ", so which records are new cannot be told; nothing is printed. "
          << "To start again, remove " << mark_path
          << ": the next --new run prints every record (add --since DATE to leave out earlier days)\n";
      return 2;
    }
    after[rotated_label] = mark.log.ordinal;
    after[""] = 0;
  } else if (mark.log.ordinal == 0 && mark.rotated) {
    // Nothing of the log read yet: a LOG.1 that stands otherwise than then
    // is the log read empty, renamed with the orders that came into it.
    auto [then, found] = read_rotated(*mark.rotated);
    if (found.last != *mark.rotated) {
      rotated = std::move(then);
      rotated_scan = found;
      after[rotated_label] = found.holds_place ? mark.rotated->ordinal : 0;
    }
  }
  for (const auto& [label, s] : scanned) {
    if (label.empty()) continue;
    const auto known = mark.side.find(label);
    after[label] = known != mark.side.end() && s.holds_place ? known->second.ordinal : 0;
  }

  auto each_new = [&](const std::function<void(const OrderRecord&)>& take) {
    const OrderRecordStream::Sink sink = [&](OrderRecord&& r) {
      if (r.identity.ordinal > after[r.file] && SinceKeeps(r, options.since)) take(r);
    };
    bool read = true;
    if (rotated) read = rotated->Read(sink) && read;
    return reading.Read(sink) && read;
  };
  CsvColumns columns;
  std::size_t count = 0;
  bool all_read = each_new([&](const OrderRecord& r) {
    columns.Take(r);
    ++count;
  });
  bool damaged = false;
  if (count > 0) {
    // Nothing new prints nothing at all: no header, no list, no summary.
    OrdersPrinter printer(options, columns, out, &err);
    printer.Begin();
    all_read = each_new([&](const OrderRecord& r) {
                 damaged = damaged || r.end == RecordEnd::Cut || r.glued || r.Damaged();
                 printer.Print(r);
               }) && all_read;
    printer.End();
    // A sealed card the key did not open is named on standard error; the
    // record is printed with its last four and counts as read.
    damaged = damaged || printer.Unopened() > 0;
  }
  reading.SayNewProblems("vendaric orders", err);
  out.flush();
  if (!out || !all_read) {
    err << "vendaric orders: " << (!out ? "the records could not be written whole" : "a file could not be read")
        << "; " << mark_path << " is left as it was, so the next --new run prints them again\n";
    return 2;
  }

  // The new mark: the last record of each file read. A log with no record
  // yet (new after a rotation) keeps the place in the renamed one.
  Mark next;
  next.log = log_scan.last.ordinal > 0                  ? log_scan.last
             : rotated && rotated_scan.last.ordinal > 0 ? rotated_scan.last
                                                        : mark.log;
  if (next.log.ordinal == 0) next.rotated = read_rotated(Place{}).second.last;
  for (const auto& [label, s] : scanned) {
    if (!label.empty() && s.last.ordinal > 0) next.side[label] = s.last;
  }
  // A run that found nothing new leaves the mark as it stands.
  const std::string text = MarkText(next);
  if ((!mark.found || text != MarkText(mark)) && !SaveMark(mark_path, text, why)) {
    err << "vendaric orders: " << mark_path << ": " << why
        << "; where this run stopped is not kept, so the next --new run prints these records again\n";
    return 2;
  }
  // A side file that could not be opened has no place in the mark: once it
  // can be read, every record of it is new.
  if (!reading.Problems().empty()) return 2;
  return damaged ? 1 : 0;
}

}  // namespace vendaric
