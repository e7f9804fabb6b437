// The warnings of `vendaric check` and the words it reads fields in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/check_config.h"

namespace vendaric {

/// Adds every warning about the report's fields, sorted by line. `folder` is
/// the configuration's folder, from which relative file names are taken.
void AddCheckWarnings(const std::string& folder, CheckReport& report);

/// A file that ends before the order form's fields, a question without its
/// answer type, an ordering section left without questions, more than twenty.
void AddEndWarnings(CheckReport& report);

/// When some value does not fit its field: the first place where the fields
/// most likely moved (an unquoted comma) and what moved.
void AddShiftWarning(CheckReport& report);

/// When the door turns the ordering section off because its fields cannot be
/// trusted (moved before them, out of shape, the log another named file): why.
void AddOrderingDistrust(const std::string& folder, CheckReport& report);

/// What the door makes of a field's value, for the listing: " (off)",
/// " (a card number of up to 16 characters, Luhn-checked)", or "".
std::string FieldReading(const CheckedField& field);

/// What a caller is asked for by an answer type; nothing for a text that is
/// none of the door's types and no line length.
std::optional<std::string> AnswerTypeReading(std::string_view type);

}  // namespace vendaric
