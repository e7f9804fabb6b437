// The texts of a record as printed, and the guard that masks long digit runs.
#include "ordering/printed_record.h"

#include <algorithm>

#include "doorkit/base/cp437.h"

namespace vendaric {

namespace {

constexpr std::size_t kLastDigitsShown = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBetweenDigits(char c) { return c == ' ' || c == '\t' || c == '-' || c == '.'; }

}  // namespace

std::string MaskDigitRuns(std::string_view text, std::size_t longest_shown) {
  std::string out(text);
  if (static_cast<std::size_t>(std::count_if(text.begin(), text.end(), IsDigit)) <= longest_shown) return out;
  std::size_t i = 0;
  while (i < out.size()) {
    if (!IsDigit(out[i])) {
      ++i;
      continue;
    }
    // The run: digits, and separators only where a digit follows them.
    const std::size_t start = i;
    std::size_t end = i, digits = 0;
    for (std::size_t j = i; j < out.size(); ++j) {
      if (IsDigit(out[j])) {
        ++digits;
        end = j + 1;
      } else if (!IsBetweenDigits(out[j])) {
        break;
      }
    }
    if (digits > longest_shown) {
      std::size_t seen = 0;
      for (std::size_t j = start; j < end; ++j) {
        if (IsDigit(out[j]) && ++seen + kLastDigitsShown <= digits) out[j] = '*';
      }
    }
    i = end;
  }
  return out;
}

PrintedRecord PrintedForm(const OrderRecord& r, bool full_cards) {
  auto shown = [full_cards](const std::string& cp437) {
    return TerminalText(full_cards ? cp437 : MaskDigitRuns(cp437));
  };
  PrintedRecord p;
  p.line = r.line;
  p.file = shown(r.file);
  p.date = shown(r.date);
  p.time = shown(r.time);
  p.caller = shown(r.caller);
  p.phone = shown(r.phone);
  p.ended = r.date.empty() ? "" : RecordEndWord(r.end);
  p.card_check = r.CardCheck();
  p.glued = r.glued;
  for (const std::string& d : r.damage) p.damage.push_back(shown(d));
  for (const RecordAnswer& a : r.answers) {
    std::string answer = a.answer;
    if (a.card && a.card->Sealed()) answer = SealedCardShown(*a.card, full_cards);
    else if (a.card && !full_cards) answer = MaskCardNumber(a.answer);
    p.answers.push_back({shown(a.prompt), shown(answer), a.CardPassed()});
  }
  // The line the record was cut in is its last: a card number cut there has
  // lost its verdict and may be shorter than any whole one.
  if (r.end == RecordEnd::Cut && !r.answers.empty() && !full_cards) {
    const RecordAnswer& cut = r.answers.back();
    p.answers.back().prompt = TerminalText(MaskDigitRuns(cut.prompt, kLongestShownInCutLine));
    if (!cut.card) p.answers.back().answer = TerminalText(MaskDigitRuns(cut.answer, kLongestShownInCutLine));
  }
  return p;
}

std::string IsoDate(const std::string& date) {
  if (date.size() != 10) return "";
  return date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2);
}

const char* CheckWord(std::optional<bool> check) {
  if (!check) return "";
  return *check ? "passed" : "failed";
}

}  // namespace vendaric
