// One order record as a JSON object: the form `vendaric orders --json` prints
// for each record, and what a notice of a new order carries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ordering/printed_record.h"
#include "ordering/record_reader.h"

namespace vendaric {

/// The record as one line of JSON (no line end), in UTF-8. Card numbers show
/// their last four digits only, and no run of twelve digits or more is left
/// whole anywhere in it, unless full_cards.
std::string RecordJson(const OrderRecord& record, bool full_cards);

/// One record as RecordJson writes it (a notification program's standard
/// input), read back into the texts that are printed. Its texts are taken as
/// they stand, masked as the JSON is, except that control characters and
/// bytes that are not UTF-8 become '?', so nothing in it can drive a
/// terminal. Members it does not know are passed over. Nothing, and in `why`
/// what is wrong, for any other text.
std::optional<PrintedRecord> ReadRecordJson(std::string_view json, std::string& why);

/// A text as a JSON string, quotes included.
std::string JsonString(const std::string& utf8);

}  // namespace vendaric
