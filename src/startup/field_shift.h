// The one detector of a shifted configuration: a value that cannot be meant
// for its field (a file name where a name belongs, a title where a file name
// does, a text where a switch does), and the unquoted comma before it that
// most likely moved every later field. The door warns of it at start-up;
// `vendaric check` words each misfit and the move for the sysop.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "doorkit/base/field_file.h"
#include "startup/config_reader.h"

namespace vendaric {

/// An optional sign and one or more digits, nothing else.
bool IsWholeNumberText(const std::string& text);
/// No blanks, and a folder in it or an extension at its end ("items/a.txt", "a.ans").
bool LooksLikeFileName(const std::string& text);
/// Starts with a rule of three dashes, equals signs or asterisks ("----- Items -----").
bool LooksLikeRule(const std::string& text);
/// "0" or "1".
bool LooksLikeSwitch(const std::string& text);
/// A text with blanks and without a folder or an extension, or a rule: not a file name.
bool LooksLikeTitle(const std::string& text);

/// What a value out of place looks like instead of its field's kind.
enum class Misfit {
  None,
  FileName,       ///< a file name where a name, a prompt or a separator belongs
  Rule,           ///< a separator's rule where a name or a prompt belongs
  Switch,         ///< 0 or 1 where a name, a file name or a separator belongs
  Title,          ///< a title where a file name belongs
  Number,         ///< a whole number where a prompt belongs (an answer type)
  NotNumber,      ///< a text where a department's or the ordering switch belongs
  NotSwitch,      ///< a text where an item's switch belongs
  NotAnswerType,  ///< words where an answer type belongs
};

/// One field of the program's part as read.
struct ReadField {
  ConfigFieldId id;
  std::string text;
  FieldFile::FieldPlace place;
};

/// Whether the value cannot be meant for its field, and what it looks like.
/// Only the program's fields: the kit's head has its own words and checks.
Misfit FieldMisfit(const ConfigFieldId& id, const std::string& text, const FieldFile::FieldPlace& place);

/// The sysop's name of a program field: "department C, item 4, file",
/// "question 7, answer type".
std::string ConfigFieldName(const ConfigFieldId& id);

/// True when an unquoted comma ended the field (it split a text).
bool SplitsText(const FieldFile::FieldPlace& place);

/// Where the fields most likely moved.
struct FieldShift {
  std::size_t first_misfit = 0;  ///< index of the first field (in line order) that does not fit
  /// Index of the first field of the line an unquoted comma split, the last
  /// such line before the misfit (or on it); none when no comma split one.
  std::optional<std::size_t> comma_split;
  /// The line the sysop should look at: the split line, else the misfit's.
  std::size_t Line(const std::vector<ReadField>& fields) const {
    return fields[comma_split ? *comma_split : first_misfit].place.line;
  }
};

/// The first field of the line an unquoted comma split, the last such line
/// at or before `line` with another field after the comma on it; none when
/// no comma split one.
std::optional<std::size_t> CommaSplitBefore(const std::vector<ReadField>& fields, std::size_t line);

/// The shift of the fields as read, or none when every value fits.
std::optional<FieldShift> FindFieldShift(const std::vector<ReadField>& fields);

/// Collects the program's fields as the reader hands them over.
class FieldCollector : public ConfigFieldObserver {
 public:
  void FieldRead(const ConfigFieldId& id, const std::string& text, const FieldFile::FieldPlace& place) override {
    fields.push_back({id, text, place});
  }
  std::vector<ReadField> fields;
};

}  // namespace vendaric
