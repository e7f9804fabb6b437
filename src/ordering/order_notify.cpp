// Handing a stored record to the sysop's notification program.
#include "ordering/order_notify.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "doorkit/base/detached_program.h"
#include "doorkit/base/path_name.h"
#include "ordering/record_json.h"

namespace vendaric {

std::vector<std::string> NotifyEnvironment(const Notification& notify, RecordEnd end,
                                           const std::string& stored_in) {
  return {"VENDARIC_NODE=" + std::to_string(notify.node), "VENDARIC_ORDER_LOG=" + stored_in,
          std::string("VENDARIC_RECORD=") + RecordEndWord(end),
          std::string("VENDARIC_CARDS=") + (notify.choice.full_cards ? "whole" : "masked")};
}

std::size_t RecordLineInFile(const std::string& path, const std::string& record_bytes) {
  if (record_bytes.empty()) return 0;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info {};
  std::size_t line = 0;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // The window holds what is read but not yet passed: never less than the
    // record's size less one byte once a piece is through, so a record
    // across two pieces is found; the lines before the window are counted.
    std::string window;
    std::size_t lines_before = 0;
    char piece[65536];
    for (;;) {
      const ssize_t n = read(fd, piece, sizeof piece);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      window.append(piece, static_cast<std::size_t>(n));
      for (std::size_t at = window.find(record_bytes); at != std::string::npos;
           at = window.find(record_bytes, at + 1)) {
        line = lines_before + 1 +
               static_cast<std::size_t>(std::count(
                   window.begin(), window.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
      }
      if (window.size() >= record_bytes.size()) {
        const std::size_t passed = window.size() - (record_bytes.size() - 1);
        lines_before += static_cast<std::size_t>(
            std::count(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(passed), '\n'));
        window.erase(0, passed);
      }
    }
  }
  close(fd);
  return line;
}

void NotifyRecordStored(const Notification& notify, const std::string& record_bytes,
                        const std::string& stored_in, bool side_file) {
  if (notify.choice.program.empty()) return;
  const std::vector<OrderRecord> records = ReadOrderRecords(record_bytes);
  const auto stamped = std::find_if(records.begin(), records.end(),
                                    [](const OrderRecord& r) { return !r.date.empty(); });
  if (stamped == records.end()) return;
  OrderRecord record = *stamped;
  if (record.end != RecordEnd::Saved && !notify.choice.all) return;
  if (side_file) record.file = BaseName(stored_in);

  DetachedProgram program;
  program.path = notify.choice.program;
  program.environment = NotifyEnvironment(notify, record.end, stored_in);
  program.activity_log = notify.activity_log;
  program.node = notify.node;
  program.what = "notification";
  // The record's line in its file takes reading the file, which is the
  // supervisor's work once the caller has gone on.
  const bool full = notify.choice.full_cards;
  program.make_input = [record, record_bytes, stored_in, full]() mutable {
    record.line = RecordLineInFile(stored_in, record_bytes);
    return RecordJson(record, full) + "\n";
  };
  StartDetached(program);
}

}  // namespace vendaric
