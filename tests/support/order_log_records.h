// The order log read back record by record, for tests that hang up, cut or
// crowd the door and must find only whole records, each of one caller.
#pragma once

#include <string>
#include <vector>

namespace vendaric {

/// One record of the log, as the door writes it (see docs/order-log.md).
struct LogRecord {
  enum class Kind { Saved, Aborted, CallEnded } kind = Kind::Saved;
  std::string name;   ///< from the header line, after "| "
  std::string phone;  ///< after " Phone: "
  /// A saved record's lines after the header: prompt, answer, prompt, answer...
  std::vector<std::string> lines;
};

/// The records of a whole log. A log that holds anything but whole records,
/// one after another (a cut record, a line glued to another, a stray byte),
/// leaves its first fault in `fault` and the records read before it.
std::vector<LogRecord> ReadOrderLog(const std::string& bytes, std::string* fault);

}  // namespace vendaric
