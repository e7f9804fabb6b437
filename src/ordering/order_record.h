// The order record's layout: every line of a record, as the order log holds
// it. Pure functions of the record's facts; writing them is the log's work.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "doorkit/base/clock.h"

namespace vendaric {

/// The line that opens and closes every order record: 74 asterisks.
inline constexpr std::string_view kOrderRuleLine =
    "**************************************************************************";
/// Ends every line of the log.
inline constexpr std::string_view kOrderLineEnd = "\r\n";
inline constexpr std::string_view kOrderAbortedLine = "Aborted by user...";
/// Ends a record whose call ended while the caller was still answering.
inline constexpr std::string_view kOrderCallEndedLine = "Call ended before the order was saved...";

using OrderLines = std::vector<std::string>;

/// One asked question of a saved record: its configured prompt and the
/// caller's answer (a card number with its check verdict).
struct OrderAnswer {
  std::string_view prompt;
  std::string_view answer;
};

/// The four opening lines: the rule, " MM-DD-YYYY / (HH:MM:SS)  | " and the
/// caller's name, " Phone: " and the phone, and a line of one space.
OrderLines OrderRecordHeader(const LocalDateTime& at, std::string_view name, std::string_view phone);
/// The closing lines of a saved record: each prompt and its answer, then the rule.
OrderLines SavedRecordEnd(const std::vector<OrderAnswer>& answered);
/// The closing lines of a record the caller chose not to save.
OrderLines AbortedRecordEnd();
/// The closing lines of a record whose door ended before the save question was answered.
OrderLines CallEndedRecordEnd();

/// The lines as the log holds them: each as it stands, followed by CR LF.
std::string OrderLogBytes(const OrderLines& lines);

}  // namespace vendaric
