// A card number as the order form hands it on: what the caller typed and the
// check's verdict, kept apart from every other answer. The one place that
// knows how a card stands in the log (in the clear with its verdict, or
// sealed to the sysop's key with its last four digits and the verdict), how
// it is read back, and how it is shown masked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ordering/sealed_box.h"

namespace vendaric {

/// Appended to a typed card number whose digits pass the check.
inline constexpr std::string_view kCardNumberOk = "!!! - OK";
/// Appended to a typed card number whose digits fail the check.
inline constexpr std::string_view kCardNumberError = "!!! - ERROR IN CARD NUMBER";

/// The word that opens a sealed card's line, and the one before its last digits.
inline constexpr std::string_view kSealedCardWord = "SEALED ";
inline constexpr std::string_view kSealedCardEnding = " ending ";
/// How many of a card's digits stay in the clear: sealed, masked.
inline constexpr std::size_t kCardDigitsShown = 4;

/// One card-number answer as the caller gave it.
struct CardAnswer {
  std::string typed;  ///< the line as typed, separators and all
  bool passed = false;
};

/// The verdict's suffix.
std::string_view CardVerdict(bool passed);
/// The last (up to) four digits of a typed text, the check's digits.
std::string LastCardDigits(std::string_view typed);

/// The card's answer line in the log. In the clear: the typed text and its
/// verdict, byte for byte as the door always wrote it. Sealed to `seal_to`:
/// "SEALED ", the sealed typed text in base64, " ending ", its last four
/// digits and the verdict, so the verdict still ends the line.
std::string CardLogLine(const CardAnswer& card, const SealPublicKey* seal_to);

/// The line of a card whose record was cut inside it (no verdict), sealed by
/// `vendaric seal`: the sealed form without a verdict after its last digits.
std::string SealedCutCardLine(std::string_view typed, const SealPublicKey& seal_to);

/// A card answer line read back from the log.
struct CardLine {
  std::string typed;      ///< in the clear: as typed; sealed: "" until opened
  std::string last_four;  ///< sealed: the digits kept in the clear
  std::string seal;       ///< sealed: the base64 of the sealed text; "" in the clear
  bool passed = false;
  bool cut = false;       ///< sealed from a line cut before its verdict: no verdict known
  bool Sealed() const { return !seal.empty(); }
};

/// The line as a card answer: nothing when it ends with no verdict and is not
/// a sealed cut card line. A line in the sealed form is sealed only when its
/// base64 holds a whole seal; anything else before the verdict is a card
/// typed in the clear.
std::optional<CardLine> ReadCardLine(std::string_view line);

/// True when `after` is `before` itself, or the same card sealed: a card line
/// in the clear and a sealed one with the same last four digits and verdict,
/// or a cut card line and its sealed form (the next record's rule glued to
/// both, or to neither). What `vendaric seal` may change in a log, and all it
/// may change.
bool SameLineOnceSealed(std::string_view before, std::string_view after);

/// The typed text of a sealed card, opened with the key pair; nothing when
/// the seal is not base64, not made for this key, or changed.
std::optional<std::string> OpenCardSeal(std::string_view seal, const SealKeyPair& keys);

/// A card number with every digit but the last four masked by '*'.
std::string MaskCardNumber(std::string_view typed);
/// How a card still sealed is shown: with full, its text as the log holds it
/// before the verdict (so it can be opened elsewhere); otherwise
/// "sealed, ending " and its last four digits.
std::string SealedCardShown(const CardLine& card, bool full);

}  // namespace vendaric
