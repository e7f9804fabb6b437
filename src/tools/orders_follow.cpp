// `vendaric orders --follow`: the log and its side files watched by name, as
// `tail -F` watches a file. Each file is polled; new bytes are read up to a
// size taken while no node is appending, and each record is printed as soon
// as it is complete. A file moved aside or replaced under the name (another
// inode), or cut short, is read to its end and the file now under the name
// is read from its start.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <limits>
#include <memory>
#include <set>

#include "ordering/card_answer.h"
#include "tools/log_lines.h"
#include "tools/orders_files.h"
#include "tools/orders_tool.h"

namespace vendaric {

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

constexpr long kPollNanoseconds = 200'000'000;
constexpr int kPollsBetweenScans = 5;  // new side files are looked for once a second
// The door asks at most twenty questions; the CSV header is printed once, so
// it names all twenty and the file column.
constexpr std::size_t kFollowQuestions = 20;

struct Followed {
  RecordFile file;
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t offset = 0;
  std::unique_ptr<OrderRecordStream> stream;
  /// Records starting at this line or before were in the file when following
  /// began: they are not printed.
  std::size_t old_lines = 0;
  bool missing = false;     ///< the last try to open it found no file
  bool refused = false;     ///< the last try to open it was refused, and said so
  ~Followed() {
    if (fd >= 0) close(fd);
  }
};

class Follower {
 public:
  Follower(const std::string& log, const OrdersOptions& options, std::ostream& out, std::ostream& err)
      : log_(log), options_(options), printer_(options, CsvColumns{kFollowQuestions, true}, out, &err), out_(out),
        err_(err) {}

  int Run();

 private:
  bool Open(Followed& f, bool from_start);
  void ReadNew(Followed& f);
  void Poll(Followed& f);
  void Restart(Followed& f, const char* what);
  bool TakeSealedRewrite(Followed& f);
  void Scan(bool from_start);

