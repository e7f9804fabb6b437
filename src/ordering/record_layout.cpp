// The lines of an order record: the stamp's date and time forms, the header,
// and the three ways a record closes.
#include "ordering/record_layout.h"

#include <algorithm>
#include <cstdio>

namespace vendaric {

namespace {

// The remainder keeps a larger value to its last two digits, so 2024 gives "24". The stamp relies
// on these widths: the reader takes each number from a fixed place in the line.
std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

// MM-DD-YYYY and HH:MM:SS, the forms of a DOS date and time.
std::string DateText(const LocalDateTime& t) {
  char year[8];
  std::snprintf(year, sizeof year, "%04d", t.year % 10000);
  return TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + year;
}

std::string TimeText(const LocalDateTime& t) {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

}  // namespace

// The order of the four lines matters beyond printing: the record reader rebuilds element 1 to
// check a stamp, and takes elements 2 and 3 as the phone prefix and the one-space line it expects.
OrderLines OrderRecordHeader(const LocalDateTime& at, std::string_view name, std::string_view phone) {
  std::string stamp = " " + DateText(at) + " / (" + TimeText(at) + ")  | ";
  stamp += name;
  std::string phone_line = " Phone: ";
  phone_line += phone;
  return {std::string(kOrderRuleLine), stamp, phone_line, " "};
}

std::string OrderStampText(const LocalDateTime& at) { return DateText(at) + " " + TimeText(at); }

// Each question must give exactly two lines, even when the answer is empty, because the reader
// tells prompts from answers by odd and even places. With a card set, `answer` is ignored.
OrderLines SavedRecordEnd(const std::vector<OrderAnswer>& answered, const SealPublicKey* seal_to) {
  OrderLines lines;
  for (const OrderAnswer& a : answered) {
    lines.emplace_back(a.prompt);
    if (a.card != nullptr) lines.push_back(CardLogLine(*a.card, seal_to));
    else lines.emplace_back(a.answer);
  }
  lines.emplace_back(kOrderRuleLine);
  return lines;
}

// The reader knows this line only directly after the header, so no prompt or answer may come
// before it.
OrderLines AbortedRecordEnd() { return {std::string(kOrderAbortedLine), std::string(kOrderRuleLine)}; }

OrderLines CallEndedRecordEnd() {
  return {std::string(kOrderCallEndedLine), std::string(kOrderRuleLine)};
}

std::optional<std::string> NotOrderRecords(std::string_view first_bytes) {
  // With no other byte the search gives npos; the minimum turns that into the size, since substr
  // throws for a start past the end.
  const std::size_t start = std::min(first_bytes.find_first_not_of("\r\n"), first_bytes.size());
  const std::string_view rest = first_bytes.substr(start);
  const std::string_view rule = kOrderRuleLine;
  // Cut inside the rule line, or inside the line end of a whole one.
  if (rest.size() <= rule.size()) {
    // An empty rest matches too, as do 10 asterisks or all 74 without a line end.
    if (rule.substr(0, rest.size()) == rest) return std::nullopt;
  } else if (rest.substr(0, rule.size()) == rule && (rest[rule.size()] == '\r' || rest[rule.size()] == '\n')) {
    return std::nullopt;
  }
  return std::string("its first line is not the line of 74 asterisks that opens every order record");
}

bool IsOrderStampLine(std::string_view line) {
  // " MM-DD-YYYY / (HH:MM:SS)  | ": D stands for a digit, the rest as it stands.
  constexpr std::string_view kForm = " DD-DD-DDDD / (DD:DD:DD)  | ";
  if (line.size() < kForm.size()) return false;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (kForm[i] == 'D' ? !digit : line[i] != kForm[i]) return false;
  }
  return true;
}

bool OpensAsOrderRecord(std::string_view bytes) {
  std::string_view rest = bytes.substr(std::min(bytes.find_first_not_of("\r\n"), bytes.size()));
  if (rest.substr(0, kOrderRuleLine.size()) != kOrderRuleLine) return false;
  rest.remove_prefix(kOrderRuleLine.size());
  // CR LF is tried before a lone CR; otherwise the LF would stay in front and the stamp line would
  // read as empty.
  if (rest.substr(0, 2) == "\r\n") rest.remove_prefix(2);
  else if (!rest.empty() && (rest[0] == '\r' || rest[0] == '\n')) rest.remove_prefix(1);
  else return false;
  return IsOrderStampLine(rest.substr(0, rest.find_first_of("\r\n")));
}

std::string OrderLogBytes(const OrderLines& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += kOrderLineEnd;
  }
  return bytes;
}

}  // namespace vendaric
