// The one stream of records of an order log: the log and its side files,
// each read in pieces so that no file is ever held whole in memory. Every
// tool that reads records (`vendaric orders`, --follow, and any that comes)
// takes its files, their opening and their reading from here.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "ordering/record_reader.h"

namespace vendaric {

/// One file of records: the log itself (label "") or one of its side files.
struct RecordFile {
  std::string path;
  std::string label;  ///< the side file's name, given to its records
};

/// A word of a tool's command line that none of its options took: the log's
/// name, into `log`; or the mistake, into `error` (an empty word, an unknown
/// option, a second log).
void TakeLogWord(const std::string& word, std::string& log, std::string& error);

/// The log given, or else the one that vendaric.cfg in the working folder
/// names, found as the door finds it; "" when there is none, after saying on
/// `err` why, as `tool` (`vendaric orders`), and how to name it (`form`).
std::string GivenOrConfiguredLog(const std::string& log, const std::string& tool, const std::string& form,
                                 std::ostream& err);

/// Every file in the log's folder named exactly "<log's name>.node<N>" or
/// "<log's name>.node<N>.<K>" (N and K digits), in the order of their node
/// numbers, each node's "N" before its "N.1", "N.2"... Any other name
/// ("orders.log.node2.bak", "orders.log.1") is none of them.
std::vector<RecordFile> SideFiles(const std::string& log);
/// The log, then its side files.
std::vector<RecordFile> RecordFiles(const std::string& log);

/// Opens a file of records for reading, never waiting on a FIFO; only a plain
/// file is taken, and a side file never through a link. -1 and the reason,
/// with *missing set when no file has the name.
int OpenRecordFileToRead(const RecordFile& file, std::string& why, bool* missing = nullptr);

/// The file's size at a moment when no node is appending a record to it (the
/// door appends under an exclusive lock; this waits for a shared one). With
/// wait false it tries once; settled says whether the lock was had.
off_t SettledSize(int fd, bool wait, bool& settled);

/// Feeds the bytes [from, to) of the file to the stream, in pieces of 64 KiB;
/// from ends where the reading stopped (short of to when the file was cut
/// short meanwhile). False and the reason when a read fails.
bool FeedRange(int fd, off_t& from, off_t to, OrderRecordStream& stream, std::string& why);

/// Why a file is read once: it is `first` under another name.
std::string SameFileWords(const RecordFile& first);
/// True when both descriptors are one file (device and inode).
bool SameFile(int a, int b);

/// One reading of the log and its side files: each opened and its size taken
/// while no node is appending (so every record read is whole), then read as
/// often as asked, always to that size. Each file gets a stream of its own,
/// so a record's identity counts in its own file.
class RecordReading {
 public:
  explicit RecordReading(RecordIdentities identities = RecordIdentities::Kept) : identities_(identities) {}
  RecordReading(const RecordReading&) = delete;
  RecordReading& operator=(const RecordReading&) = delete;
  ~RecordReading();

  /// Opens the log and its side files. False when the log itself cannot be
  /// read; a side file that cannot is left out. Either way Problems() says
  /// which file and why.
  bool Open(const std::string& log);
  /// The same for files named by the caller, in order: the first is the one
  /// that must be read (a log, or a rotated one such as LOG.1 read on its
  /// own), the others side files.
  bool Open(const std::vector<RecordFile>& files);
  /// Hands every record of every file, in order, to the sink. False when a
  /// read failed (said in Problems()); the records read before it are handed on.
  bool Read(const OrderRecordStream::Sink& sink);
  /// "PATH: why", one for each file that could not be opened or read.
  const std::vector<std::string>& Problems() const { return problems_; }
  /// Says on `err`, one line each after "`tool`: ", the problems not said before.
  void SayNewProblems(const std::string& tool, std::ostream& err);

 private:
  struct Opened {
    RecordFile file;
    int fd = -1;
    off_t size = 0;
  };
  const Opened* Find(int fd) const;  ///< the file opened already that fd is, or nullptr

  RecordIdentities identities_;
  std::vector<Opened> files_;
  std::vector<std::string> problems_;
  std::size_t said_ = 0;  ///< how many of problems_ SayNewProblems has said
};

}  // namespace vendaric
