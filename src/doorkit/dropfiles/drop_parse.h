// What the drop-file parsers of this folder share, and no one outside it: the
// tolerant line reader and the field helpers (drop_fields.cpp), the shape
// checks that refuse a file of another format (drop_shapes.cpp), and the
// parser of each format (drop_text_formats.cpp, drop_pcboard.cpp) that
// ParseDropFile (drop_file_parse.cpp) dispatches to.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/base/ascii.h"
#include "doorkit/dropfiles/drop_file.h"

namespace vendaric::drop_parse {

// ---- Refusals ----------------------------------------------------------------

/// Refuses the file as not its format; `why` says what does not fit, in a
/// form that follows "not a DOOR.SYS file: ".
[[noreturn]] void NotTheFormat(std::string why);

/// Refuses a file that ends before its core; `why` gives the size found and the size needed.
[[noreturn]] void EndsTooEarly(std::string why);

// ---- Fields ------------------------------------------------------------------

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Digits only, and at least one.
bool AllDigits(std::string_view text);

/// A field's text: printable characters only (a tab becomes a space), outer
/// blanks removed. The board's texts reach the order log and the caller's
/// screen, where an escape, BEL, CR, BS or DEL would act instead of showing.
std::string Trimmed(std::string_view text);

/// The leading whole number of a text: blanks, an optional sign, digits. Stops
/// at the first other character ("3600.00" is 3600); nullopt without digits.
/// Held to +-10^12 so that no later arithmetic overflows.
std::optional<long long> LeadingNumber(std::string_view text);

/// Seconds held to [0, kMaxSecondsLeft].
long ClampSeconds(long long seconds);

/// The lines of a text drop file: LF then CR stripped, each cut at a length
/// no writer reaches, at most as many lines as the longest format has and a
/// few more, up to a DOS end-of-file byte or NUL padding at the end.
class DropLines {
 public:
  explicit DropLines(std::string_view contents);

  std::size_t Count() const { return lines_.size(); }
  /// Line n (1-based) with its outer blanks removed; "" past the end.
  std::string Text(std::size_t n) const {
    return n >= 1 && n <= Count() ? Trimmed(lines_[n - 1]) : "";
  }
  std::optional<long long> Number(std::size_t n) const { return LeadingNumber(Text(n)); }
  /// Fails unless the file reaches line n.
  void Require(std::size_t n) const;

 private:
  std::vector<std::string> lines_;
};

/// A readable, non-placeholder time in seconds; the first of the candidates wins.
struct TimeReading {
  std::optional<long long> value;
  long long to_seconds;  // 1 for seconds, 60 for minutes
  bool placeholders;     // the writer is known to put fixed values here
};

std::optional<long> SecondsLeft(std::initializer_list<TimeReading> readings);

/// A phone number, or "" for a known placeholder: no digit but zeros (also
/// empty or words), 123-456-7890, or the caller's own name (WWIV's DOOR.SYS).
std::string RealPhone(const std::string& phone, const CallerRecord& caller);

/// Fills the name fallbacks both ways and refuses a file without any name.
void SettleNames(CallerRecord& caller);

/// "COMn" or "COMn:..." (WWIV leaves out the colon): the port number, else nullopt.
std::optional<int> ComPort(std::string_view line, std::string_view* rest = nullptr);

/// A speed read from the file; 0 for none or a negative one.
long Baud(std::optional<long long> value);

/// A node number 1 to 65535; 0 for none.
int Node(std::optional<long long> value);

// ---- The shape of a format ---------------------------------------------------
// Each text format keeps numbers, yes/no flags, COM ports and dates at fixed
// lines. A file of another format saved under this one's name (a DOOR.SYS as
// DORINFO1.DEF) has names and places there instead, so each reader checks
// those lines before it takes the caller (drop_shapes.cpp).

/// What a checked line must hold.
struct Shape {
  bool (*fits)(std::string_view text);
  const char* expected;  // follows "is not"
};

extern const Shape kNumber;
extern const Shape kYesNo;
extern const Shape kNumberOrYesNo;
extern const Shape kComPort;
extern const Shape kDate;
extern const Shape kTrueFalse;
extern const Shape kNumberOrKb;
extern const Shape kCommType;
extern const Shape kBaudCode;
extern const Shape kColorMono;
extern const Shape kLocalRemote;
// DoorWay's own DOOR.SYS.
extern const Shape kDoorWayPort;
extern const Shape kDoorWayGraphics;
extern const Shape kDoorWayAlarm;

struct LineRule {
  std::size_t line;
  Shape shape;
  const char* field;      // what the format keeps on the line
  bool required = false;  // a blank line does not fit either
};

/// A text of the file as the sysop is shown it: printable ASCII as it is,
/// other bytes as \xNN, cut after 40 characters.
std::string Shown(std::string_view text);

/// Why a field's text does not fit its shape: `place` names where it stands
/// ("line 10", "byte 11").
std::string Misfit(const std::string& place, std::string_view text, const char* expected,
                   const char* field);

/// Refuses the file at the first checked line that does not fit; rules stand
/// in the order of their lines.
void CheckShape(const DropLines& lines, std::initializer_list<LineRule> rules);

// ---- The formats ---------------------------------------------------------------

CallerRecord ParseDoorSys(const DropLines& lines);
CallerRecord ParseDorInfo(const DropLines& lines);
CallerRecord ParseCallInfo(const DropLines& lines);
CallerRecord ParseSfDoors(const DropLines& lines);
CallerRecord ParseDoor32Sys(const DropLines& lines);
CallerRecord ParseChainTxt(const DropLines& lines);
/// PCBOARD.SYS's bytes, with USERS.SYS's ("" when absent) for the phone.
CallerRecord ParsePcBoardSys(std::string_view bytes, std::string_view users);

}  // namespace vendaric::drop_parse