  std::string log_;
  OrdersOptions options_;
  OrdersPrinter printer_;
  std::ostream& out_;
  std::ostream& err_;
  std::vector<std::unique_ptr<Followed>> files_;
  std::set<std::string> seen_;  ///< side files found so far, followed or refused
};

// Opens the file under its name. From its start every record is printed (a
// file new since following began, or --since); otherwise only records
// appended from now on.
bool Follower::Open(Followed& f, bool from_start) {
  std::string why;
  f.fd = OpenRecordFileToRead(f.file, why, &f.missing);
  if (f.fd < 0) {
    // Said once, not at every poll, while the file under the name stays refused.
    if (!f.missing && !f.refused) err_ << "vendaric orders: " << f.file.path << ": " << why << "\n";
    f.refused = !f.missing;
    return false;
  }
  // A side file that is a file followed already (a hard link to the log,
  // say) is followed once, under the name it came first.
  for (const auto& other : files_) {
    if (!f.file.label.empty() && other.get() != &f && other->fd >= 0 && SameFile(other->fd, f.fd)) {
      if (!f.refused) err_ << "vendaric orders: " << f.file.path << ": " << SameFileWords(other->file) << "\n";
      f.refused = true;
      close(f.fd);
      f.fd = -1;
      return false;
    }
  }
  f.refused = false;
  struct stat st {};
  fstat(f.fd, &st);
  f.dev = st.st_dev;
  f.ino = st.st_ino;
  f.offset = 0;
  Followed* self = &f;
  f.stream = std::make_unique<OrderRecordStream>(
      [this, self](OrderRecord&& r) {
        if (r.line > self->old_lines) printer_.Print(r);
      },
      f.file.label);
  f.old_lines = from_start ? 0 : std::numeric_limits<std::size_t>::max();
  ReadNew(f);
  if (!from_start) f.old_lines = f.stream->Lines();
  return true;
}

void Follower::ReadNew(Followed& f) {
  struct stat st {};
  if (fstat(f.fd, &st) != 0) return;
  if (st.st_size < f.offset) return Restart(f, "was cut short; reading it from its start");
  if (st.st_size == f.offset) return;
  bool settled = false;
  const off_t size = SettledSize(f.fd, false, settled);
  std::string why;
  if (!FeedRange(f.fd, f.offset, size, *f.stream, why)) {
    err_ << "vendaric orders: " << f.file.path << ": " << why << "\n";
  }
  // Read while no node was appending, the bytes end with a whole record: its
  // closing rule closes it now. Read while one was, the rest is yet to come.
  if (settled && f.offset == size) f.stream->Settle();
}

void Follower::Restart(Followed& f, const char* what) {
  f.stream->Finish();
  close(f.fd);
  f.fd = -1;
  err_ << "vendaric orders: " << f.file.path << " " << what << "\n";
  Open(f, true);
}

// The file now under the name is the one followed with its cards sealed
// (`vendaric seal` rewrote it): every line read so far stands in it again,
// on the same line, each the same or a card line the same card sealed, and
// what was read of a line being written is the start of its line. Then the
// new file is followed from that place on, so no record is printed again.
bool Follower::TakeSealedRewrite(Followed& f) {
  std::string why;
  bool missing = false;
  const int fd = OpenRecordFileToRead(f.file, why, &missing);
  if (fd < 0) return false;
  FileLines before(f.fd, f.offset), after(fd, -1);
  FileLine was, is;
  off_t at = 0;
  bool same = true;
  while (same && before.Next(was)) {
    same = after.Next(is) && was.overlong == is.overlong;
    if (!same) break;
    if (!was.ended) {
      same = is.text.compare(0, was.text.size(), was.text) == 0;
      at = is.start + was.length;
      break;
    }
    same = SameLineOnceSealed(was.text, is.text);
    at = is.next;
  }
  struct stat st {};
  if (!same || before.Failed() || after.Failed() || fstat(fd, &st) != 0) {
    close(fd);
    return false;
  }
  close(f.fd);
  f.fd = fd;
  f.dev = st.st_dev;
  f.ino = st.st_ino;
  f.offset = at;
  err_ << "vendaric orders: " << f.file.path << " was rewritten with its cards sealed; following it on\n";
  return true;
}

void Follower::Poll(Followed& f) {
  if (f.fd < 0) {
    if (Open(f, true)) err_ << "vendaric orders: " << f.file.path << " appeared; following it\n";
    return;
  }
  struct stat st {};
  const int named = f.file.label.empty() ? stat(f.file.path.c_str(), &st) : lstat(f.file.path.c_str(), &st);
  ReadNew(f);
  if (f.fd >= 0 && named == 0 && (st.st_dev != f.dev || st.st_ino != f.ino)) {
    // What the moved file received up to now is read above; the file under
    // the name is read from its start, unless it is the same file sealed.
    if (!TakeSealedRewrite(f)) Restart(f, "is a new file; following it");
  }
}

void Follower::Scan(bool from_start) {
  for (const RecordFile& side : SideFiles(log_)) {
    if (!seen_.insert(side.path).second) continue;
    auto f = std::make_unique<Followed>();
    f->file = side;
    if (!Open(*f, from_start)) continue;
    files_.push_back(std::move(f));
  }
}

int Follower::Run() {
  auto log = std::make_unique<Followed>();
  log->file = {log_, ""};
  const bool from_start = options_.since != 0;
  printer_.Begin();
  if (!Open(*log, from_start)) {
    if (!log->missing) return 2;
    err_ << "vendaric orders: " << log_ << ": not there yet; waiting for it\n";
  }
  files_.push_back(std::move(log));
  Scan(from_start);
  out_.flush();
  for (int poll = 1; !g_stop; ++poll) {
    timespec pause{0, kPollNanoseconds};
    nanosleep(&pause, nullptr);  // a signal ends the pause early
    if (g_stop) break;
    for (auto& f : files_) Poll(*f);
    if (poll % kPollsBetweenScans == 0) Scan(true);
    if (!out_) {
      err_ << "vendaric orders: the records could not be written\n";
      return 2;
    }
  }
  // What the files hold at the end is printed as `vendaric orders` would: a
  // record still open is cut.
  for (auto& f : files_) {
    if (f->fd >= 0) f->stream->Finish();
  }
  out_.flush();
  return printer_.Unopened() > 0 ? 1 : 0;
}

}  // namespace

int FollowOrders(const std::string& log, const OrdersOptions& options, std::ostream& out, std::ostream& err) {
  g_stop = 0;
  struct sigaction stop {}, old_int {}, old_term {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, &old_int);
  sigaction(SIGTERM, &stop, &old_term);
  const int status = Follower(log, options, out, err).Run();
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  return status;
}

}  // namespace vendaric
