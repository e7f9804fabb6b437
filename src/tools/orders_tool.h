// `vendaric orders`: the order log as records, for the sysop's eyes or for a
// spreadsheet or a script.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ordering/printed_record.h"
#include "ordering/record_reader.h"
#include "ordering/sealed_box.h"

namespace vendaric {

/// The tool's line in the door's list of tools: both its forms on one line,
/// where its usage text (-h) gives each a line of its own.
inline constexpr char kOrdersListed[] =
    "orders [LOG | CONFIG] [--csv | --json] [--since DATE] [--full] [--key KEYFILE] [--follow | --new[=NAME]] | --record FILE";

enum class OrdersFormat { Text, Csv, Json };

struct OrdersOptions {
  OrdersFormat format = OrdersFormat::Text;
  bool full = false;         ///< card numbers whole instead of their last four digits
  int since = 0;             ///< YYYYMMDD: records dated earlier are left out; 0 none
  bool follow = false;       ///< records as they are appended: JSON one object a line, no summary
  /// --new[=NAME]: only the records no earlier run with that mark printed;
  /// the mark's NAME, "" for the log's own mark.
  std::optional<std::string> mark = std::nullopt;
  std::optional<SealKeyPair> key = std::nullopt;  ///< --key: the secret key that opens sealed cards
};

/// True when --since keeps the record (always for lines of no record).
bool SinceKeeps(const OrderRecord& record, int since);

/// The CSV header's columns: as many question pairs as the longest record
/// has, and the file column when any record comes from a side file.
struct CsvColumns {
  std::size_t questions = 0;
  bool file = false;
  void Take(const OrderRecord& record);
};

/// Prints records one at a time as they are read, in the chosen form. Card
/// numbers are masked unless options.full.
class OrdersPrinter {
 public:
  /// Sealed cards are opened with options.key; `err` hears of each card the
  /// key does not open, and of sealed cards --full cannot show without a key.
  OrdersPrinter(const OrdersOptions& options, const CsvColumns& columns, std::ostream& out,
                std::ostream* err = nullptr)
      : options_(options), columns_(columns), out_(out), err_(err) {}
  /// The CSV header, or the JSON list's opening.
  void Begin();
  /// One record, unless --since leaves it out.
  void Print(const OrderRecord& record);
  /// The JSON list's end, or the text's summary line.
  void End();
  /// Sealed cards the key did not open (another key's, or a changed seal).
  std::size_t Unopened() const { return unopened_; }

 private:
  OrderRecord Opened(const OrderRecord& record);

  OrdersOptions options_;
  CsvColumns columns_;
  std::ostream& out_;
  std::ostream* err_;
  std::size_t unopened_ = 0;
  bool told_key_needed_ = false;
  std::size_t printed_ = 0, whole_ = 0, glued_ = 0, damaged_ = 0;
  std::size_t ends_[4] = {};
};

/// One record in the text form, as `vendaric orders` prints it.
void PrintRecordText(const PrintedRecord& record, std::ostream& out);

/// Writes the records in the chosen form. Card numbers are masked unless full.
void PrintOrders(const std::vector<OrderRecord>& records, const OrdersOptions& options,
                 std::ostream& out);

/// Reads the log and its side files and prints their records; the tool's exit status.
int ReadOrders(const std::string& log, const OrdersOptions& options, std::ostream& out, std::ostream& err);
/// --follow: prints the records appended to the log and its side files until
/// SIGINT or SIGTERM (then 0), following a new file under each name.
int FollowOrders(const std::string& log, const OrdersOptions& options, std::ostream& out, std::ostream& err);

/// --new: the records of the log and its side files that no earlier run with
/// the same mark printed, and nothing at all when there are none; then the
/// mark (MarkPath) holds where this run stopped, once the output is written
/// whole. A log rotated since (renamed to RotatedLog) is read on from the
/// place the mark holds in it.
int NewOrders(const std::string& log, const OrdersOptions& options, std::ostream& out, std::ostream& err);
/// The mark of --new (name "") or --new=NAME beside the log: LOG.mark, LOG.mark.NAME.
std::string MarkPath(const std::string& log, const std::string& name);
/// The name a rotation gives the log: LOG.1.
std::string RotatedLog(const std::string& log);

/// The tool: `vendaric orders [LOG | CONFIG] [--csv | --json] [--since DATE] [--full] [--key KEYFILE]
/// [--follow | --new[=NAME]]`,
/// or `vendaric orders --record FILE` (- for standard input).
int RunOrders(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vendaric
