// The order log read back into records, for `vendaric orders` and the door's
// notices. The layout is the one the door writes (ordering/order_record.h); a
// record begins with the rule line directly followed by its stamp line, so a
// caller's answer typed as a row of asterisks never passes for a record's end.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ordering/card_answer.h"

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
  std::string answer;               ///< as typed; a card number without its verdict ("" while sealed)
  std::optional<CardLine> card;     ///< for a card number: its verdict, and its seal when sealed
  std::size_t line = 0;             ///< the answer's line in its file; 0 for an answer the record lacks

  /// For a card number: its check verdict (none for a card cut before it).
  std::optional<bool> CardPassed() const {
    return card && !card->cut ? std::optional<bool>(card->passed) : std::nullopt;
  }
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

/// A line longer than this is kept to its first bytes and marked damaged;
/// the door's longest line (a prompt of a configuration of at most 1 MiB) is
/// shorter.
inline constexpr std::size_t kMaxRecordLineBytes = std::size_t{1} << 20;
/// A record that grows past this many lines or bytes is not one the door
/// wrote (at most 45 lines, under 2 MiB): it is closed as cut there, and the
/// lines after it up to the next record belong to no record.
inline constexpr std::size_t kMaxRecordLines = 1000;
inline constexpr std::size_t kMaxRecordBytes = std::size_t{4} << 20;

/// The log read as it comes, in pieces of any size: each record is handed on
/// as soon as it is complete, and only the record being read is held, so the
/// memory needed is bounded by the largest record, not by the log. Lines end
/// with CR LF, LF or a lone CR.
class OrderRecordStream {
 public:
  using Sink = std::function<void(OrderRecord&&)>;
  /// `file` is given to every record (OrderRecord::file).
  explicit OrderRecordStream(Sink sink, std::string file = "");

  void Feed(std::string_view bytes);
  /// For a log still being written, at its present end: a rule line that
  /// ends the bytes so far closes its record now, rather than waiting to see
  /// whether a stamp follows it. What is not complete stays.
  void Settle();
  /// The end of the bytes: the last line and record are taken as they stand.
  void Finish();
  /// Lines ended so far.
  std::size_t Lines() const { return lines_; }

 private:
  struct Line {
    std::string text;
    std::size_t number = 0;  ///< 1 for the file's first line
    bool overlong = false;   ///< longer than kMaxRecordLineBytes; the rest is left out
  };
  enum class State { Outside, Stamp, Phone, Space, Body, Ending, Closed };

  void EndLine();
  void Take(Line line, bool opens);
  void Bound(const Line& line, bool opens);
  void Open(const Line& line);
  void TakeBody(const Line& line);
  void Begin(const Line& line, bool glued);
  void CloseRecord(RecordEnd end);
  void Stray(const Line& line);
  void EmitStrays();

  Sink sink_;
  std::string file_;
  std::vector<std::string> header_;  ///< the door's header lines without a stamp's facts
  std::string text_;           ///< the line being read
  bool overlong_ = false;
  bool skip_lf_ = false;       ///< a CR ended the last line: an LF right after it belongs to it
  std::size_t lines_ = 0;      ///< lines ended so far
  std::optional<Line> held_;   ///< a rule line, until the next line says whether it opens a record
  State state_ = State::Outside;
  OrderRecord record_;
  std::size_t body_lines_ = 0, record_lines_ = 0, record_bytes_ = 0;
  std::optional<std::string> prompt_;  ///< a prompt whose answer is still to come
  RecordEnd ending_ = RecordEnd::Cut;  ///< what the record's ending line says, in State::Ending
  std::size_t stray_from_ = 0, stray_to_ = 0;  ///< lines that belong to no record, 0 none
};

/// Every record of the log's bytes, in order. Lines that belong to no record
/// come back as a damaged record without a stamp; nothing stops the reading.
std::vector<OrderRecord> ReadOrderRecords(const std::string& bytes);

/// "saved", "aborted", "call ended", "cut".
const char* RecordEndWord(RecordEnd end);

}  // namespace vendaric
