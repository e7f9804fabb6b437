// Reading the order log back: lines, record starts (the rule line directly
// followed by a stamp line, or a rule glued to the end of a cut line), and
// each record's body against the door's own layout, one line at a time.
#include "ordering/record_reader.h"

#include <cctype>

#include "ordering/card_number.h"
#include "ordering/record_layout.h"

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
  // A stamp cut before the caller's name (a file-size limit cutting a save)
  // is no stamp: its name would start past its end.
  if (line.size() < kStampNameAt) return false;
  LocalDateTime t;
  if (!Digits(line, 1, 2, t.month) || !Digits(line, 4, 2, t.day) || !Digits(line, 7, 4, t.year) ||
      !Digits(line, 15, 2, t.hour) || !Digits(line, 18, 2, t.minute) || !Digits(line, 21, 2, t.second)) {
    return false;
  }
  return OrderRecordHeader(t, line.substr(kStampNameAt), "")[1] == line;
}

RecordAnswer Answer(const std::string& prompt, std::string answer) {
  RecordAnswer a;
  a.prompt = prompt;
  if (std::optional<CardLine> sealed = ReadCardLine(answer); sealed && sealed->Sealed()) {
    // A sealed card cut before its verdict has none to tell.
    if (!sealed->cut) a.card_passed = sealed->passed;
    a.sealed = std::move(sealed);
  } else if (const std::optional<CardAnswer> card = ReadCardAnswer(answer)) {
    a.answer = card->typed;
    a.card_passed = card->passed;
  } else {
    a.answer = std::move(answer);
  }
  return a;
}

}  // namespace

// A card number's answer carries the check's verdict right after the digits.
std::optional<CardAnswer> ReadCardAnswer(std::string_view line) {
  for (const auto& [verdict, passed] : {std::pair{kCardNumberOk, true}, std::pair{kCardNumberError, false}}) {
    if (line.ends_with(verdict)) return CardAnswer{std::string(line.substr(0, line.size() - verdict.size())), passed};
  }
  return std::nullopt;
}

// The digest's input: each line's text and a line feed, a card line a
// carriage return alone. A line's text holds neither, so the input is
// unambiguous. Small lines are gathered before they are hashed.
void OrderRecordStream::Digest::Add(std::string_view text, bool card) {
  if (!kept_) return;
  constexpr std::size_t kGathered = 4096;
  if (card) {
    pending_ += '\r';
  } else if (text.size() >= kGathered) {
    Flush();
    sha_.Add(text);
    pending_ += '\n';
  } else {
    pending_.append(text);
    pending_ += '\n';
  }
  if (pending_.size() >= kGathered) Flush();
}

void OrderRecordStream::Digest::Flush() {
  sha_.Add(pending_);
  pending_.clear();
}

RecordIdentity OrderRecordStream::Digest::Done(std::size_t ordinal, const std::string& chain_before) {
  RecordIdentity id;
  if (!kept_) {
    id.ordinal = ordinal;
    return id;
  }
  Flush();
  id.digest = sha_.Hex();
  sha_ = Sha256();
  id.ordinal = ordinal;
  Sha256 chain;
  chain.Add(chain_before);
  chain.Add(id.digest);
  id.chain = chain.Hex();
  return id;
}

void OrderRecordStream::Hand(OrderRecord&& record, Digest& digest) {
  record.identity = digest.Done(++handed_, chain_);
  chain_ = record.identity.chain;
  sink_(std::move(record));
}

// A prompt whose answer never came: the record ends with it.
void OrderRecordStream::EndPrompt() {
  if (!prompt_) return;
  record_.answers.push_back(Answer(*prompt_, ""));
  record_.answers.back().prompt_cut = prompt_cut_;
  prompt_.reset();
}

// The record's last answer line goes into its digest once the next line of
// the record, or its end, says whether it may be a card line.
void OrderRecordStream::CountAnswer(bool cut) {
  if (!answer_text_) return;
  const bool card = cut || ReadCardAnswer(*answer_text_).has_value();
  record_digest_.Add(*answer_text_, card);
  if (card) record_.card_lines.push_back(record_.answers.back().answer_line);
  answer_text_.reset();
}

