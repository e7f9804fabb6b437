// The three forms of `vendaric orders`: text for the sysop, CSV and JSON.
// Each prints only a record's printed texts (ordering/printed_record.h), so
// the masking of card numbers is the same in all three.
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "ordering/printed_record.h"
#include "ordering/record_json.h"
#include "tools/orders_tool.h"

namespace vendaric {

namespace {

// "MM-DD-YYYY" as YYYYMMDD, 0 when the record has no date.
int DateKey(const std::string& date) {
  if (date.size() != 10) return 0;
  // The year leads so that later dates give larger numbers: "03-09-2024" becomes 20240000 + 300 +
  // 9 = 20240309.
  return std::atoi(date.substr(6, 4).c_str()) * 10000 + std::atoi(date.substr(0, 2).c_str()) * 100 +
         std::atoi(date.substr(3, 2).c_str());
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& p : parts) text += (text.empty() ? "" : "; ") + p;
  return text;
}

std::string Where(const PrintedRecord& r) {
  return std::to_string(r.line) + (r.file.empty() ? "" : " of " + r.file);
}

}  // namespace

void PrintRecordText(const PrintedRecord& r, std::ostream& out) {
  if (r.date.empty()) {
    out << "Line " << Where(r) << ": damaged: " << Joined(r.damage) << "\n";
    return;
  }
  out << "Record at line " << Where(r) << ": " << r.date << " " << r.time << ", " << r.caller
      << (r.phone.empty() ? ", no phone" : ", phone " + r.phone) << ": " << r.ended;
  if (r.card_check) out << ", card check " << CheckWord(r.card_check);
  if (r.glued) out << ", glued to the end of the line before";
  if (!r.damage.empty()) out << ", damaged: " << Joined(r.damage);
  out << "\n";
  for (const PrintedAnswer& a : r.answers) {
    out << "  " << a.prompt << "\n    " << a.answer;
    if (a.card_passed) out << "  (card check " << CheckWord(a.card_passed) << ")";
    out << "\n";
  }
}

