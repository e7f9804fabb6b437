// The configuration file's field reader: see field_file.h for the syntax.
#include "doorkit/base/field_file.h"

#include <limits>

#include "doorkit/base/cp437.h"
#include "doorkit/base/dos_errors.h"
#include "doorkit/base/failure.h"
#include "doorkit/base/path_name.h"
#include "doorkit/base/small_file.h"

namespace vendaric {

namespace {
constexpr char kDosEof = '\x1A';
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
}  // namespace

// A failed read throws before any member changes, so the previously opened text stays usable. The
// path and folder are set last because OpenText clears both.
void FieldFile::Open(const std::string& path) {
  OpenText(ReadSmallFile(path));
  path_ = path;
  folder_ = FolderPrefix(path);
}

void FieldFile::OpenText(std::string contents) {
  // The cut comes before the conversion, so bytes after the end mark cannot affect how the text is
  // read.
  auto eof = contents.find(kDosEof);
  if (eof != std::string::npos) contents.resize(eof);
  // Saved by a modern editor: read as the door's own code page.
  data_ = TextFileAsCp437(std::move(contents));
  pos_ = 0;
  after_comma_ = false;
  open_ = true;
  folder_.clear();
  path_.clear();
  last_ = {};
  line_ = 1;
  counted_to_ = 0;
}

// CR LF, LF and a lone CR each end one line, as ReadText reads them.
void FieldFile::CountLinesTo(std::size_t pos) {
  // Counting resumes where the last call stopped, so the file is scanned once in total. In CR LF
  // the CR is passed over and the LF counts, giving one line.
  for (; counted_to_ < pos; ++counted_to_) {
    const char c = data_[counted_to_];
    if (c == '\n' || (c == '\r' && (counted_to_ + 1 >= data_.size() || data_[counted_to_ + 1] != '\n'))) {
      ++line_;
    }
  }
}

void FieldFile::Close() {
  data_.clear();
  data_.shrink_to_fit();
  pos_ = 0;
  open_ = false;
}

bool FieldFile::AtEnd() const {
  for (std::size_t i = pos_; i < data_.size(); ++i) {
    if (!IsBlank(data_[i]) && !IsLineEnd(data_[i])) return false;
  }
  // A comma just read promises one more (empty) field on its line.
  return !after_comma_ || pos_ >= data_.size();
}

std::string FieldFile::ReadText() {
  if (!open_) throw DoorFailure{kErrBadFileMode};
  const std::size_t n = data_.size();
  // Skip blanks, and blank lines unless a comma has just opened this field.
  for (;;) {
    while (pos_ < n && IsBlank(data_[pos_])) ++pos_;
    // After a comma the line end is kept, as it closes an empty field: "a," then "b" on the next
    // line reads as "a", "", "b".
    if (pos_ < n && IsLineEnd(data_[pos_]) && !after_comma_) {
      ++pos_;
      continue;
    }
    break;
  }
  if (pos_ >= n && !after_comma_) throw DoorFailure{kErrPastEnd};
  after_comma_ = false;
  // Counting waits until the blanks and blank lines are skipped, so the place names the line where
  // the field starts.
  CountLinesTo(pos_);
  last_ = {};
  last_.line = line_;

  std::string field;
  // Bytes past the limit are dropped but still consumed, so the next field begins at the right
  // place.
  auto append = [this, &field](char c) {
    if (field.size() < kMaxFieldLength) field.push_back(c);
    else last_.cut = true;
  };
  // A missing closing quote ends the field at its line end. A doubled quote is no escape: "a""b"
  // gives a.
  bool quoted = pos_ < n && data_[pos_] == '"';
  last_.quoted = quoted;
  if (quoted) {
    ++pos_;
    while (pos_ < n && data_[pos_] != '"' && !IsLineEnd(data_[pos_])) append(data_[pos_++]);
    if (pos_ < n && data_[pos_] == '"') ++pos_;
    while (pos_ < n && data_[pos_] != ',' && !IsLineEnd(data_[pos_])) ++pos_;
  } else {
    while (pos_ < n && data_[pos_] != ',' && !IsLineEnd(data_[pos_])) append(data_[pos_++]);
    while (!field.empty() && IsBlank(field.back())) field.pop_back();
  }
  if (pos_ < n && data_[pos_] == ',') {
    ++pos_;
    after_comma_ = true;
    last_.ended_at_comma = true;
  } else if (pos_ < n && data_[pos_] == '\r') {
    ++pos_;
    if (pos_ < n && data_[pos_] == '\n') ++pos_;
  } else if (pos_ < n && data_[pos_] == '\n') {
    ++pos_;
  }
  return field;
}

// The whole field is consumed whatever it holds: 12abc gives 12 and abc gives 0.
std::int16_t FieldFile::ReadInteger() { return LeadingInteger16(ReadText()); }

std::string ResolveInFolder(const std::string& folder, const std::string& name) {
  if (name.empty() || name.front() == '/' || folder.empty()) return name;
  return folder + name;
}

std::int16_t LeadingInteger16(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    // Digits stop adding up beyond 100000, so value never exceeds 1000009 and cannot overflow, yet
    // is already far enough out to be clamped.
    if (value <= 100000) value = value * 10 + (text[i] - '0');
  }
  if (!any) return 0;
  // The sign goes on before the clamp, so -32768 is kept and -40000 becomes -32768.
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  if (value < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  return static_cast<std::int16_t>(value);
}

}  // namespace vendaric
