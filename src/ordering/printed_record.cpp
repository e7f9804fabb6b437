// The texts of a record as printed, and the guard that masks long digit runs.
#include "ordering/printed_record.h"

#include <algorithm>

#include "doorkit/base/ascii.h"
#include "doorkit/base/cp437.h"

namespace vendaric {

namespace {

constexpr std::size_t kLastDigitsShown = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void MaskDigitRunsAcross(const std::vector<std::string*>& texts, std::size_t longest_shown) {
  // The digits of the run being read, as (text, place); a letter ends it.
  std::vector<std::pair<std::string*, std::size_t>> run;
  auto end_run = [&] {
    if (run.size() > longest_shown) {
      for (std::size_t k = 0; k + kLastDigitsShown < run.size(); ++k) (*run[k].first)[run[k].second] = '*';
    }
    run.clear();
  };
  for (std::string* text : texts) {
    for (std::size_t i = 0; i < text->size(); ++i) {
      if (IsDigit((*text)[i])) run.emplace_back(text, i);
      else if (IsAsciiLetter((*text)[i])) end_run();
    }
  }
  end_run();
}

std::string MaskDigitRuns(std::string_view text, std::size_t longest_shown) {
  std::string out(text);
  MaskDigitRunsAcross({&out}, longest_shown);
  return out;
}

PrintedRecord PrintedForm(const OrderRecord& r, bool full_cards) {
  // The record's texts in code page 437, masked there, then shown as UTF-8.
  std::string caller = r.caller, phone = r.phone, file = r.file;
  std::vector<std::string> damage = r.damage, prompts, answers;
  for (const RecordAnswer& a : r.answers) {
    prompts.push_back(a.prompt);
    if (a.sealed) answers.push_back(SealedCardShown(*a.sealed, full_cards));
    else answers.push_back(a.card_passed && !full_cards ? MaskCardNumber(a.answer) : a.answer);
  }
  if (!full_cards) {
    for (std::string* text : {&caller, &phone, &file}) MaskDigitRunsAcross({text});
    for (std::string& d : damage) MaskDigitRunsAcross({&d});
    // Answers that follow each other, prompts likewise (a record that lost a
    // line reads its answers as prompts), and every line in the log's order.
    // A card number's answer is masked on its own: the last four it shows
    // are its own, so it ends a run rather than joining its neighbours' digits
    // (a card and then a date would lose both).
    std::vector<std::string*> in_prompts;
    std::vector<std::vector<std::string*>> in_answers(1), in_order(1);
    for (std::size_t i = 0; i < answers.size(); ++i) {
      in_prompts.push_back(&prompts[i]);
      in_order.back().push_back(&prompts[i]);
      if (r.answers[i].card_passed || r.answers[i].sealed) {
        in_answers.emplace_back();
        in_order.emplace_back();
        continue;
      }
      in_answers.back().push_back(&answers[i]);
      in_order.back().push_back(&answers[i]);
    }
    MaskDigitRunsAcross(in_prompts);
    for (const auto& run : in_answers) MaskDigitRunsAcross(run);
    for (const auto& run : in_order) MaskDigitRunsAcross(run);
    auto cut = [](bool is_cut, std::string& text) {
      if (is_cut) MaskDigitRunsAcross({&text}, kLongestShownInCutLine);
    };
    cut(r.caller_cut, caller);
    cut(r.phone_cut, phone);
    for (std::size_t i = 0; i < answers.size(); ++i) {
      cut(r.answers[i].prompt_cut, prompts[i]);
      cut(r.answers[i].answer_cut, answers[i]);
    }
  }
  PrintedRecord p;
  p.line = r.line;
  p.file = TerminalText(file);
  // The stamp's date and time are the reader's own reading of its digits.
  p.date = TerminalText(r.date);
  p.time = TerminalText(r.time);
  p.caller = TerminalText(caller);
  p.phone = TerminalText(phone);
  p.ended = r.date.empty() ? "" : RecordEndWord(r.end);
  p.card_check = r.CardCheck();
  p.glued = r.glued;
  for (const std::string& d : damage) p.damage.push_back(TerminalText(d));
  for (std::size_t i = 0; i < answers.size(); ++i) {
    p.answers.push_back({TerminalText(prompts[i]), TerminalText(answers[i]), r.answers[i].card_passed});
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
