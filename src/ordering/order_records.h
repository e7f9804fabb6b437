// The order log read back into records, for `vendaric orders` and the door's
// notices. The layout is
// the one the door writes (ordering/order_record.h); a record begins with the
// rule line directly followed by its stamp line, so a caller's answer typed as
// a row of asterisks never passes for a record's end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vendaric {

/// How a record ended in the log.
enum class RecordEnd {
  Saved,      ///< its answers and the closing rule
  Aborted,    ///< "Aborted by user..." and the rule
  CallEnded,  ///< the call ended before the save question was answered
  Cut,        ///< no closing rule: the log ends, or the next record begins, first
};

struct RecordAnswer {
  std::string prompt;
  std::string answer;               ///< as typed, without a card number's verdict
  std::optional<bool> card_passed;  ///< for a card number: its check verdict
};

struct OrderRecord {
  std::size_t line = 0;             ///< the record's first line in its file
  std::string file;                 ///< the side file it was read from, "" the log itself
  std::string date;                 ///< MM-DD-YYYY, "" when the record has no stamp
  std::string time;                 ///< HH:MM:SS
  std::string caller;
  std::string phone;
  std::vector<RecordAnswer> answers;
  RecordEnd end = RecordEnd::Cut;
  bool glued = false;               ///< its rule stands at the end of the line before
  std::vector<std::string> damage;  ///< what is out of the door's layout, "" none

  /// Passed when every card number passed, failed when one did not; nothing
  /// when the record holds no card number.
  std::optional<bool> CardCheck() const;
  bool Damaged() const { return !damage.empty(); }
};

/// Every record of the log's bytes, in order. Lines that belong to no record
/// come back as a damaged record without a stamp; nothing stops the reading.
std::vector<OrderRecord> ReadOrderRecords(const std::string& bytes);

/// A card number with every digit but the last four masked by '*'.
std::string MaskCardNumber(const std::string& typed);

/// "saved", "aborted", "call ended", "cut".
const char* RecordEndWord(RecordEnd end);

}  // namespace vendaric
