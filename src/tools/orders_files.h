// The files `vendaric orders` reads: the order log and its side files, each
// read in pieces so that no file is ever held whole in memory.
#pragma once

#include <sys/types.h>

#include <ostream>
#include <string>
#include <vector>

#include "ordering/order_records.h"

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

/// Every file in the log's folder named exactly "<log's name>.node<digits>",
/// in the order of their node numbers.
std::vector<RecordFile> SideFiles(const std::string& log);

/// Opens a file of records for reading, never waiting on a FIFO; only a plain
/// file is taken, and a side file never through a link. -1 and the reason,
/// with *missing set when no file has the name.
int OpenRecordFile(const RecordFile& file, std::string& why, bool* missing = nullptr);

/// The file's size at a moment when no node is appending a record to it (the
/// door appends under an exclusive lock; this waits for a shared one). With
/// wait false it tries once; settled says whether the lock was had.
off_t SettledSize(int fd, bool wait, bool& settled);

/// Feeds the bytes [from, to) of the file to the stream, in pieces of 64 KiB;
/// from ends where the reading stopped (short of to when the file was cut
/// short meanwhile). False and the reason when a read fails.
bool FeedRange(int fd, off_t& from, off_t to, OrderRecordStream& stream, std::string& why);

}  // namespace vendaric
