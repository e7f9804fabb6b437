// The order log read back into records, for `vendaric orders` and the door's
// notices. The layout is the one the door writes (ordering/record_layout.h); a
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
#include "ordering/record_digest.h"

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
  /// A card number sealed to the sysop's key (answer "" then): its seal and
  /// its last four digits, until a key opens it (card_answer.h).
  std::optional<CardLine> sealed;
  std::size_t answer_line = 0;      ///< the answer's line in its file, 0 when the record ended before it
  /// The text is what is left of a cut line: the record's last line, cut by
  /// the log's end or by the next record glued to it, or a line the reader
  /// cut at kMaxRecordLineBytes. It may hold the first digits of a card
  /// number without its verdict.
  bool prompt_cut = false, answer_cut = false;
};

/// What a record is, wherever its file stands and whatever became of its
/// card lines (docs/order-log.md, "A record's identity"). Moving or renaming
/// a file (a log rotated to LOG.1) changes none of it, nor does a rewrite
/// that changes only card lines (sealing them).
struct RecordIdentity {
  /// SHA-256 of the record's lines in order, each card line (see
  /// OrderRecord::card_lines) counted only as a card line.
  std::string digest;
  /// Its place in its file: 1 for the file's first record (lines that belong
  /// to no record count as one), 2 for the next... Two records alike in every
  /// line but their cards stand at different places.
  std::size_t ordinal = 0;
  /// SHA-256 of the chain of the record before it in the file ("" for the
  /// first) and this record's digest: equal only when this record and every
  /// one before it in the file are alike.
  std::string chain;

  bool operator==(const RecordIdentity&) const = default;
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
  bool caller_cut = false, phone_cut = false;  ///< cut lines, as RecordAnswer::answer_cut
  RecordIdentity identity;
  /// The lines of the record whose text a rewrite of the log may change
  /// without making it another record: each answer that carries a card
  /// number's verdict, and the answer the record was cut in (it may be a card
  /// number cut before its verdict).
  std::vector<std::size_t> card_lines;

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

/// A card number's answer line as the log holds it: the text the caller
/// typed and the check's verdict after it. Nothing when the line carries no
/// verdict. The one reading of a card line: the record's fields, its
/// identity and the masks all go by it.
std::optional<CardAnswer> ReadCardAnswer(std::string_view line);

/// Whether a stream works out each record's identity (RecordIdentity: two
/// SHA-256 a record). The readers that know a record again across runs or
/// rewrites (orders --new, --follow, seal) keep them; a reader that only
/// prints the records leaves them out, and its records' digest and chain are
/// "" (the ordinal is still counted).
enum class RecordIdentities { Kept, Left };

/// The log read as it comes, in pieces of any size: each record is handed on
/// as soon as it is complete, and only the record being read is held, so the
/// memory needed is bounded by the largest record, not by the log. Lines end
/// with CR LF, LF or a lone CR.
class OrderRecordStream {
 public:
  using Sink = std::function<void(OrderRecord&&)>;
  /// `file` is given to every record (OrderRecord::file).
  explicit OrderRecordStream(Sink sink, std::string file = "",
                             RecordIdentities identities = RecordIdentities::Kept);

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
  /// The identity being built for the record or the run of stray lines.
  class Digest {
   public:
    explicit Digest(bool kept) : kept_(kept) {}
    void Add(std::string_view text, bool card);
    RecordIdentity Done(std::size_t ordinal, const std::string& chain_before);

   private:
    void Flush();
    bool kept_;
    Sha256 sha_;
    std::string pending_;
  };
  enum class State { Outside, Stamp, Phone, Space, Body, Ending, Closed };

  void EndLine();
  void Take(Line line, bool opens);
  void Bound(const Line& line, bool opens);
  void Open(const Line& line);
  void TakeBody(const Line& line);
  void Begin(const Line& line, bool glued);
  void CloseRecord(RecordEnd end);
  void Hand(OrderRecord&& record, Digest& digest);
  void CountAnswer(bool cut);
  void EndPrompt();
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
  Digest record_digest_, stray_digest_;
  /// The record's last answer line, counted into its digest once it is known
  /// whether it is a card line (the record may be cut in it).
  std::optional<std::string> answer_text_;
  enum class Last { None, Caller, Phone, Prompt, Answer };
  Last last_ = Last::None;     ///< the record's field its last line went to
  bool prompt_cut_ = false;    ///< the held prompt's line was cut at its bound
  std::size_t handed_ = 0;     ///< records and runs of stray lines handed on
  std::string chain_;          ///< the chain of the last one handed on
};

/// Every record of the log's bytes, in order. Lines that belong to no record
/// come back as a damaged record without a stamp; nothing stops the reading.
std::vector<OrderRecord> ReadOrderRecords(const std::string& bytes);

/// "saved", "aborted", "call ended", "cut".
const char* RecordEndWord(RecordEnd end);

}  // namespace vendaric
