// The tolerant line reader of the text drop files and the helpers that read
// one field: its text, its number, a time, a phone, a COM port, a speed.
#include <algorithm>
#include <iterator>

#include "doorkit/base/dos_errors.h"
#include "doorkit/base/failure.h"
#include "doorkit/dropfiles/drop_parse.h"

namespace vendaric::drop_parse {

namespace {

// Boards write lines of a few dozen bytes; a longer one is cut here so that a
// damaged file cannot make the door hold it.
constexpr std::size_t kMaxLineLength = 255;
// The longest format has 52 lines; anything past this is never read.
constexpr std::size_t kMaxLines = 64;
constexpr char kDosEof = '\x1A';

// enigma-bbs writes these fixed values instead of the caller's time.
constexpr long long kPlaceholderMinutes[] = {546, 256};
constexpr long long kPlaceholderSeconds[] = {15360};

/// A CP437 byte with a glyph of its own: not a control byte, DEL or 255.
bool IsPrintable(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x20 && b < 0x7F) || (b >= 0x80 && b < 0xFF);
}

template <std::size_t N>
bool IsOneOf(long long value, const long long (&table)[N]) {
  return std::find(std::begin(table), std::end(table), value) != std::end(table);
}

}  // namespace

void NotTheFormat(std::string why) {
  DoorFailure failure{kErrBadRecord};
  failure.file_note = std::move(why);
  throw failure;
}

void EndsTooEarly(std::string why) {
  DoorFailure failure{kErrPastEnd};
  failure.file_note = std::move(why);
  throw failure;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

std::string Trimmed(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    if (c == '\t') c = ' ';
    if (IsPrintable(c)) kept.push_back(c);
  }
  std::size_t begin = 0;
  std::size_t end = kept.size();
  while (begin < end && IsBlank(kept[begin])) ++begin;
  while (end > begin && IsBlank(kept[end - 1])) --end;
  return kept.substr(begin, end - begin);
}

std::optional<long long> LeadingNumber(std::string_view text) {
  constexpr long long kLimit = 1'000'000'000'000LL;
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::size_t first_digit = i;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min(kLimit, value * 10 + (text[i] - '0'));
  }
  if (i == first_digit) return std::nullopt;
  return negative ? -value : value;
}

long ClampSeconds(long long seconds) {
  return static_cast<long>(std::clamp<long long>(seconds, 0, kMaxSecondsLeft));
}

DropLines::DropLines(std::string_view contents) {
  contents = contents.substr(0, contents.find(kDosEof));
  // Some writers pad the file out with NULs; a NUL inside the lines means binary.
  std::size_t padding = contents.find('\0');
  if (padding != std::string_view::npos &&
      contents.find_first_not_of(std::string_view("\0\r\n ", 4), padding) ==
          std::string_view::npos) {
    contents = contents.substr(0, padding);
  }
  std::size_t pos = 0;
  while (pos < contents.size() && lines_.size() < kMaxLines) {
    std::size_t end = contents.find('\n', pos);
    std::size_t next = end == std::string_view::npos ? contents.size() : end + 1;
    std::string_view line =
        contents.substr(pos, (end == std::string_view::npos ? next : end) - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos) {
      NotTheFormat("line " + std::to_string(lines_.size() + 1) +
                   " holds NUL bytes, as a binary file does");
    }
    lines_.emplace_back(line.substr(0, kMaxLineLength));
    pos = next;
  }
}

void DropLines::Require(std::size_t n) const {
  if (Count() < n) {
    EndsTooEarly(std::to_string(Count()) + (Count() == 1 ? " line" : " lines") + ", at least " +
                 std::to_string(n) + " needed");
  }
}

std::optional<long> SecondsLeft(std::initializer_list<TimeReading> readings) {
  for (const auto& r : readings) {
    if (!r.value) continue;
    bool placeholder = r.to_seconds == 1 ? IsOneOf(*r.value, kPlaceholderSeconds)
                                         : IsOneOf(*r.value, kPlaceholderMinutes);
    if (r.placeholders && placeholder) continue;
    return ClampSeconds(*r.value * r.to_seconds);
  }
  return std::nullopt;
}

std::string RealPhone(const std::string& phone, const CallerRecord& caller) {
  std::string digits;
  for (char c : phone) {
    if (c >= '0' && c <= '9') digits += c;
  }
  if (digits.find_first_not_of('0') == std::string::npos) return "";
  if (digits == "1234567890") return "";
  if (EqualsIgnoringAsciiCase(phone, caller.real_name) ||
      EqualsIgnoringAsciiCase(phone, caller.alias)) {
    return "";
  }
  return phone;
}

void SettleNames(CallerRecord& caller) {
  if (caller.real_name.empty()) caller.real_name = caller.alias;
  if (caller.alias.empty()) caller.alias = caller.real_name;
  if (caller.real_name.empty()) NotTheFormat("it names no caller: every name line is blank");
}

std::optional<int> ComPort(std::string_view line, std::string_view* rest) {
  if (!StartsWithIgnoringAsciiCase(line, "COM")) return std::nullopt;
  std::size_t i = 3;
  int port = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    port = std::min(1000, port * 10 + (line[i] - '0'));
  }
  if (i == 3) return std::nullopt;
  if (i < line.size() && line[i] != ':') return std::nullopt;
  if (rest != nullptr) *rest = i < line.size() ? line.substr(i + 1) : std::string_view();
  return port;
}

long Baud(std::optional<long long> value) {
  return value && *value > 0 ? static_cast<long>(std::min<long long>(*value, 100'000'000)) : 0;
}

int Node(std::optional<long long> value) {
  return value && *value > 0 && *value <= 65535 ? static_cast<int>(*value) : 0;
}

}  // namespace vendaric::drop_parse
