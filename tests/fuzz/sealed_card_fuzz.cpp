// The reader of a card answer's line over any bytes, sealed or not: it ends
// cleanly; what it calls sealed holds a whole seal, four digits at most in
// the clear and its verdict (none for a sealed cut line), and is the line; a sealed line that is changed never opens to
// another text; and a card of the input's first bytes, sealed, reads back
// and opens to itself.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "ordering/card_answer.h"

namespace vendaric {
namespace {

const SealKeyPair& Keys() {
  static const SealKeyPair keys = MakeSealKeyPair();
  return keys;
}

void CheckRead(std::string_view line, bool may_open) {
  const std::optional<CardLine> card = ReadCardLine(line);
  if (!card) return;
  const std::string verdict = card->cut ? "" : std::string(CardVerdict(card->passed));
  if (card->cut && !card->Sealed()) FailIf("a card without its verdict read in the clear", "card line");
  if (line.size() < verdict.size() || line.substr(line.size() - verdict.size()) != verdict) {
    FailIf("a card line read without its verdict at the end", "card line");
  }
  if (card->Sealed() && SealedCardShown(*card, true) + verdict != line) {
    FailIf("a sealed card that is not the line as it stands", "card line");
  }
  if (!card->Sealed()) {
    if (card->typed + verdict != line) FailIf("a clear card that is not the line before its verdict", "card line");
    return;
  }
  if (!card->typed.empty()) FailIf("a sealed card with clear text", "card line");
  if (card->last_four.size() > kCardDigitsShown) FailIf("more than four digits kept in the clear", "card line");
  const std::optional<std::string> bytes = FromBase64(card->seal);
  if (!bytes || bytes->size() < kSealOverheadBytes) FailIf("a seal that cannot hold a card", "card line");
  // Only a seal made for this key opens; no bytes from outside are one.
  if (!may_open && OpenCardSeal(card->seal, Keys())) FailIf("a seal the fuzzer made up opened", "card line");
}

}  // namespace
}  // namespace vendaric

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vendaric;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckRead(input, false);
  // The input's first bytes as a typed card: sealed, read back, opened; then
  // each byte of the sealed line changed by the input's last byte.
  const std::string typed(input.substr(0, 23));
  const SealPublicKey to{Keys().public_key};
  const CardAnswer card{typed, size % 2 == 0};
  const std::string line = CardLogLine(card, &to);
  const std::optional<CardLine> read = ReadCardLine(line);
  if (!read || !read->Sealed() || read->passed != card.passed || read->last_four != LastCardDigits(typed)) {
    FailIf("a sealed card does not read back as sealed, with its last digits and verdict", "card line");
  }
  if (OpenCardSeal(read->seal, Keys()) != typed) FailIf("a sealed card does not open to what was typed", "card line");
  if (size > 0) {
    std::string changed = line;
    const std::size_t at = (size * 7919) % line.size();
    changed[at] = static_cast<char>(changed[at] ^ (data[size - 1] | 1));
    CheckRead(changed, true);
    const std::optional<CardLine> again = ReadCardLine(changed);
    if (again && again->Sealed() && FromBase64(again->seal) != FromBase64(read->seal) &&
        OpenCardSeal(again->seal, Keys())) {
      FailIf("a changed seal opened", "card line");
    }
  }
  return 0;
}