namespace {

// A cell as a spreadsheet opens it: one that begins as a formula would
// (=, +, -, @, a tab or a CR) gets a leading apostrophe, so a caller's
// =HYPERLINK(...) is shown as text and never run; then quoted where needed.
std::string Csv(const std::string& text) {
  const std::string cell = !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos
                               ? "'" + text
                               : text;
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

void CsvHeader(const CsvColumns& columns, std::ostream& out) {
  out << "line,date,time,caller,phone,ended,card_check,glued,damage";
  if (columns.file) out << ",file";
  // Question numbers start at 1 in the header, while the answers in CsvRow are indexed from 0.
  for (std::size_t q = 1; q <= columns.questions; ++q) out << ",prompt_" << q << ",answer_" << q;
  out << "\r\n";
}

void CsvRow(const OrderRecord& record, const CsvColumns& columns, bool full, std::ostream& out) {
  const PrintedRecord r = PrintedForm(record, full);
  // A copy, because r is const and a note may be added to the list before it is joined.
  std::vector<std::string> damage = r.damage;
  // Every row has the header's fields: a record with more answers than the
  // columns (never one the door wrote) says so, and keeps those that fit.
  if (r.answers.size() > columns.questions) {
    // With 20 columns, a record of 23 answers gets the note "3 answers more than the columns".
    damage.push_back(std::to_string(r.answers.size() - columns.questions) + " answers more than the columns");
  }
  out << r.line << "," << IsoDate(r.date) << "," << r.time << "," << Csv(r.caller) << "," << Csv(r.phone) << ","
      << r.ended << "," << CheckWord(r.card_check) << "," << (r.glued ? "yes" : "") << "," << Csv(Joined(damage));
  if (columns.file) out << "," << Csv(r.file);
  for (std::size_t q = 0; q < columns.questions; ++q) {
    // Missing answers are filled with an empty prompt and an empty answer, so a record of two
    // answers under three question pairs ends in ",,".
    if (q < r.answers.size()) out << "," << Csv(r.answers[q].prompt) << "," << Csv(r.answers[q].answer);
    else out << ",,";
  }
  out << "\r\n";
}

void OrdersPrinter::Begin() {
  if (options_.format == OrdersFormat::Csv) CsvHeader(columns_, out_);
  // The list is opened here and closed in End. When following, each object stands on its own line
  // and there is no list.
  if (options_.format == OrdersFormat::Json && !options_.follow) out_ << "[";
}

bool SinceKeeps(const OrderRecord& r, int since) {
  // A fragment without a date is always shown: damage is never filtered away.
  return since == 0 || r.date.empty() || DateKey(r.date) >= since;
}

void CsvColumns::Take(const OrderRecord& r) {
  // Both columns only grow, so the records can be taken in any order.
  questions = std::max(questions, r.answers.size());
  file = file || !r.file.empty();
}

// The record with its sealed cards opened by the key; a card the key does
// not open keeps its last four digits and is named on standard error.
OrderRecord OrdersPrinter::Opened(const OrderRecord& record) {
  OrderRecord r = record;
  for (std::size_t q = 0; q < r.answers.size(); ++q) {
    RecordAnswer& a = r.answers[q];
    if (!a.sealed) continue;
    if (!options_.key) {
      if (options_.full && !told_key_needed_ && err_ != nullptr) {
        *err_ << "vendaric orders: sealed card numbers show only their last four digits; give the secret key "
                 "(--key KEYFILE) to see them whole\n";
      }
      told_key_needed_ = told_key_needed_ || options_.full;
      continue;
    }
    if (std::optional<std::string> typed = OpenCardSeal(a.sealed->seal, *options_.key)) {
      a.answer = std::move(*typed);
      a.sealed.reset();
      continue;
    }
    ++unopened_;
    if (err_ != nullptr) {
      *err_ << "vendaric orders: record at line " << r.line << (r.file.empty() ? "" : " of " + r.file)
            << ", answer " << q + 1 << ": the sealed card does not open with this key (another key's, or changed)\n";
    }
  }
  return r;
}

void OrdersPrinter::Print(const OrderRecord& record) {
  if (!SinceKeeps(record, options_.since)) return;
  const bool sealed = std::any_of(record.answers.begin(), record.answers.end(),
                                  [](const RecordAnswer& a) { return a.sealed.has_value(); });
  OrderRecord opened;
  if (sealed) opened = Opened(record);
  const OrderRecord& r = sealed ? opened : record;
  if (!r.date.empty()) ++whole_, ++ends_[static_cast<int>(r.end)];
  glued_ += r.glued ? 1 : 0;
  damaged_ += r.Damaged() ? 1 : 0;
  // Each record goes out in one write.
  std::ostringstream text;
  switch (options_.format) {
    case OrdersFormat::Csv:
      CsvRow(r, columns_, options_.full, text);
      break;
    case OrdersFormat::Json:
      if (options_.follow) text << RecordJson(r, options_.full) << "\n";
      else text << (printed_ ? ",\n " : "\n ") << RecordJson(r, options_.full);
      break;
    case OrdersFormat::Text:
      PrintRecordText(PrintedForm(r, options_.full), text);
      break;
  }
  ++printed_;
  const std::string bytes = text.str();
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (options_.follow) out_.flush();
}

void OrdersPrinter::End() {
  if (options_.follow) return;
  // With no records, Begin's bracket and this one still make a valid empty list.
  if (options_.format == OrdersFormat::Json) out_ << "\n]\n";
  if (options_.format != OrdersFormat::Text) return;
  out_ << whole_ << (whole_ == 1 ? " record: " : " records: ") << ends_[0] << " saved, " << ends_[1]
       << " aborted, " << ends_[2] << " call ended, " << ends_[3] << " cut; " << glued_ << " glued, " << damaged_
       << " damaged\n";
}

void PrintOrders(const std::vector<OrderRecord>& records, const OrdersOptions& options, std::ostream& out) {
  CsvColumns columns;
  for (const OrderRecord& r : records) {
    // The same test as in Print, so that a record left out by date does not widen the header.
    if (SinceKeeps(r, options.since)) columns.Take(r);
  }
  // The printer keeps its own copy of the columns, so they must be complete before it is made.
  OrdersPrinter printer(options, columns, out);
  printer.Begin();
  for (const OrderRecord& r : records) printer.Print(r);
  printer.End();
}

}  // namespace vendaric
