// The shape checks of the text drop files. Only what every known writer puts
// on a line is demanded: a blank line fits (writers leave fields empty), a
// line past the end fits (writers stop early), numbers are read leniently.
#include <algorithm>

#include "doorkit/dropfiles/drop_parse.h"

namespace vendaric::drop_parse {

namespace {

bool IsNumber(std::string_view text) { return LeadingNumber(text).has_value(); }

// Both bounds are inclusive. Text without a leading number fails instead of counting as 0, so a
// word cannot slip into a range that begins at 0.
bool IsWhole(std::string_view text, long long low, long long high) {
  auto value = LeadingNumber(text);
  return value && *value >= low && *value <= high;
}

bool IsOneOfWords(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [text](std::string_view word) { return EqualsIgnoringAsciiCase(text, word); });
}

bool IsYesNo(std::string_view text) { return IsOneOfWords(text, {"Y", "N", "YES", "NO"}); }

/// "COMn", "COMn:" (with anything after the colon), or a bare port number as
/// WWIV writes on CALLINFO.BBS.
bool IsComPort(std::string_view text) { return ComPort(text).has_value() || AllDigits(text); }

/// Month, day and year, as 12/20/26, 12-20-2026 or 1.2.26: one or two digits,
/// one or two digits, two or four digits, each pair parted by / - or .
bool IsDate(std::string_view text) {
  // One cursor is shared by the two lambdas below, and each call moves it on, so the order of the
  // calls is the grammar of the date.
  std::size_t i = 0;
  auto digits = [&](std::size_t low, std::size_t high) {
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    // The whole run of digits is consumed before it is measured. "123/4/26" therefore fails on its
    // month and is not split after two digits.
    return i - start >= low && i - start <= high;
  };
  auto separator = [&] {
    if (i >= text.size() || (text[i] != '/' && text[i] != '-' && text[i] != '.')) return false;
    ++i;
    return true;
  };
  // Only the number of digits counts, not their value, and the two separators may differ:
  // "99/1-26" gets past this line.
  if (!digits(1, 2) || !separator() || !digits(1, 2) || !separator()) return false;
  std::size_t year_start = i;
  // The range 2 to 4 would let a three-digit year through, so that length is refused on its own.
  if (!digits(2, 4) || i - year_start == 3) return false;
  return i == text.size();
}

// Only the text is raised to upper case, so the letters passed in must be capitals already. They
// are a set of choices, not a word to match.
bool StartsWithOneOf(std::string_view text, std::string_view letters) {
  return !text.empty() && letters.find(AsciiUpper(text[0])) != std::string_view::npos;
}

}  // namespace

constexpr Shape kNumber{IsNumber, "a number"};
constexpr Shape kYesNo{IsYesNo, "Y or N"};
constexpr Shape kNumberOrYesNo{[](std::string_view t) { return IsNumber(t) || IsYesNo(t); },
                               "a number, Y or N"};
constexpr Shape kComPort{IsComPort, "a COM port"};
constexpr Shape kDate{IsDate, "a date"};
constexpr Shape kTrueFalse{[](std::string_view t) {
                             return IsOneOfWords(t, {"TRUE", "FALSE"});
                           },
                           "TRUE or FALSE"};
constexpr Shape kNumberOrKb{
    [](std::string_view t) { return IsNumber(t) || EqualsIgnoringAsciiCase(t, "KB"); },
    "a number or KB"};
constexpr Shape kCommType{[](std::string_view t) { return IsWhole(t, 0, 2); },
                          "a comm type 0, 1 or 2"};
// ParseCallInfo indexes its speed table with this code, so widening the range means extending that
// table too.
constexpr Shape kBaudCode{[](std::string_view t) { return IsWhole(t, 0, 7); },
                          "a baud code 0 to 7"};
constexpr Shape kColorMono{[](std::string_view t) { return StartsWithOneOf(t, "CM"); },
                           "COLOR or MONO"};
constexpr Shape kLocalRemote{[](std::string_view t) {
                               return IsOneOfWords(t, {"LOCAL", "REMOTE"});
                             },
                             "LOCAL or REMOTE"};
// DoorWay's own DOOR.SYS.
constexpr Shape kDoorWayPort{[](std::string_view t) { return IsWhole(t, 0, 8); }, "a port 0 to 8"};
constexpr Shape kDoorWayGraphics{[](std::string_view t) { return StartsWithOneOf(t, "GM"); },
                                 "G or M"};
constexpr Shape kDoorWayAlarm{[](std::string_view t) { return StartsWithOneOf(t, "AS"); },
                              "A or S"};

// Makes file bytes printable for an error note: ESC (0x1B) comes out as the four characters \x1B.
// The limit counts input bytes, so 40 unprintable ones still give 160 characters.
std::string Shown(std::string_view text) {
  constexpr std::size_t kMaxShown = 40;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (char c : text.substr(0, kMaxShown)) {
    // Plain char may be signed. Without the cast a byte from 0x80 up could turn negative and index
    // kHex out of bounds.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHex[b >> 4];
      shown += kHex[b & 0xF];
    }
  }
  if (text.size() > kMaxShown) shown += "...";
  return shown;
}

std::string Misfit(const std::string& place, std::string_view text, const char* expected,
                   const char* field) {
  if (text.empty()) return place + " is blank where the " + field + " belongs (" + expected + ")";
  return place + " \"" + Shown(text) + "\", where the " + field + " belongs, is not " + expected;
}

void CheckShape(const DropLines& lines, std::initializer_list<LineRule> rules) {
  for (const auto& rule : rules) {
    // This skips required rules as well: "required" forbids a blank line, not a missing one.
    // Parsers call Require for the lines that must exist.
    if (rule.line > lines.Count()) continue;
    std::string text = lines.Text(rule.line);
    // A blank line never reaches the shape's own test, so shapes need not accept empty text.
    // Whether blank passes depends on the rule alone.
    if (text.empty() ? !rule.required : rule.shape.fits(text)) continue;
    NotTheFormat(
        Misfit("line " + std::to_string(rule.line), text, rule.shape.expected, rule.field));
  }
}

}  // namespace vendaric::drop_parse
