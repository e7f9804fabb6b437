// Reading the order log back: lines, record starts (the rule line directly
// followed by a stamp line, or a rule glued to the end of a cut line), and
// each record's body against the door's own layout.
#include "ordering/order_records.h"

#include <cctype>

#include "ordering/card_number.h"
#include "ordering/order_record.h"

namespace vendaric {

namespace {

struct LogLine {
  std::string text;
  bool ended = true;  ///< a line end follows it
};

std::vector<LogLine> SplitLogLines(const std::string& bytes) {
  std::vector<LogLine> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back({bytes.substr(start), false});
      break;
    }
    std::string text = bytes.substr(start, lf - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back({std::move(text), true});
    start = lf + 1;
  }
  return lines;
}

bool Digits(const std::string& s, std::size_t at, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

// The stamp line as the door builds it, " MM-DD-YYYY / (HH:MM:SS)  | name":
// the numbers are read from their places and the line built again from them.
constexpr std::size_t kStampNameAt = 28;

bool IsStamp(const std::string& line) {
  LocalDateTime t;
  if (!Digits(line, 1, 2, t.month) || !Digits(line, 4, 2, t.day) || !Digits(line, 7, 4, t.year) ||
      !Digits(line, 15, 2, t.hour) || !Digits(line, 18, 2, t.minute) || !Digits(line, 21, 2, t.second)) {
    return false;
  }
  return OrderRecordHeader(t, line.substr(kStampNameAt), "")[1] == line;
}

class LogReader {
 public:
  explicit LogReader(const std::string& bytes) : lines_(SplitLogLines(bytes)) {}

  std::vector<OrderRecord> ReadAll();

 private:
  bool StartsAt(std::size_t k) const {
    return k + 1 < lines_.size() && lines_[k].text == kOrderRuleLine && IsStamp(lines_[k + 1].text);
  }
  /// A rule at the end of a cut line, directly followed by a stamp.
  bool GluedAt(std::size_t k) const {
    const std::string& t = lines_[k].text;
    return k + 1 < lines_.size() && t.size() > kOrderRuleLine.size() &&
           t.compare(t.size() - kOrderRuleLine.size(), kOrderRuleLine.size(), kOrderRuleLine) == 0 &&
           IsStamp(lines_[k + 1].text);
  }
  std::size_t ReadRecord(std::size_t k, bool glued);
  std::size_t ReadHeader(OrderRecord& record, std::size_t k);
  void Stray(std::size_t from, std::size_t to);

  std::vector<LogLine> lines_;
  std::vector<OrderRecord> records_;
};

void LogReader::Stray(std::size_t from, std::size_t to) {
  if (from >= to) return;
  OrderRecord fragment;
  fragment.line = from + 1;
  fragment.damage.push_back("lines " + std::to_string(from + 1) + " to " + std::to_string(to) +
                            " belong to no record");
  records_.push_back(std::move(fragment));
}

// Stamp, phone line and the line of one space; returns where the body starts.
std::size_t LogReader::ReadHeader(OrderRecord& r, std::size_t k) {
  const std::string& stamp = lines_[k + 1].text;
  r.date = stamp.substr(1, 10);
  r.time = stamp.substr(15, 8);
  r.caller = stamp.substr(kStampNameAt);
  const OrderLines header = OrderRecordHeader({}, "", "");
  std::size_t h = k + 2;
  if (h < lines_.size() && !StartsAt(h) && !GluedAt(h) && lines_[h].text.rfind(header[2], 0) == 0) {
    r.phone = lines_[h++].text.substr(header[2].size());
  } else {
    r.damage.push_back("no phone line");
  }
  if (h < lines_.size() && !StartsAt(h) && !GluedAt(h) && lines_[h].text == header[3]) ++h;
  else r.damage.push_back("no line of one space after the phone");
  return h;
}

// A card number's answer carries the check's verdict right after the digits.
RecordAnswer Answer(const std::string& prompt, std::string answer) {
  RecordAnswer a{prompt, "", std::nullopt};
  for (const auto& [verdict, passed] : {std::pair{kCardNumberOk, true}, std::pair{kCardNumberError, false}}) {
    if (answer.size() >= verdict.size() &&
        answer.compare(answer.size() - verdict.size(), verdict.size(), verdict) == 0) {
      answer.resize(answer.size() - verdict.size());
      a.card_passed = passed;
      break;
    }
  }
  a.answer = std::move(answer);
  return a;
}

void AddAnswers(OrderRecord& r, const std::vector<std::string>& body, std::size_t count) {
  for (std::size_t i = 0; i < count; i += 2) {
    r.answers.push_back(Answer(body[i], i + 1 < count ? body[i + 1] : std::string()));
  }
}

// Fills the record from the lines after its header; returns how many of them
// belong to it. The closing rule stands after whole pairs of prompt and answer,
// so an answer typed as a row of asterisks is never taken for it.
std::size_t ReadBody(OrderRecord& r, const std::vector<std::string>& body) {
  const OrderLines aborted = AbortedRecordEnd(), call_ended = CallEndedRecordEnd();
  if (!body.empty() && (body[0] == aborted[0] || body[0] == call_ended[0])) {
    const bool closed = body.size() >= 2 && body[1] == kOrderRuleLine;
    r.end = !closed ? RecordEnd::Cut : body[0] == aborted[0] ? RecordEnd::Aborted : RecordEnd::CallEnded;
    return closed ? 2 : 1;
  }
  for (std::size_t j = 0; j < body.size(); j += 2) {
    if (body[j] != kOrderRuleLine) continue;
    if (j == 0) r.damage.push_back("closed without a question");
    AddAnswers(r, body, j);
    r.end = RecordEnd::Saved;
    return j + 1;
  }
  AddAnswers(r, body, body.size());
  r.end = RecordEnd::Cut;
  return body.size();
}

std::size_t LogReader::ReadRecord(std::size_t k, bool glued) {
  OrderRecord r;
  r.line = k + 1;
  r.glued = glued;
  const std::size_t h = ReadHeader(r, k);
  std::size_t e = h;
  while (e < lines_.size() && !StartsAt(e) && !GluedAt(e)) ++e;
  std::vector<std::string> body;
  for (std::size_t i = h; i < e; ++i) body.push_back(lines_[i].text);
  // The text before a glued rule is the end of this record's cut line.
  if (e < lines_.size() && GluedAt(e)) {
    const std::string& t = lines_[e].text;
    body.push_back(t.substr(0, t.size() - kOrderRuleLine.size()));
  }
  const std::size_t used = ReadBody(r, body);
  records_.push_back(std::move(r));
  Stray(h + used, h + body.size());
  return e;
}

std::vector<OrderRecord> LogReader::ReadAll() {
  std::size_t k = 0, stray_from = 0;
  bool after_record = false;
  while (k < lines_.size()) {
    const bool starts = StartsAt(k), glued = !starts && GluedAt(k);
    if (!starts && !glued) {
      ++k;
      after_record = false;
      continue;
    }
    // A glued line reached from stray lines is stray itself up to its rule.
    const bool prefix_taken = after_record && stray_from == k;
    Stray(stray_from, glued && !prefix_taken ? k + 1 : k);
    k = ReadRecord(k, glued);
    stray_from = k;
    after_record = true;
  }
  Stray(stray_from, lines_.size());
  return std::move(records_);
}

}  // namespace

std::optional<bool> OrderRecord::CardCheck() const {
  std::optional<bool> check;
  for (const RecordAnswer& a : answers) {
    if (!a.card_passed) continue;
    check = check.value_or(true) && *a.card_passed;
  }
  return check;
}

std::vector<OrderRecord> ReadOrderRecords(const std::string& bytes) { return LogReader(bytes).ReadAll(); }

std::string MaskCardNumber(const std::string& typed) {
  std::size_t digits = 0;
  for (char c : typed) digits += std::isdigit(static_cast<unsigned char>(c)) ? 1 : 0;
  std::string masked = typed;
  std::size_t seen = 0;
  for (char& c : masked) {
    if (!std::isdigit(static_cast<unsigned char>(c))) continue;
    if (++seen + 4 <= digits) c = '*';
  }
  return masked;
}

const char* RecordEndWord(RecordEnd end) {
  switch (end) {
    case RecordEnd::Saved: return "saved";
    case RecordEnd::Aborted: return "aborted";
    case RecordEnd::CallEnded: return "call ended";
    case RecordEnd::Cut: return "cut";
  }
  return "";
}

}  // namespace vendaric
