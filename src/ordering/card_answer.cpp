// A card answer's line in the log, written in the clear or sealed, and read back.
#include "ordering/card_answer.h"

#include <algorithm>

#include "ordering/record_layout.h"

namespace vendaric {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view CardVerdict(bool passed) { return passed ? kCardNumberOk : kCardNumberError; }

std::string LastCardDigits(std::string_view typed) {
  std::string digits;
  for (auto it = typed.rbegin(); it != typed.rend() && digits.size() < kCardDigitsShown; ++it) {
    if (IsDigit(*it)) digits.insert(digits.begin(), *it);
  }
  return digits;
}

namespace {

// "SEALED <base64> ending <up to four digits>", the verdict taken off: the
// seal and the digits, or nothing when the text is not in that form or its
// base64 holds no whole seal.
bool ReadSealedForm(std::string_view text, CardLine& card) {
  const std::size_t ending = text.rfind(kSealedCardEnding);
  if (text.substr(0, kSealedCardWord.size()) != kSealedCardWord || ending == std::string_view::npos ||
      ending < kSealedCardWord.size()) {
    return false;
  }
  const std::string_view seal = text.substr(kSealedCardWord.size(), ending - kSealedCardWord.size());
  const std::string_view last = text.substr(ending + kSealedCardEnding.size());
  const std::optional<std::string> bytes = FromBase64(seal);
  if (!bytes || bytes->size() < kSealOverheadBytes || last.size() > kCardDigitsShown ||
      !std::all_of(last.begin(), last.end(), IsDigit)) {
    return false;
  }
  card.seal = seal;
  card.last_four = last;
  return true;
}

std::string SealedForm(std::string_view typed, const SealPublicKey& seal_to) {
  return std::string(kSealedCardWord) + ToBase64(Seal(typed, seal_to)) + std::string(kSealedCardEnding) +
         LastCardDigits(typed);
}

}  // namespace

std::string SealedCutCardLine(std::string_view typed, const SealPublicKey& seal_to) {
  return SealedForm(typed, seal_to);
}

std::string CardLogLine(const CardAnswer& card, const SealPublicKey* seal_to) {
  std::string line = seal_to == nullptr ? card.typed : SealedForm(card.typed, *seal_to);
  return line + std::string(CardVerdict(card.passed));
}

std::optional<CardLine> ReadCardLine(std::string_view line) {
  CardLine card;
  if (line.ends_with(kCardNumberOk)) {
    card.passed = true;
    line.remove_suffix(kCardNumberOk.size());
  } else if (line.ends_with(kCardNumberError)) {
    line.remove_suffix(kCardNumberError.size());
  } else {
    card.cut = true;
    if (ReadSealedForm(line, card)) return card;
    return std::nullopt;
  }
  if (ReadSealedForm(line, card)) return card;
  card.typed = line;
  return card;
}

bool SameLineOnceSealed(std::string_view before, std::string_view after) {
  if (before == after) return true;
  // A cut card line may have the next record's rule glued to its end: to
  // both lines, or to neither.
  const bool glued = before.ends_with(kOrderRuleLine);
  if (glued != after.ends_with(kOrderRuleLine)) return false;
  if (glued) {
    before.remove_suffix(kOrderRuleLine.size());
    after.remove_suffix(kOrderRuleLine.size());
  }
  const std::optional<CardLine> sealed = ReadCardLine(after);
  if (!sealed || !sealed->Sealed()) return false;
  if (sealed->cut) {
    // A cut card line: its digits, without a verdict.
    return !ReadCardLine(before) && LastCardDigits(before) == sealed->last_four;
  }
  const std::optional<CardLine> clear = ReadCardLine(before);
  return clear && !clear->Sealed() && clear->passed == sealed->passed &&
         LastCardDigits(clear->typed) == sealed->last_four;
}

std::optional<std::string> OpenCardSeal(std::string_view seal, const SealKeyPair& keys) {
  const std::optional<std::string> bytes = FromBase64(seal);
  if (!bytes) return std::nullopt;
  return OpenSeal(*bytes, keys);
}

std::string MaskCardNumber(std::string_view typed) {
  const auto digits = static_cast<std::size_t>(std::count_if(typed.begin(), typed.end(), IsDigit));
  std::string masked(typed);
  std::size_t seen = 0;
  for (char& c : masked) {
    if (IsDigit(c) && ++seen + kCardDigitsShown <= digits) c = '*';
  }
  return masked;
}

std::string SealedCardShown(const CardLine& card, bool full) {
  if (full) return std::string(kSealedCardWord) + card.seal + std::string(kSealedCardEnding) + card.last_four;
  return "sealed, ending " + card.last_four;
}

}  // namespace vendaric
