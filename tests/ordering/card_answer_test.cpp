// A card answer's line in the log: in the clear byte for byte as always,
// sealed with its last four digits and its verdict, and read back either way.
#include "ordering/card_answer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace vendaric {
namespace {

// kTo takes its bytes from kKeys, so it must stay below it: objects at namespace scope in one
// source file are initialised in the order they are defined. A line sealed to kTo opens with kKeys
// in each test here, while a pair made inside a test plays a stranger's key.
const SealKeyPair kKeys = MakeSealKeyPair();
const SealPublicKey kTo{kKeys.public_key};

// Twelve digits or more, whatever stands between them but letters and digits.
bool HasCardRun(const std::string& text) { return std::regex_search(text, std::regex("([0-9][^A-Za-z0-9]*){12}")); }

// The verdict in card.passed is given by the row, not worked out from the digits; last_four is
// what LastCardDigits should leave of the typed text, so fewer than four digits, or none, when the
// text has no more.
struct CardCase {
  const char* what;
  CardAnswer card;
  const char* last_four;
};

const CardCase kCards[] = {
    {"a card in groups", {"4111 1111 1111 1111", true}, "1111"},
    {"a card with dashes that fails", {"1234-5678-9012-3456", false}, "3456"},
    {"two digits", {"59", true}, "59"},
    {"no digit at all", {"", true}, ""},
    {"letters after the digits", {"5555555555554444 exp", true}, "4444"},
};

class CardLines : public ::testing::TestWithParam<CardCase> {};

TEST_P(CardLines, InTheClearTheLineIsTheTypedTextAndItsVerdict) {
  const CardAnswer& card = GetParam().card;
  // A null key pointer selects the clear form: typed text and verdict with nothing between them.
  const std::string line = CardLogLine(card, nullptr);
  EXPECT_EQ(line, card.typed + (card.passed ? "!!! - OK" : "!!! - ERROR IN CARD NUMBER"));
  const auto read = ReadCardLine(line);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->Sealed());
  EXPECT_EQ(read->typed, card.typed);
  EXPECT_EQ(read->passed, card.passed);
}

TEST_P(CardLines, SealedTheLineKeepsTheLastFourAndTheVerdictAndOpensWithTheKey) {
  const CardCase& c = GetParam();
  const std::string line = CardLogLine(c.card, &kTo);
  EXPECT_EQ(line.rfind("SEALED ", 0), 0u) << line;
  // With no digit typed the digits are simply missing, and the line ends in " ending !!! - OK",
  // blank included.
  const std::string end = std::string(" ending ") + c.last_four + (c.card.passed ? "!!! - OK" : "!!! - ERROR IN CARD NUMBER");
  EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
  EXPECT_FALSE(HasCardRun(line)) << line;
  // Short texts are left out of the search: "59" could turn up in the seal's base64 by chance, and
  // an empty string is found at position 0 of any line.
  if (c.card.typed.size() >= 12) {
    EXPECT_EQ(line.find(c.card.typed), std::string::npos);
  }
  const auto read = ReadCardLine(line);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->Sealed());
  EXPECT_EQ(read->typed, "");
  EXPECT_EQ(read->last_four, c.last_four);
  EXPECT_EQ(read->passed, c.card.passed);
  EXPECT_EQ(OpenCardSeal(read->seal, kKeys), c.card.typed);
  EXPECT_EQ(OpenCardSeal(read->seal, MakeSealKeyPair()), std::nullopt);
  // With false the text is for a reader and leaves the seal out; with true it is the logged form
  // up to the verdict, so adding the verdict must give back the line exactly.
  EXPECT_EQ(SealedCardShown(*read, false), std::string("sealed, ending ") + c.last_four);
  EXPECT_EQ(SealedCardShown(*read, true) + (c.card.passed ? "!!! - OK" : "!!! - ERROR IN CARD NUMBER"), line);
}

INSTANTIATE_TEST_SUITE_P(Cases, CardLines, ::testing::ValuesIn(kCards),
                         [](const auto& info) { return "n" + std::to_string(info.index); });

