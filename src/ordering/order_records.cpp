// Reading the order log back: lines, record starts (the rule line directly
// followed by a stamp line, or a rule glued to the end of a cut line), and
// each record's body against the door's own layout, one line at a time.
#include "ordering/order_records.h"

#include <cctype>

#include "ordering/order_record.h"

namespace vendaric {

namespace {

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

bool EndsWithRule(const std::string& t) {
  return t.size() >= kOrderRuleLine.size() &&
         t.compare(t.size() - kOrderRuleLine.size(), kOrderRuleLine.size(), kOrderRuleLine) == 0;
}

// A card number's answer carries the check's verdict at the end of its line.
RecordAnswer Answer(const std::string& prompt, std::string answer, std::size_t line = 0) {
  std::optional<CardLine> card = ReadCardLine(answer);
  if (card) answer = card->typed;
  return {prompt, std::move(answer), std::move(card), line};
}

}  // namespace

OrderRecordStream::OrderRecordStream(Sink sink, std::string file)
    : sink_(std::move(sink)), file_(std::move(file)), header_(OrderRecordHeader({}, "", "")) {}

void OrderRecordStream::Feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (skip_lf_) {
      skip_lf_ = false;
      if (bytes[i] == '\n') {
        ++i;
        continue;
      }
    }
    std::size_t j = i;
    while (j < bytes.size() && bytes[j] != '\n' && bytes[j] != '\r') ++j;
    const std::size_t room = kMaxRecordLineBytes - text_.size();
    if (j - i > room) overlong_ = true;
    text_.append(bytes.data() + i, std::min(j - i, room));
    if (j == bytes.size()) break;
    skip_lf_ = bytes[j] == '\r';
    EndLine();
    i = j + 1;
  }
}

void OrderRecordStream::Settle() {
  if (!held_) return;
  Line held = std::move(*held_);
  held_.reset();
  Take(std::move(held), false);
}

void OrderRecordStream::Finish() {
  if (!text_.empty() || overlong_) EndLine();
  Settle();
  switch (state_) {
    case State::Outside:
    case State::Closed:
      break;
    case State::Stamp:
    case State::Phone:
      record_.damage.push_back("no phone line");
      [[fallthrough]];
    case State::Space:
      record_.damage.push_back("no line of one space after the phone");
      [[fallthrough]];
    case State::Body:
    case State::Ending:
      if (prompt_) record_.answers.push_back(Answer(*prompt_, ""));
      CloseRecord(RecordEnd::Cut);
      break;
  }
  EmitStrays();
  state_ = State::Outside;
}

void OrderRecordStream::EndLine() {
  Line line{std::move(text_), ++lines_, overlong_};
  text_.clear();
  overlong_ = false;
  // A rule line opens a record only when a stamp follows it.
  if (held_) {
    Line held = std::move(*held_);
    held_.reset();
    Take(std::move(held), IsStamp(line.text));
  }
  if (EndsWithRule(line.text)) held_ = std::move(line);
  else Take(std::move(line), false);
}

void OrderRecordStream::Stray(const Line& line) {
  if (stray_from_ == 0) stray_from_ = line.number;
  stray_to_ = line.number;
}

void OrderRecordStream::EmitStrays() {
  if (stray_from_ == 0) return;
  OrderRecord fragment;
  fragment.line = stray_from_;
  fragment.file = file_;
  fragment.damage.push_back("lines " + std::to_string(stray_from_) + " to " + std::to_string(stray_to_) +
                            " belong to no record");
  stray_from_ = stray_to_ = 0;
  sink_(std::move(fragment));
}

void OrderRecordStream::CloseRecord(RecordEnd end) {
  record_.end = end;
  prompt_.reset();
  state_ = State::Closed;
  sink_(std::move(record_));
  record_ = OrderRecord();
}

void OrderRecordStream::Begin(const Line& line, bool glued) {
  record_ = OrderRecord();
  record_.line = line.number;
  record_.file = file_;
  record_.glued = glued;
  body_lines_ = 0;
  record_lines_ = 1;
  record_bytes_ = line.text.size();
  state_ = State::Stamp;
}

