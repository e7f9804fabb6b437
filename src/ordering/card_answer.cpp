// A card answer's line in the log, written in the clear or sealed, and read back.
#include "ordering/card_answer.h"

#include <algorithm>

namespace vendaric {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string_view CardVerdict(bool passed) { return passed ? kCardNumberOk : kCardNumberError; }

std::string LastCardDigits(std::string_view typed) {
  std::string digits;
  for (auto it = typed.rbegin(); it != typed.rend() && digits.size() < kCardDigitsShown; ++it) {
    if (IsDigit(*it)) digits.insert(digits.begin(), *it);
  }
  return digits;
}

std::string CardLogLine(const CardAnswer& card, const SealPublicKey* seal_to) {
  if (seal_to == nullptr) return card.typed + std::string(CardVerdict(card.passed));
  return std::string(kSealedCardWord) + ToBase64(Seal(card.typed, *seal_to)) + std::string(kSealedCardEnding) +
         LastCardDigits(card.typed) + std::string(CardVerdict(card.passed));
}

std::optional<CardLine> ReadCardLine(std::string_view line) {
  CardLine card;
  if (EndsWith(line, kCardNumberOk)) {
    card.passed = true;
    line.remove_suffix(kCardNumberOk.size());
  } else if (EndsWith(line, kCardNumberError)) {
    line.remove_suffix(kCardNumberError.size());
  } else {
    return std::nullopt;
  }
  // SEALED <base64> ending <up to four digits>
  const std::size_t ending = line.rfind(kSealedCardEnding);
  if (line.substr(0, kSealedCardWord.size()) == kSealedCardWord && ending != std::string_view::npos &&
      ending >= kSealedCardWord.size()) {
    const std::string_view seal = line.substr(kSealedCardWord.size(), ending - kSealedCardWord.size());
    const std::string_view last = line.substr(ending + kSealedCardEnding.size());
    const std::optional<std::string> bytes = FromBase64(seal);
    if (bytes && bytes->size() >= kSealOverheadBytes && last.size() <= kCardDigitsShown &&
        std::all_of(last.begin(), last.end(), IsDigit)) {
      card.seal = seal;
      card.last_four = last;
      return card;
    }
  }
  card.typed = line;
  return card;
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