TEST(CardLineRead, OnlyAWholeSealInTheSealedFormIsSealed) {
  const std::string seal = ToBase64(Seal("4111111111111111", kTo));
  struct Case {
    std::string line;
    bool card, sealed;
  };
  // Each row has two expectations: whether the line reads as a card at all, and whether it reads
  // as sealed. A verdict at the end makes any text a card, even an empty one; without a verdict
  // only a whole seal does.
  const Case cases[] = {
      {"free text", false, false},
      {"4111 1111 1111 1111", false, false},
      {"!!! - OK", true, false},
      {"SEALED " + seal + " ending 1111!!! - OK", true, true},
      {"SEALED " + seal + " ending !!! - OK", true, true},
      // A seal too short to hold anything, not base64, or last digits that
      // are not four digits at most: a card typed so, in the clear.
      {"SEALED QUJD ending 1111!!! - OK", true, false},
      {"SEALED " + seal.substr(1) + " ending 1111!!! - OK", true, false},
      {"SEALED " + seal + " ending 11111!!! - OK", true, false},
      {"SEALED " + seal + " ending 11a1!!! - OK", true, false},
      // The sealed form without a verdict: a card sealed from a cut line.
      {"SEALED " + seal + " ending 1111", true, true},
      {"SEALED QUJD ending 1111", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto read = ReadCardLine(c.line);
    ASSERT_EQ(read.has_value(), c.card);
    if (!read) continue;
    EXPECT_EQ(read->Sealed(), c.sealed);
    // A line that fails the sealed form loses nothing: all before the verdict becomes the typed
    // text, so "SEALED QUJD ending 1111" comes back whole. The clear rows that read as cards all
    // end in "!!! - OK", so one fixed ending serves.
    if (!c.sealed) {
      EXPECT_EQ(read->typed + "!!! - OK", c.line);
    }
  }
  // A changed letter keeps the form, but the seal no longer opens.
  std::string changed = seal;
  // The letter is replaced by another base64 letter, so the seal still decodes to the same length;
  // choosing B when it is already A makes sure that it really changes.
  changed[10] = changed[10] == 'A' ? 'B' : 'A';
  const auto read = ReadCardLine("SEALED " + changed + " ending 1111!!! - OK");
  ASSERT_TRUE(read && read->Sealed());
  EXPECT_EQ(OpenCardSeal(read->seal, kKeys), std::nullopt);
}

// Separators keep their places in the mask but are dropped from the last digits: "41 11-1x" holds
// 4, 1, 1, 1, 1, of which the last four are 1111.
TEST(CardMask, EveryDigitButTheLastFourIsMasked) {
  EXPECT_EQ(MaskCardNumber("4111-1111-1111-1111"), "****-****-****-1111");
  EXPECT_EQ(MaskCardNumber("123"), "123");
  EXPECT_EQ(MaskCardNumber("12345"), "*2345");
  EXPECT_EQ(LastCardDigits("41 11-1x"), "1111");
}

}  // namespace
}  // namespace vendaric

namespace vendaric {
namespace {

TEST(CardCutLine, ASealedCutCardReadsBackWithoutAVerdict) {
  const std::string line = SealedCutCardLine("4111 1111 11", kTo);
  EXPECT_FALSE(HasCardRun(line));
  const auto read = ReadCardLine(line);
  ASSERT_TRUE(read && read->Sealed());
  EXPECT_TRUE(read->cut);
  EXPECT_EQ(read->last_four, "1111");
  EXPECT_EQ(OpenCardSeal(read->seal, kKeys), "4111 1111 11");
  // A cut card has no verdict to append, so the shown form alone is the whole line.
  EXPECT_EQ(SealedCardShown(*read, true), line);
}

TEST(CardSealedSameness, OnlyTheSameCardSealedCountsAsTheSameLine) {
  const std::string clear = "4111 1111 1111 1111!!! - OK";
  const std::string rule(74, '*');
  struct Case {
    const char* what;
    std::string before, after;
    bool same;
  };
  // Sameness runs one way, from clear to sealed. The call is given no key, and the rows that must
  // differ do so in the last four digits, the verdict or the text after the card; a rule glued to
  // the card has to stand on both sides.
  const Case cases[] = {
      {"the same line", "Ship to?", "Ship to?", true},
      {"another line", "Ship to?", "Ship from?", false},
      {"the card sealed", clear, CardLogLine({"4111 1111 1111 1111", true}, &kTo), true},
      {"another card sealed", clear, CardLogLine({"4111 1111 1111 2222", true}, &kTo), false},
      {"the card sealed with the other verdict", clear, CardLogLine({"4111 1111 1111 1111", false}, &kTo), false},
      {"a sealed card made clear", CardLogLine({"4111 1111 1111 1111", true}, &kTo), clear, false},
      {"a cut card sealed", "5555 5555 5555", SealedCutCardLine("5555 5555 5555", kTo), true},
      {"a cut card sealed, the rule glued to both", "5555 5555 5555" + rule,
       SealedCutCardLine("5555 5555 5555", kTo) + rule, true},
      {"a cut card sealed, the rule lost", "5555 5555 5555" + rule, SealedCutCardLine("5555 5555 5555", kTo), false},
      {"free text put in a card's place", "hello", CardLogLine({"hello", true}, &kTo), false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameLineOnceSealed(c.before, c.after), c.same) << c.what;
}

}  // namespace
}  // namespace vendaric
