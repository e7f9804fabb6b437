// The parser of PCBOARD.SYS, a binary drop file of fixed fields, with the
// caller's phone from USERS.SYS beside it.
#include <cstdint>

#include "doorkit/dropfiles/drop_parse.h"

namespace vendaric::drop_parse {

namespace {

constexpr std::size_t kPcBoardCoreSize = 128;
constexpr std::size_t kUsersSysPhonesEnd = 132;

/// Digits padded with blanks or NULs, or nothing at all: the speeds at 13 and 18.
bool IsPaddedNumber(std::string_view field) {
  std::size_t end = field.find_last_not_of(std::string_view(" \0", 2));
  std::size_t begin = field.find_first_not_of(' ');
  if (end == std::string_view::npos) return true;
  return AllDigits(field.substr(begin, end + 1 - begin));
}

/// The fields of the first block whose bytes are known: the 14.x layout opens
/// with ASCII booleans (the older layout does not), then the graphics byte, the
/// two speeds and, at 125, the COM port digit.
void CheckPcBoardShape(std::string_view bytes) {
  struct ByteRule {
    std::size_t offset, size;
    bool (*fits)(std::string_view field);
    const char* expected;
    const char* field;
  };
  auto boolean = [](std::string_view f) { return f == "-1" || f == " 0"; };
  const ByteRule rules[] = {
      {0, 2, boolean, "-1 or \" 0\"", "display flag"},
      {2, 2, boolean, "-1 or \" 0\"", "printer flag"},
      {4, 2, boolean, "-1 or \" 0\"", "page bell flag"},
      {6, 2, boolean, "-1 or \" 0\"", "caller alarm flag"},
      {9, 2, boolean, "-1 or \" 0\"", "error-correction flag"},
      {11, 1, [](std::string_view f) { return f == "Y" || f == "N" || f == "7"; }, "Y, N or 7",
       "graphics mode"},
      {13, 5, IsPaddedNumber, "a number", "DTE rate"},
      {18, 5,
       [](std::string_view f) { return IsPaddedNumber(f) || EqualsIgnoringAsciiCase(f, "Local"); },
       "a number or Local", "connect speed"},
      // An ASCII digit as the layout says; a blank, or the port as a binary
      // byte, as some writers put it.
      {125, 1,
       [](std::string_view f) {
         return f == " " || IsDigit(f[0]) || static_cast<unsigned char>(f[0]) <= 8;
       },
       "a digit", "COM port"},
  };
  for (const auto& rule : rules) {
    std::string_view field = bytes.substr(rule.offset, rule.size);
    if (rule.fits(field)) continue;
    NotTheFormat("byte " + std::to_string(rule.offset) + " \"" + Shown(field) + "\", where the " +
                 rule.field + " belongs, is not " + rule.expected);
  }
}

/// A space-padded field, blanks and NULs at its end removed.
std::string PaddedField(std::string_view bytes, std::size_t offset, std::size_t size) {
  std::string_view field = bytes.substr(offset, size);
  while (!field.empty() && (IsBlank(field.back()) || field.back() == '\0')) field.remove_suffix(1);
  return Trimmed(field);
}

/// A NUL-terminated field of a fixed size.
std::string TerminatedField(std::string_view bytes, std::size_t offset, std::size_t size) {
  std::string_view field = bytes.substr(offset, size);
  return Trimmed(field.substr(0, field.find('\0')));
}

int Int16At(std::string_view bytes, std::size_t offset) {
  auto low = static_cast<unsigned char>(bytes[offset]);
  auto high = static_cast<unsigned char>(bytes[offset + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

}  // namespace

CallerRecord ParsePcBoardSys(std::string_view bytes, std::string_view users) {
  if (bytes.size() < kPcBoardCoreSize) {
    EndsTooEarly(std::to_string(bytes.size()) + " bytes, at least " +
                 std::to_string(kPcBoardCoreSize) + " needed");
  }
  CheckPcBoardShape(bytes);
  char graphics = bytes[11];

  CallerRecord caller;
  caller.ansi = graphics == 'Y';
  std::string connect = PaddedField(bytes, 18, 5);
  caller.local = EqualsIgnoringAsciiCase(connect, "Local");
  caller.baud = Baud(LeadingNumber(connect));
  if (caller.baud == 0 && !caller.local)
    caller.baud = Baud(LeadingNumber(PaddedField(bytes, 13, 5)));
  caller.real_name = PaddedField(bytes, 84, 25);
  if (caller.real_name.empty()) caller.real_name = PaddedField(bytes, 25, 15);
  caller.seconds_left = ClampSeconds(static_cast<long long>(Int16At(bytes, 109)) * 60);
  // Writers put the node as a binary byte or as an ASCII digit; a blank is none.
  auto node = static_cast<unsigned char>(bytes[111]);
  caller.node = node >= '0' && node <= '9' ? node - '0' : node == ' ' ? 0 : node;

  // USERS.SYS beside it holds the phone; it is only taken when it is about
  // the same caller (PCBOARD.SYS may cut the name at 25 bytes).
  if (users.size() >= kUsersSysPhonesEnd) {
    std::string users_name = TerminatedField(users, 40, 26);
    bool same_caller =
        caller.real_name.empty() || StartsWithIgnoringAsciiCase(users_name, caller.real_name);
    if (same_caller && !users_name.empty()) {
      if (caller.real_name.empty()) caller.real_name = users_name;
      caller.phone = RealPhone(TerminatedField(users, 118, 14), caller);
      if (caller.phone.empty()) caller.phone = RealPhone(TerminatedField(users, 104, 14), caller);
    }
  }
  SettleNames(caller);
  return caller;
}

}  // namespace vendaric::drop_parse
