// The order record's layout: every line of a record, as the order log holds
// it. Pure functions of the record's facts; writing them is the log's work.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/base/clock.h"
#include "ordering/card_answer.h"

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
/// caller's answer; for a card number, the card as the form handed it on.
struct OrderAnswer {
  std::string_view prompt;
  std::string_view answer;
  const CardAnswer* card = nullptr;
};

/// The four opening lines: the rule, " MM-DD-YYYY / (HH:MM:SS)  | " and the
/// caller's name, " Phone: " and the phone, and a line of one space.
OrderLines OrderRecordHeader(const LocalDateTime& at, std::string_view name, std::string_view phone);
/// The stamp's date and time as one text, "MM-DD-YYYY HH:MM:SS", for the
/// sysop's notes about a record.
std::string OrderStampText(const LocalDateTime& at);
/// The closing lines of a saved record: each prompt and its answer, then the
/// rule. A card's answer line is the card's own (CardLogLine): sealed to
/// `seal_to` when there is one, otherwise in the clear.
OrderLines SavedRecordEnd(const std::vector<OrderAnswer>& answered, const SealPublicKey* seal_to = nullptr);
/// The closing lines of a record the caller chose not to save.
OrderLines AbortedRecordEnd();
/// The closing lines of a record whose door ended before the save question was answered.
OrderLines CallEndedRecordEnd();

/// The lines as the log holds them: each as it stands, followed by CR LF.
std::string OrderLogBytes(const OrderLines& lines);

/// How a record ended: saved by the caller, abandoned at the save question,
/// or closed for the caller when the call ended first.
enum class OrderEnding { Saved, Aborted, CallEnded };

/// How many of a file's first bytes tell whether it is an order log.
inline constexpr std::size_t kOrderLogStartBytes = 4096;
/// The one rule for a file the door may append orders to, given its first
/// bytes (up to kOrderLogStartBytes): nothing at all or only line ends (a new
/// or emptied log), or, after any line ends, the rule line that opens every
/// record, ended by CR LF, LF or CR, or cut inside it (a log whose only record
/// was cut by a full disk). Nothing when the bytes read as order records; the
/// reason, in the sysop's words, when they do not.
std::optional<std::string> NotOrderRecords(std::string_view first_bytes);

/// True when the line is a stamp line as the door writes it:
/// " MM-DD-YYYY / (HH:MM:SS)  | " with digits in their places, then any name.
bool IsOrderStampLine(std::string_view line);

/// True when the bytes open as an order record does: after any line ends, the
/// rule line, its line end (CR LF, LF or CR) and a stamp line. A picture
/// that merely starts with a row of asterisks does not.
bool OpensAsOrderRecord(std::string_view bytes);

}  // namespace vendaric
