// The shapes of configuration texts and the detector of moved fields.
#include "startup/field_shift.h"

#include <algorithm>
#include <cctype>

#include "doorkit/base/ascii.h"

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

// A name may be anything a sysop calls a thing ("COMMAND.COM", "*** Sale ***",
// "OS/2"), so only a bare switch is out of place in one.
Misfit OfName(const std::string& t, const FieldFile::FieldPlace& place) {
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
    // A separator holds any text ("1992", "=== Items ===") but a bare switch
    // or a file name, which are the neighbours a lost or extra line brings.
    case ConfigField::HeadingSeparator:
    case ConfigField::ItemsSeparator:
    case ConfigField::DepartmentEnd:
    case ConfigField::QuestionsSeparator:
      if (!place.quoted && LooksLikeSwitch(t)) return Misfit::Switch;
      return LooksLikeFileName(t) ? Misfit::FileName : Misfit::None;
    case ConfigField::DepartmentSwitch:
    case ConfigField::OrderingSwitch:
      return t.empty() || IsWholeNumberText(t) ? Misfit::None : Misfit::NotNumber;
    // Any text but "1" leaves an item on ("Y", "no", "0"); a name with blanks,
    // a file name or a separator's rule is a neighbour moved into the switch.
    case ConfigField::ItemSwitch:
      return HasBlank(t) || LooksLikeFileName(t) || LooksLikeRule(t) ? Misfit::NotSwitch : Misfit::None;
    case ConfigField::ItemFile:
    case ConfigField::OrderIntroFile:
    case ConfigField::OrderClosingFile:
    case ConfigField::OrderLogFile: return OfFileName(t);
    // A prompt is any text but a bare number, which is an answer type moved up.
    case ConfigField::QuestionPrompt: return IsWholeNumberText(t) ? Misfit::Number : Misfit::None;
    // An answer type may be any word ("date" reads a line of 60); words with
    // blanks are a prompt moved down.
    case ConfigField::QuestionAnswerType:
      return HasBlank(t) ? Misfit::NotAnswerType : Misfit::None;
  }
  return Misfit::None;
}

namespace {

std::string DepartmentLetter(int d) { return std::string(1, static_cast<char>('A' + d - 1)); }

std::string ItemName(const ConfigFieldId& id, const char* what) {
  return "department " + DepartmentLetter(id.department) + ", item " + std::to_string(id.item) + ", " + what;
}

}  // namespace

std::string ConfigFieldName(const ConfigFieldId& id) {
  const std::string q = "question " + std::to_string(id.question);
  switch (id.field) {
    case ConfigField::Title: return "catalogue title";
    case ConfigField::Note: return "note (not used)";
    case ConfigField::HeadingSeparator:
    case ConfigField::ItemsSeparator:
    case ConfigField::QuestionsSeparator: return "separator";
    case ConfigField::DepartmentName: return "department " + DepartmentLetter(id.department) + ", name";
    case ConfigField::DepartmentSwitch: return "department " + DepartmentLetter(id.department) + ", switch";
    case ConfigField::ItemName: return ItemName(id, "name");
    case ConfigField::ItemFile: return ItemName(id, "file");
    case ConfigField::ItemSwitch: return ItemName(id, "switch");
    case ConfigField::DepartmentEnd: return "separator after department " + DepartmentLetter(id.department);
    case ConfigField::OrderIntroFile: return "order introduction file";
    case ConfigField::OrderClosingFile: return "order closing file";
    case ConfigField::OrderLogFile: return "order log";
    case ConfigField::OrderingSwitch: return "ordering switch";
    case ConfigField::QuestionPrompt: return q + ", prompt";
    case ConfigField::QuestionAnswerType: return q + ", answer type";
  }
  return "";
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
