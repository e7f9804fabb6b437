// A record's texts as the sysop's tools and the door's notices print them:
// code page 437 as UTF-8, card numbers masked unless asked for whole, and a
// last guard that holds whatever state the record is in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ordering/record_reader.h"

namespace vendaric {

/// The longest run of digits shown whole in a record's texts: a phone number
/// stays, any card number (twelve digits or more) is masked.
inline constexpr std::size_t kLongestShownRun = 11;
/// The same in the line a record was cut in (see MaskDigitRuns).
inline constexpr std::size_t kLongestShownInCutLine = 4;

/// Masks what looks like a card number, whatever stands between its digits:
/// every run of more than `longest_shown` digits with nothing between them
/// but bytes that are not ASCII letters or digits (blanks, punctuation,
/// controls, NUL, code page 437's letters and signs) keeps only its last four
/// digits, the others becoming '*'. The texts are read as one, in order: a
/// text's end is no letter, so a number split over two texts that follow
/// each other (two answers) is one run.
/// `longest_shown` is the longest run shown whole: a phone number (eleven
/// digits at most) stays; a cut line (RecordAnswer::answer_cut) may hold the
/// first digits of a card number without its verdict, so its runs of five
/// digits or more show only their last four (kLongestShownInCutLine).
void MaskDigitRunsAcross(const std::vector<std::string*>& texts, std::size_t longest_shown = kLongestShownRun);
/// The same for one text.
std::string MaskDigitRuns(std::string_view text, std::size_t longest_shown = kLongestShownRun);

struct PrintedAnswer {
  std::string prompt;
  std::string answer;
  std::optional<bool> card_passed;
};

/// Every text of a record that is ever printed, each already masked (unless
/// full_cards) and in UTF-8. The forms of `vendaric orders` print only these.
struct PrintedRecord {
  std::size_t line = 0;
  std::string file;       ///< the side file it came from, "" the log itself
  std::string date;       ///< MM-DD-YYYY, "" for lines that belong to no record
  std::string time;
  std::string caller;
  std::string phone;
  std::string ended;      ///< RecordEndWord, "" without a stamp
  std::optional<bool> card_check;
  bool glued = false;
  std::vector<std::string> damage;
  std::vector<PrintedAnswer> answers;
};

PrintedRecord PrintedForm(const OrderRecord& record, bool full_cards);

/// "MM-DD-YYYY" as "YYYY-MM-DD", "" for any other text.
std::string IsoDate(const std::string& date);
/// "passed", "failed", or "" for no card number.
const char* CheckWord(std::optional<bool> check);

}  // namespace vendaric