OrderRecordStream::OrderRecordStream(Sink sink, std::string file, RecordIdentities identities)
    : sink_(std::move(sink)),
      file_(std::move(file)),
      header_(OrderRecordHeader({}, "", "")),
      record_digest_(identities == RecordIdentities::Kept),
      stray_digest_(identities == RecordIdentities::Kept) {}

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
      EndPrompt();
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
  if (line.text.ends_with(kOrderRuleLine)) held_ = std::move(line);
  else Take(std::move(line), false);
}

void OrderRecordStream::Stray(const Line& line) {
  if (stray_from_ == 0) stray_from_ = line.number;
  stray_to_ = line.number;
  stray_digest_.Add(line.text, false);
}

void OrderRecordStream::EmitStrays() {
  if (stray_from_ == 0) return;
  OrderRecord fragment;
  fragment.line = stray_from_;
  fragment.file = file_;
  fragment.damage.push_back("lines " + std::to_string(stray_from_) + " to " + std::to_string(stray_to_) +
                            " belong to no record");
  stray_from_ = stray_to_ = 0;
  Hand(std::move(fragment), stray_digest_);
}

void OrderRecordStream::CloseRecord(RecordEnd end) {
  // A record without its end was cut in its last line.
  if (end == RecordEnd::Cut) {
    switch (last_) {
      case Last::None: break;
      case Last::Caller: record_.caller_cut = true; break;
      case Last::Phone: record_.phone_cut = true; break;
      case Last::Prompt: record_.answers.back().prompt_cut = true; break;
      case Last::Answer: record_.answers.back().answer_cut = true; break;
    }
  }
  CountAnswer(end == RecordEnd::Cut && last_ == Last::Answer);
  record_.end = end;
  prompt_.reset();
  state_ = State::Closed;
  last_ = Last::None;
  Hand(std::move(record_), record_digest_);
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
  last_ = Last::None;
  record_digest_.Add(kOrderRuleLine, false);
}

// Keeps a record within its bounds, and counts the line into it.
void OrderRecordStream::Bound(const Line& line, bool opens) {
  if (state_ == State::Outside || state_ == State::Closed) return;
  if (state_ != State::Stamp && !opens &&
      (record_lines_ >= kMaxRecordLines || record_bytes_ + line.text.size() > kMaxRecordBytes)) {
    EndPrompt();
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
    EndPrompt();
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
      record_.caller_cut = line.overlong;
      record_digest_.Add(line.text, false);
      last_ = Last::Caller;
      state_ = State::Phone;
      return;
    case State::Phone:
      state_ = State::Space;
      if (line.text.starts_with(header_[2])) {
        record_.phone = line.text.substr(header_[2].size());
        record_.phone_cut = line.overlong;
        record_digest_.Add(line.text, false);
        last_ = Last::Phone;
        return;
      }
      record_.damage.push_back("no phone line");
      [[fallthrough]];
    case State::Space:
      state_ = State::Body;
      if (line.text == header_[3]) {
        record_digest_.Add(line.text, false);
        last_ = Last::None;
        return;
      }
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
    if (line.text == kOrderRuleLine) {
      record_digest_.Add(line.text, false);
      return CloseRecord(ending_);
    }
    CloseRecord(RecordEnd::Cut);
    return Stray(line);
  }
  CountAnswer(false);
  if (j == 0 && (line.text == kOrderAbortedLine || line.text == kOrderCallEndedLine)) {
    ending_ = line.text == kOrderAbortedLine ? RecordEnd::Aborted : RecordEnd::CallEnded;
    state_ = State::Ending;
    record_digest_.Add(line.text, false);
    last_ = Last::None;
    return;
  }
  if (j % 2 == 1) {
    record_.answers.push_back(Answer(*prompt_, line.text));
    record_.answers.back().answer_line = line.number;
    record_.answers.back().prompt_cut = prompt_cut_;
    record_.answers.back().answer_cut = line.overlong;
    prompt_.reset();
    answer_text_ = line.text;
    last_ = Last::Answer;
    return;
  }
  record_digest_.Add(line.text, false);
  if (line.text != kOrderRuleLine) {
    prompt_ = line.text;
    prompt_cut_ = line.overlong;
    last_ = Last::Prompt;
    return;
  }
  if (j == 0) record_.damage.push_back("closed without a question");
  last_ = Last::None;
  CloseRecord(RecordEnd::Saved);
}

std::optional<bool> OrderRecord::CardCheck() const {
  std::optional<bool> check;
  for (const RecordAnswer& a : answers) {
    if (!a.card_passed) continue;
    check = check.value_or(true) && *a.card_passed;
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
