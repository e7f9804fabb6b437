// Reading the order log back into whole records.
#include "support/order_log_records.h"

#include <regex>

#include "support/temp_folder.h"

namespace vendaric {
namespace {

// Parses an order log strictly and stops at the first fault. ReadOrderLog checks how the file
// ends, splits it into lines and calls ReadRecord until the lines run out, each successful call
// moving `at` past one record. If no fault has turned up by then, a last pass over the raw bytes
// looks for stray control characters.
const std::string kRule(74, '*');
// Matched against the whole line, so extra text before the date fails; the one group takes all
// that follows "| " as the name, which may be empty.
const std::regex kHeader(R"( \d\d-\d\d-\d{4} / \(\d\d:\d\d:\d\d\)  \| (.*))");

// The record that starts at lines[at]; moves `at` past it. False, with the
// fault, when the lines there are no whole record.
bool ReadRecord(const std::vector<std::string>& lines, std::size_t& at, LogRecord& record,
                std::string& fault) {
  const std::size_t start = at;
  // Null past the end of the log, so a record cut short becomes a fault below instead of a read
  // out of range.
  auto line = [&](std::size_t k) -> const std::string* {
    return start + k < lines.size() ? &lines[start + k] : nullptr;
  };
  std::smatch header;
  const std::string where = "the record at line " + std::to_string(start + 1);
  if (line(0) == nullptr || *line(0) != kRule) return fault = where + ": no opening rule", false;
  if (line(1) == nullptr || !std::regex_match(*line(1), header, kHeader)) {
    return fault = where + ": no header line", false;
  }
  record.name = header[1];
  if (line(2) == nullptr || line(2)->rfind(" Phone: ", 0) != 0)
    return fault = where + ": no phone", false;
  // The " Phone: " label is 8 characters long.
  record.phone = line(2)->substr(8);
  if (line(3) == nullptr || *line(3) != " ") return fault = where + ": no blank line", false;
  std::size_t k = 4;
  for (; line(k) != nullptr && *line(k) != kRule; ++k) {
    // A rule inside a line is a record glued to a cut one (no answer is that long).
    if (line(k)->find(kRule) != std::string::npos) return fault = where + ": a rule inside a line", false;
    record.lines.push_back(*line(k));
  }
  if (line(k) == nullptr) return fault = where + ": no closing rule", false;
  // The closing rule is consumed too, and the next record must open with its own. With start 0 and
  // two question lines, k stops at 6 and `at` becomes 7.
  at = start + k + 1;
  if (record.lines.size() == 1 && record.lines[0] == "Aborted by user...") {
    record.kind = LogRecord::Kind::Aborted;
  } else if (record.lines.size() == 1 &&
             record.lines[0] == "Call ended before the order was saved...") {
    // Both notices count only as the record's sole line; anything else must be prompt and answer
    // pairs, so no lines or an odd number is a fault.
    record.kind = LogRecord::Kind::CallEnded;
  } else if (record.lines.empty() || record.lines.size() % 2 != 0) {
    return fault = where + ": " + std::to_string(record.lines.size()) + " lines of questions",
           false;
  }
  // The kind already carries the notice, so `lines` holds nothing but questions and answers.
  if (record.kind != LogRecord::Kind::Saved) record.lines.clear();
  return true;
}

}  // namespace

std::vector<LogRecord> ReadOrderLog(const std::string& bytes, std::string* fault) {
  std::string found;
  std::vector<LogRecord> records;
  // One byte is too short for the CR LF comparison below and gets its own fault; an empty log is
  // valid and gives no records.
  if (!bytes.empty() && bytes.size() < 2) found = "a log of one byte";
  if (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) {
    found = "the log does not end in CR LF";
  }
  const std::vector<std::string> lines = SplitCrLfLines(bytes);
  for (std::size_t at = 0; found.empty() && at < lines.size();) {
    LogRecord record;
    if (!ReadRecord(lines, at, record, found)) break;
    records.push_back(std::move(record));
  }
  for (std::size_t i = 0; found.empty() && i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // CR and LF pass only as a pair, so a lone one is reported as a control byte.
    const bool line_end = (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ||
                          (b == '\n' && i > 0 && bytes[i - 1] == '\r');
    if ((b < 0x20 || b == 0x7F) && !line_end) found = "a control byte at byte " + std::to_string(i);
  }
  if (fault != nullptr) *fault = found;
  return records;
}

}  // namespace vendaric
