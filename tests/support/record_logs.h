// Order log bytes for the tests of the log's readers: records built with
// the door's own layout functions, and logs damaged in each way the reader
// must get through, with what it must make of them.
#pragma once

#include <string>
#include <vector>

#include "ordering/record_reader.h"

namespace vendaric {

/// A saved record of the caller `name` (12-23-2026 18:05:09, phone
/// 555-0199): "Ship to?" answered `answer`, a card number that passed.
std::string SavedRecord(const std::string& name, const std::string& answer);
/// A record of the caller `name` who chose not to save (12-23-2026 18:06:00).
std::string AbortedRecord(const std::string& name);
/// The record's bytes up to (not including) the given text.
std::string CutBefore(const std::string& record, const std::string& text);

/// A caller's answer that looks like the rule line.
inline const std::string kAsteriskAnswer(74, '*');

/// What the reader must make of one record of a damaged log.
struct Seen {
  RecordEnd end;
  bool glued = false;
  bool damaged = false;
  bool stamped = true;
};

struct DamagedLog {
  std::string what;
  std::string bytes;
  std::vector<Seen> records;
};

/// Every kind of damage: a cut record, a glued one, answers of asterisks,
/// stray lines, a stamp that is not one, lost lines.
const std::vector<DamagedLog>& DamagedLogs();

}  // namespace vendaric
