// The drop-file parsers: a drop file's bytes in, the caller out. One function
// per format over a tolerant line reader; docs/drop-files.md lists every line.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "doorkit/base/ascii.h"
#include "doorkit/base/dos_errors.h"
#include "doorkit/dropfiles/drop_file.h"
#include "doorkit/base/failure.h"

namespace vendaric {

namespace {

// Boards write lines of a few dozen bytes; a longer one is cut here so that a
// damaged file cannot make the door hold it.
constexpr std::size_t kMaxLineLength = 255;
// The longest format has 52 lines; anything past this is never read.
constexpr std::size_t kMaxLines = 64;
constexpr char kDosEof = '\x1A';
constexpr std::size_t kPcBoardCoreSize = 128;
constexpr std::size_t kUsersSysPhonesEnd = 132;

// enigma-bbs writes these fixed values instead of the caller's time.
constexpr long long kPlaceholderMinutes[] = {546, 256};
constexpr long long kPlaceholderSeconds[] = {15360};

/// Refuses the file as not its format; `why` says what does not fit, in a
/// form that follows "not a DOOR.SYS file: ".
[[noreturn]] void NotTheFormat(std::string why) {
  DoorFailure failure{kErrBadRecord};
  failure.file_note = std::move(why);
  throw failure;
}

/// Refuses a file that ends before its core; `why` gives the size found and the size needed.
[[noreturn]] void EndsTooEarly(std::string why) {
  DoorFailure failure{kErrPastEnd};
  failure.file_note = std::move(why);
  throw failure;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

/// A CP437 byte with a glyph of its own: not a control byte, DEL or 255.
bool IsPrintable(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x20 && b < 0x7F) || (b >= 0x80 && b < 0xFF);
}

/// A field's text: printable characters only (a tab becomes a space), outer
/// blanks removed. The board's texts reach the order log and the caller's
/// screen, where an escape, BEL, CR, BS or DEL would act instead of showing.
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

/// The leading whole number of a text: blanks, an optional sign, digits. Stops
/// at the first other character ("3600.00" is 3600); nullopt without digits.
/// Held to +-10^12 so that no later arithmetic overflows.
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

template <std::size_t N>
bool IsOneOf(long long value, const long long (&table)[N]) {
  return std::find(std::begin(table), std::end(table), value) != std::end(table);
}

/// The lines of a text drop file: LF then CR stripped, each cut at
/// kMaxLineLength, at most kMaxLines, up to a DOS end-of-file byte or NUL
/// padding at the end.
class DropLines {
 public:
  explicit DropLines(std::string_view contents) {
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

  std::size_t Count() const { return lines_.size(); }
  /// Line n (1-based) with its outer blanks removed; "" past the end.
  std::string Text(std::size_t n) const {
    return n >= 1 && n <= Count() ? Trimmed(lines_[n - 1]) : "";
  }
  std::optional<long long> Number(std::size_t n) const { return LeadingNumber(Text(n)); }
  /// Fails unless the file reaches line n.
  void Require(std::size_t n) const {
    if (Count() < n) {
      EndsTooEarly(std::to_string(Count()) + (Count() == 1 ? " line" : " lines") + ", at least " +
                   std::to_string(n) + " needed");
    }
  }

 private:
  std::vector<std::string> lines_;
};

/// A readable, non-placeholder time in seconds; the first of the candidates wins.
struct TimeReading {
  std::optional<long long> value;
  long long to_seconds;  // 1 for seconds, 60 for minutes
  bool placeholders;     // the writer is known to put fixed values here
};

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

/// A phone number, or "" for a known placeholder: no digit but zeros (also
/// empty or words), 123-456-7890, or the caller's own name (WWIV's DOOR.SYS).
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

/// Fills the name fallbacks both ways and refuses a file without any name.
void SettleNames(CallerRecord& caller) {
  if (caller.real_name.empty()) caller.real_name = caller.alias;
  if (caller.alias.empty()) caller.alias = caller.real_name;
  if (caller.real_name.empty()) NotTheFormat("it names no caller: every name line is blank");
}

/// "COMn" or "COMn:..." (WWIV leaves out the colon): the port number, else nullopt.
std::optional<int> ComPort(std::string_view line, std::string_view* rest = nullptr) {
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

// ---- The shape of a format ---------------------------------------------------
// Each text format keeps numbers, yes/no flags, COM ports and dates at fixed
// lines. A file of another format saved under this one's name (a DOOR.SYS as
// DORINFO1.DEF) has names and places there instead, so each reader checks
// those lines before it takes the caller. Only what every known writer puts
// there is demanded: a blank line fits (writers leave fields empty), a line
// past the end fits (writers stop early), numbers are read leniently.

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsNumber(std::string_view text) { return LeadingNumber(text).has_value(); }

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
  std::size_t i = 0;
  auto digits = [&](std::size_t low, std::size_t high) {
    std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - start >= low && i - start <= high;
  };
  auto separator = [&] {
    if (i >= text.size() || (text[i] != '/' && text[i] != '-' && text[i] != '.')) return false;
    ++i;
    return true;
  };
  if (!digits(1, 2) || !separator() || !digits(1, 2) || !separator()) return false;
  std::size_t year_start = i;
  if (!digits(2, 4) || i - year_start == 3) return false;
  return i == text.size();
}

bool StartsWithOneOf(std::string_view text, std::string_view letters) {
  return !text.empty() && letters.find(AsciiUpper(text[0])) != std::string_view::npos;
}

/// What a checked line must hold.
struct Shape {
  bool (*fits)(std::string_view text);
  const char* expected;  // follows "is not"
};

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

struct LineRule {
  std::size_t line;
  Shape shape;
  const char* field;      // what the format keeps on the line
  bool required = false;  // a blank line does not fit either
};

/// A text of the file as the sysop is shown it: printable ASCII as it is,
/// other bytes as \xNN, cut after 40 characters.
std::string Shown(std::string_view text) {
  constexpr std::size_t kMaxShown = 40;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (char c : text.substr(0, kMaxShown)) {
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

/// Why a field's text does not fit its shape: `place` names where it stands
/// ("line 10", "byte 11").
std::string Misfit(const std::string& place, std::string_view text, const char* expected,
                   const char* field) {
  if (text.empty()) return place + " is blank where the " + field + " belongs (" + expected + ")";
  return place + " \"" + Shown(text) + "\", where the " + field + " belongs, is not " + expected;
}

/// Refuses the file at the first checked line that does not fit; rules stand
/// in the order of their lines.
void CheckShape(const DropLines& lines, std::initializer_list<LineRule> rules) {
  for (const auto& rule : rules) {
    if (rule.line > lines.Count()) continue;
    std::string text = lines.Text(rule.line);
    if (text.empty() ? !rule.required : rule.shape.fits(text)) continue;
    NotTheFormat(
        Misfit("line " + std::to_string(rule.line), text, rule.shape.expected, rule.field));
  }
}

// ---- DOOR.SYS --------------------------------------------------------------

// DoorWay's own six lines: name, port (0 local), baud, minutes, G/M, A/S.
// Checked closely: a damaged 52-line file must not pass for this form.
void CheckDoorWayShape(const DropLines& lines) {
  CheckShape(lines, {{2, kDoorWayPort, "port", true},
                     {3, kNumber, "baud rate"},
                     {4, kNumber, "minutes left"},
                     {5, kDoorWayGraphics, "graphics mode"},
                     {6, kDoorWayAlarm, "alarm"}});
  lines.Require(2);
}

CallerRecord ParseDoorWay(const DropLines& lines) {
  auto port = lines.Number(2);
  std::string graphics = lines.Text(5);
  CallerRecord caller;
  caller.real_name = lines.Text(1);
  SettleNames(caller);
  caller.local = *port == 0;
  caller.baud = Baud(lines.Number(3));
  caller.seconds_left = SecondsLeft({{lines.Number(4), 60, false}});
  if (!graphics.empty()) caller.ansi = AsciiUpper(graphics[0]) == 'G';
  return caller;
}

CallerRecord ParseDoorSys(const DropLines& lines) {
  std::string line1 = lines.Text(1);
  std::string_view after_colon;
  auto port = ComPort(line1, &after_colon);
  // A bare port number ("0" local, "1") is the usual form from a writer that
  // leaves out "COM"; DoorWay's line 1 is the caller's name.
  if (!port && AllDigits(line1) && line1.size() <= 3) port = std::stoi(line1);
  // Too short for either form: measured against the usual one.
  if (lines.Count() < 2) lines.Require(10);
  if (!port) {
    try {
      CheckDoorWayShape(lines);
    } catch (DoorFailure& failure) {
      // Most likely a damaged or foreign file rather than DoorWay's form: name line 1 first.
      if (failure.error_number == kErrBadRecord) {
        failure.file_note = Misfit("line 1", line1, "a COM port", "comm port") +
                            ", and the file is no six-line DoorWay DOOR.SYS either (" +
                            failure.file_note + ")";
      }
      throw;
    }
    return ParseDoorWay(lines);
  }
  // Lines 2 and 4 (baud, node) are not demanded: writers put words there, read as unknown.
  CheckShape(lines, {{3, kNumber, "data bits"},
                     {5, kNumberOrYesNo, "DTE rate"},
                     {6, kYesNo, "sysop screen flag"},
                     {7, kYesNo, "printer flag"},
                     {8, kYesNo, "page bell flag"},
                     {9, kYesNo, "caller alarm flag"},
                     {15, kNumber, "security level"},
                     {16, kNumber, "count of calls"},
                     {17, kDate, "date of the last call"},
                     {22, kYesNo, "expert mode flag"}});
  lines.Require(10);

  CallerRecord caller;
  if (*port == 0) {
    if (StartsWithIgnoringAsciiCase(after_colon, "SOCKET")) {
      auto handle = LeadingNumber(after_colon.substr(6));
      if (handle && *handle >= 0 && *handle <= 65535)
        caller.socket_handle = static_cast<int>(*handle);
    } else {
      caller.local = after_colon.empty();
    }
  }
  // Line 5 is the locked DTE rate, or in the 1988 form a Y/N "locked at 19200" flag.
  caller.baud = Baud(lines.Number(2));
  if (caller.baud == 0) {
    std::string locked = lines.Text(5);
    caller.baud = EqualsIgnoringAsciiCase(locked, "Y") ? 19200 : Baud(LeadingNumber(locked));
  }
  caller.node = Node(lines.Number(4));
  caller.real_name = lines.Text(10);
  caller.alias = lines.Text(36);
  SettleNames(caller);
  caller.phone = RealPhone(lines.Text(12), caller);
  if (caller.phone.empty()) caller.phone = RealPhone(lines.Text(13), caller);
  caller.seconds_left = SecondsLeft({{lines.Number(18), 1, true}, {lines.Number(19), 60, true}});
  std::string graphics = lines.Text(20);
  if (StartsWithIgnoringAsciiCase(graphics, "RIP") || StartsWithIgnoringAsciiCase(graphics, "G")) {
    caller.ansi = true;
  } else if (StartsWithIgnoringAsciiCase(graphics, "N") ||
             StartsWithIgnoringAsciiCase(graphics, "7")) {
    caller.ansi = false;
  }
  return caller;
}

// ---- DORINFOn.DEF ----------------------------------------------------------

CallerRecord ParseDorInfo(const DropLines& lines) {
  CheckShape(lines, {{4, kComPort, "comm port", true},
                     {5, kNumber, "baud rate"},
                     {10, kNumber, "graphics mode"},
                     {11, kNumber, "security level"},
                     {12, kNumber, "minutes left"},
                     {13, kNumber, "FOSSIL flag"}});
  lines.Require(7);
  CallerRecord caller;
  caller.local = ComPort(lines.Text(4)) == 0;
  caller.baud = Baud(lines.Number(5));
  std::string first = lines.Text(7);
  std::string last = lines.Text(8);
  caller.real_name = last.empty() ? first : first.empty() ? last : first + " " + last;
  SettleNames(caller);
  if (auto graphics = lines.Number(10)) caller.ansi = *graphics != 0;
  caller.seconds_left = SecondsLeft({{lines.Number(12), 60, true}});
  return caller;
}

// ---- CALLINFO.BBS ----------------------------------------------------------

CallerRecord ParseCallInfo(const DropLines& lines) {
  CheckShape(lines, {{2, kBaudCode, "baud code", true},
                     {4, kNumber, "security level"},
                     {5, kNumber, "minutes left"},
                     {6, kColorMono, "graphics mode"},
                     {28, kLocalRemote, "local flag"},
                     {29, kComPort, "comm port"},
                     {35, kNumber, "node"}});
  lines.Require(2);
  auto code = lines.Number(2);
  constexpr long kBaudByCode[] = {2400, 300, 1200, 9600, 19200, 0, 38400};
  CallerRecord caller;
  caller.real_name = lines.Text(1);
  SettleNames(caller);
  caller.local = *code == 5 || EqualsIgnoringAsciiCase(lines.Text(28), "LOCAL");
  caller.baud = *code == 7 ? Baud(lines.Number(31)) : kBaudByCode[*code];
  caller.seconds_left = SecondsLeft({{lines.Number(5), 60, false}});
  std::string graphics = lines.Text(6);
  if (StartsWithIgnoringAsciiCase(graphics, "M")) caller.ansi = false;
  if (StartsWithIgnoringAsciiCase(graphics, "C")) caller.ansi = true;
  caller.phone = RealPhone(lines.Text(17), caller);
  caller.node = Node(lines.Number(35));
  return caller;
}

// ---- SFDOORS.DAT -----------------------------------------------------------

CallerRecord ParseSfDoors(const DropLines& lines) {
  CheckShape(lines, {{1, kNumber, "user number", true},
                     {5, kNumber, "baud rate"},
                     {6, kNumber, "comm port"},
                     {7, kNumber, "minutes left"},
                     {10, kTrueFalse, "ANSI flag"},
                     {11, kNumber, "security level"},
                     {17, kTrueFalse, "sysop-next flag"},
                     {18, kTrueFalse, "front-end flag"},
                     {19, kTrueFalse, "flow-control flag"},
                     {21, kTrueFalse, "error-correction flag"},
                     {24, kNumber, "node"}});
  lines.Require(2);
  CallerRecord caller;
  caller.real_name = lines.Text(2);
  SettleNames(caller);
  auto baud = lines.Number(5);
  caller.local = baud && *baud == 0;
  caller.baud = Baud(baud);
  caller.seconds_left = SecondsLeft({{lines.Number(7), 60, false}});
  std::string ansi = lines.Text(10);
  if (EqualsIgnoringAsciiCase(ansi, "TRUE")) caller.ansi = true;
  if (EqualsIgnoringAsciiCase(ansi, "FALSE")) caller.ansi = false;
  caller.node = Node(lines.Number(24));
  caller.phone = RealPhone(lines.Text(31), caller);
  return caller;
}

// ---- DOOR32.SYS ------------------------------------------------------------

CallerRecord ParseDoor32Sys(const DropLines& lines) {
  CheckShape(lines, {{1, kCommType, "comm type", true},
                     {2, kNumber, "comm handle"},
                     {3, kNumber, "baud rate"},
                     {5, kNumber, "user number"},
                     {8, kNumber, "security level"},
                     {9, kNumber, "time left"},
                     {10, kNumber, "emulation"},
                     {11, kNumber, "node"}});
  lines.Require(6);
  auto comm_type = lines.Number(1);
  CallerRecord caller;
  caller.comm_type = static_cast<int>(*comm_type);
  caller.local = caller.comm_type == 0;
  auto handle = lines.Number(2);
  if (handle && *handle >= 0 && *handle <= 65535) caller.socket_handle = static_cast<int>(*handle);
  caller.baud = Baud(lines.Number(3));
  caller.real_name = lines.Text(6);
  caller.alias = lines.Text(7);
  SettleNames(caller);
  // WWIV writes seconds on line 9 where everyone else writes minutes.
  bool seconds = StartsWithIgnoringAsciiCase(lines.Text(4), "WWIV");
  caller.seconds_left = SecondsLeft({{lines.Number(9), seconds ? 1 : 60, true}});
  if (auto emulation = lines.Number(10); emulation && *emulation >= 0 && *emulation <= 4) {
    caller.ansi = *emulation != 0;
  }
  caller.node = Node(lines.Number(11));
  return caller;
}

// ---- CHAIN.TXT -------------------------------------------------------------

CallerRecord ParseChainTxt(const DropLines& lines) {
  CheckShape(lines, {{1, kNumber, "user number", true},
                     {5, kNumber, "age"},
                     {7, kNumber, "gold"},
                     {9, kNumber, "screen width"},
                     {10, kNumber, "screen lines"},
                     {11, kNumber, "security level"},
                     {12, kNumber, "co-sysop flag"},
                     {13, kNumber, "sysop flag"},
                     {14, kNumber, "ANSI flag"},
                     {15, kNumber, "remote flag"},
                     {16, kNumber, "seconds left"},
                     {20, kNumberOrKb, "baud rate"},
                     {21, kNumber, "comm port"}});
  lines.Require(2);
  CallerRecord caller;
  caller.alias = lines.Text(2);
  caller.real_name = lines.Text(3);
  SettleNames(caller);
  if (auto ansi = lines.Number(14)) caller.ansi = *ansi != 0;
  std::string baud = lines.Text(20);
  caller.local = lines.Number(15) == 0 || EqualsIgnoringAsciiCase(baud, "KB");
  caller.seconds_left = SecondsLeft({{lines.Number(16), 1, false}});
  caller.baud = Baud(LeadingNumber(baud));
  return caller;
}

// ---- PCBOARD.SYS (+ USERS.SYS) ---------------------------------------------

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

CallerRecord ParseAs(DropFormat format, std::string_view contents, std::string_view companion);

}  // namespace

CallerRecord ParseDropFile(DropFormat format, std::string_view contents,
                           std::string_view companion) {
  try {
    return ParseAs(format, contents, companion);
  } catch (DoorFailure& failure) {
    // The reader's reason becomes a sentence that names the format.
    const std::string name(FormatName(format));
    if (failure.error_number == kErrBadRecord) {
      failure.file_note = "not a " + name + " file: " + failure.file_note;
    } else if (failure.error_number == kErrPastEnd) {
      failure.file_note = "too short for a " + name + " file: " + failure.file_note;
    }
    throw;
  }
}

std::string_view FormatName(DropFormat format) {
  switch (format) {
    case DropFormat::DoorSys: return "DOOR.SYS";
    case DropFormat::DorInfo: return "DORINFOn.DEF";
    case DropFormat::CallInfo: return "CALLINFO.BBS";
    case DropFormat::SfDoors: return "SFDOORS.DAT";
    case DropFormat::PcBoardSys: return "PCBOARD.SYS";
    case DropFormat::Door32Sys: return "DOOR32.SYS";
    case DropFormat::ChainTxt: return "CHAIN.TXT";
  }
  return "drop";
}

namespace {

CallerRecord ParseAs(DropFormat format, std::string_view contents, std::string_view companion) {
  CallerRecord caller;
  switch (format) {
    case DropFormat::DoorSys:
      caller = ParseDoorSys(DropLines(contents));
      break;
    case DropFormat::DorInfo:
      caller = ParseDorInfo(DropLines(contents));
      break;
    case DropFormat::CallInfo:
      caller = ParseCallInfo(DropLines(contents));
      break;
    case DropFormat::SfDoors:
      caller = ParseSfDoors(DropLines(contents));
      break;
    case DropFormat::PcBoardSys:
      caller = ParsePcBoardSys(contents, companion);
      break;
    case DropFormat::Door32Sys:
      caller = ParseDoor32Sys(DropLines(contents));
      break;
    case DropFormat::ChainTxt:
      caller = ParseChainTxt(DropLines(contents));
      break;
  }
  caller.format = format;
  return caller;
}

}  // namespace

}  // namespace vendaric
