// The shapes of configuration texts and the detector of moved fields.
#include "startup/field_shift.h"

#include <algorithm>
#include <cctype>

#include "doorkit/base/ascii.h"
#include "doorkit/kit/door_kit.h"

namespace vendaric {

namespace {

bool HasBlank(const std::string& t) { return t.find_first_of(" \t") != std::string::npos; }

// An extension of one to four letters or digits, at least one a letter.
bool HasExtension(const std::string& t) {
  const std::size_t dot = t.rfind('.');
  // A dot at the very start or end gives no extension, and neither does one with more than four
  // characters after it.
  if (dot == std::string::npos || dot == 0 || dot + 1 >= t.size() || t.size() - dot - 1 > 4) return false;
  bool letter = false;
  for (std::size_t i = dot + 1; i < t.size(); ++i) {
    if (!IsAsciiLetterOrDigit(t[i])) return false;
    letter = letter || IsAsciiLetter(t[i]);
  }
  // Digits alone are not enough, so a price such as "3.50" is not taken for a file name.
  return letter;
}

// One of the types 101 to 108, or a line length the door takes (1 to 79).
bool KnownAnswerType(const std::string& t) {
  // The size check makes the text comparison safe to read as a numeric range: without it "1015"
  // would also sort between the two bounds.
  if (t.size() == 3 && t >= "101" && t <= "108") return true;
  // "60" is named separately because the comparison before it turns down any text whose limit
  // equals the ordinary length.
  return DoorKit::LineLimitFromText(t) != DoorKit::kOrdinaryLineLength || t == "60";
}

Misfit OfName(const std::string& t, const FieldFile::FieldPlace& place) {
  if (LooksLikeFileName(t)) return Misfit::FileName;
  if (LooksLikeRule(t)) return Misfit::Rule;
  // Quotes mark a bare "0" or "1" as a deliberate name; only an unquoted one counts as a switch
  // that has moved here.
  if (!place.quoted && LooksLikeSwitch(t)) return Misfit::Switch;
  return Misfit::None;
}

Misfit OfFileName(const std::string& t) {
  if (LooksLikeTitle(t)) return Misfit::Title;
  if (LooksLikeSwitch(t)) return Misfit::Switch;
  return Misfit::None;
}

}  // namespace

// One leading sign is allowed but needs a digit after it: "-12" passes, while "", "+" and "1.5" do
// not.
bool IsWholeNumberText(const std::string& t) {
  std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  if (i >= t.size()) return false;
  return std::all_of(t.begin() + static_cast<long>(i), t.end(),
                     [](unsigned char c) { return std::isdigit(c); });
}

bool LooksLikeFileName(const std::string& t) {
  if (t.empty() || HasBlank(t)) return false;
  return t.find('/') != std::string::npos || t.find('\\') != std::string::npos || HasExtension(t);
}

bool LooksLikeRule(const std::string& t) {
  return t.rfind("---", 0) == 0 || t.rfind("===", 0) == 0 || t.rfind("***", 0) == 0;
}

bool LooksLikeSwitch(const std::string& t) { return t == "0" || t == "1"; }

// A single word such as "Garden" is not recognised, since only a blank tells a title from a plain
// file name; "Garden Tools" is.
bool LooksLikeTitle(const std::string& t) {
  if (LooksLikeRule(t)) return true;
  return HasBlank(t) && t.find('/') == std::string::npos && !HasExtension(t);
}

Misfit FieldMisfit(const ConfigFieldId& id, const std::string& t, const FieldFile::FieldPlace& place) {
  switch (id.field) {
    case ConfigField::Title:
    case ConfigField::DepartmentName:
    case ConfigField::ItemName: return OfName(t, place);
    case ConfigField::Note: return Misfit::None;
    case ConfigField::HeadingSeparator:
    case ConfigField::ItemsSeparator:
    case ConfigField::DepartmentEnd:
    case ConfigField::QuestionsSeparator:
      if (!place.quoted && IsWholeNumberText(t)) return Misfit::Switch;
      return LooksLikeFileName(t) ? Misfit::FileName : Misfit::None;
    case ConfigField::DepartmentSwitch:
    case ConfigField::OrderingSwitch:
      // An empty switch is accepted, and so is any whole number, not just 0 and 1.
      return t.empty() || IsWholeNumberText(t) ? Misfit::None : Misfit::NotNumber;
    case ConfigField::ItemSwitch:
      return t.empty() || IsWholeNumberText(t) ? Misfit::None : Misfit::NotSwitch;
    case ConfigField::ItemFile:
    case ConfigField::OrderIntroFile:
    case ConfigField::OrderClosingFile:
    case ConfigField::OrderLogFile: return OfFileName(t);
    case ConfigField::QuestionPrompt:
      if (IsWholeNumberText(t)) return Misfit::Number;
      if (LooksLikeFileName(t)) return Misfit::FileName;
      return LooksLikeRule(t) ? Misfit::Rule : Misfit::None;
    case ConfigField::QuestionAnswerType: {
      if (KnownAnswerType(t)) return Misfit::None;
      const bool words = std::any_of(t.begin(), t.end(), [](char c) {
        return IsAsciiLetter(c) || c == ' ' || c == '/' || c == '-';
      });
      // Only texts with a letter, blank, slash or hyphen are reported, so an unknown number such
      // as "999" or an empty text passes.
      return words ? Misfit::NotAnswerType : Misfit::None;
    }
  }
  return Misfit::None;
}

bool SplitsText(const FieldFile::FieldPlace& place) { return !place.quoted && place.ended_at_comma; }

// Picks the misfit on the lowest line, the earlier entry winning a tie, then looks for a comma
// split at or before that line that could have pushed the fields along. No misfit gives nullopt,
// even if some text was split.
std::optional<FieldShift> FindFieldShift(const std::vector<ReadField>& fields) {
  std::optional<std::size_t> first;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (FieldMisfit(fields[k].id, fields[k].text, fields[k].place) == Misfit::None) continue;
    if (!first || fields[k].place.line < fields[*first].place.line) first = k;
  }
  if (!first) return std::nullopt;
  return FieldShift{*first, CommaSplitBefore(fields, fields[*first].place.line)};
}

std::optional<std::size_t> CommaSplitBefore(const std::vector<ReadField>& fields, std::size_t line) {
  for (std::size_t k = fields.size(); k-- > 1;) {
    const ReadField& f = fields[k - 1];
    // A split counts only when the next field continues on the same line.
    if (f.place.line > line || !SplitsText(f.place) || fields[k].place.line != f.place.line) continue;
    // Walks back to the first piece: if "Nuts, Bolts, Screws" was read as fields 4, 5 and 6, the
    // scan meets 5 first and returns 4.
    std::size_t start = k - 1;
    while (start > 0 && fields[start - 1].place.line == f.place.line && SplitsText(fields[start - 1].place)) --start;
    return start;
  }
  return std::nullopt;
}

}  // namespace vendaric
