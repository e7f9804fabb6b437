// One order record as a JSON object: the form `vendaric orders --json` prints
// for each record, and what a notice of a new order carries.
#pragma once

#include <string>

#include "ordering/record_reader.h"

namespace vendaric {

/// The record as one line of JSON (no line end), in UTF-8. Card numbers show
/// their last four digits only, and no run of twelve digits or more is left
/// whole anywhere in it, unless full_cards.
std::string RecordJson(const OrderRecord& record, bool full_cards);

/// A text as a JSON string, quotes included.
std::string JsonString(const std::string& utf8);

}  // namespace vendaric