// Keeps a record within its bounds, and counts the line into it.
void OrderRecordStream::Bound(const Line& line, bool opens) {
  if (state_ == State::Outside || state_ == State::Closed) return;
  if (state_ != State::Stamp && !opens &&
      (record_lines_ >= kMaxRecordLines || record_bytes_ + line.text.size() > kMaxRecordBytes)) {
    if (prompt_) record_.answers.push_back(Answer(*prompt_, ""));
    record_.damage.push_back("longer than any record the door writes: read to line " +
                             std::to_string(line.number - 1) + ", the lines after it belong to no record");
    return CloseRecord(RecordEnd::Cut);
  }
  ++record_lines_;
  record_bytes_ += line.text.size();
  if (line.overlong) {
    record_.damage.push_back("line " + std::to_string(line.number) + " is longer than " +
                             std::to_string(kMaxRecordLineBytes >> 20) + " MiB: its end is left out");
  }
}

// A record opens at the line: the one being read ends (what stands before a
// glued rule is the end of its cut line, or of no record), and the lines
// before that belong to no record are reported.
void OrderRecordStream::Open(const Line& line) {
  if (state_ == State::Phone) record_.damage.push_back("no phone line");
  if (state_ == State::Phone || state_ == State::Space) {
    record_.damage.push_back("no line of one space after the phone");
    state_ = State::Body;
  }
  const bool glued = line.text != kOrderRuleLine;
  if (glued) {
    const Line prefix{line.text.substr(0, line.text.size() - kOrderRuleLine.size()), line.number, line.overlong};
    if (state_ == State::Body || state_ == State::Ending) TakeBody(prefix);
    else Stray(prefix);
  }
  if (state_ == State::Body || state_ == State::Ending) {
    if (prompt_) record_.answers.push_back(Answer(*prompt_, ""));
    CloseRecord(RecordEnd::Cut);
  }
  EmitStrays();
  Begin(line, glued);
}

void OrderRecordStream::Take(Line line, bool opens) {
  Bound(line, opens);
  // The stamp line is the record's own, whatever follows it.
  if (opens && state_ != State::Stamp) return Open(line);
  switch (state_) {
    case State::Outside:
    case State::Closed:
      return Stray(line);
    case State::Stamp:
      record_.date = line.text.substr(1, 10);
      record_.time = line.text.substr(15, 8);
      record_.caller = line.text.substr(kStampNameAt);
      state_ = State::Phone;
      return;
    case State::Phone:
      state_ = State::Space;
      if (line.text.rfind(header_[2], 0) == 0) {
        record_.phone = line.text.substr(header_[2].size());
        return;
      }
      record_.damage.push_back("no phone line");
      [[fallthrough]];
    case State::Space:
      state_ = State::Body;
      if (line.text == header_[3]) return;
      record_.damage.push_back("no line of one space after the phone");
      [[fallthrough]];
    case State::Body:
    case State::Ending:
      return TakeBody(line);
  }
}

// The body's lines: pairs of prompt and answer up to the closing rule, or the
// line that says the record was aborted or its call ended, and the rule. The
// closing rule stands after whole pairs, so an answer typed as a row of
// asterisks is never taken for it.
void OrderRecordStream::TakeBody(const Line& line) {
  const std::size_t j = body_lines_++;
  if (state_ == State::Ending) {
    if (line.text == kOrderRuleLine) return CloseRecord(ending_);
    CloseRecord(RecordEnd::Cut);
    return Stray(line);
  }
  if (j == 0 && (line.text == kOrderAbortedLine || line.text == kOrderCallEndedLine)) {
    ending_ = line.text == kOrderAbortedLine ? RecordEnd::Aborted : RecordEnd::CallEnded;
    state_ = State::Ending;
    return;
  }
  if (j % 2 == 1) {
    record_.answers.push_back(Answer(*prompt_, line.text, line.number));
    prompt_.reset();
    return;
  }
  if (line.text != kOrderRuleLine) {
    prompt_ = line.text;
    return;
  }
  if (j == 0) record_.damage.push_back("closed without a question");
  CloseRecord(RecordEnd::Saved);
}

std::optional<bool> OrderRecord::CardCheck() const {
  std::optional<bool> check;
  for (const RecordAnswer& a : answers) {
    if (!a.CardPassed()) continue;
    check = check.value_or(true) && *a.CardPassed();
  }
  return check;
}

std::vector<OrderRecord> ReadOrderRecords(const std::string& bytes) {
  std::vector<OrderRecord> records;
  OrderRecordStream stream([&records](OrderRecord&& r) { records.push_back(std::move(r)); });
  stream.Feed(bytes);
  stream.Finish();
  return records;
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
