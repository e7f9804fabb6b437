// The card-number entry: the Luhn verdict appended to what the caller typed,
// against worked examples and published test numbers of the card schemes.
#include "ordering/card_number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/order_session.h"

namespace vendaric {
namespace {

struct CardCase {
  const char* what;
  std::int16_t max_length;
  std::string typed;
  bool passes;
};

// Worked examples first, then published test numbers (Visa 13 and 16 digits,
// American Express 15, Mastercard 16, Discover 16) with a changed check digit
// beside each. 4000000000000000006 is a 19-digit number made by hand: the
// leading 4 is taken once, so the check digit 6 brings the sum to 10.
const CardCase kCardCases[] = {
    {"59: 5 doubled is 1, plus 9", 16, "59", true},
    {"91: 9 doubled is 9, plus 1", 16, "91", true},
    {"19: 1 doubled is 2, plus 9", 16, "19", false},
    {"109: the 0 doubled, the 1 once", 16, "109", true},
    {"dashes are skipped", 23, "1234-5678-9012-3452", true},
    {"blanks are skipped", 23, "1234 5678 9012 3456", false},
    {"an empty line sums to 0", 16, "", true},
    {"letters only sum to 0", 16, "card", true},
    {"a single 0", 16, "0", true},
    {"a single 5", 16, "5", false},
    {"a single 9", 16, "9", false},
    {"Visa 13 digits", 16, "4222222222222", true},
    {"Visa 13 digits, check digit changed", 16, "4222222222223", false},
    {"Amex 15 digits", 16, "378282246310005", true},
    {"Amex 15 digits, check digit changed", 16, "378282246310006", false},
    {"Visa 16 digits", 16, "4111111111111111", true},
    {"Visa 16 digits, check digit changed", 16, "4111111111111112", false},
    {"Mastercard 16 digits", 17, "5555555555554444", true},
    {"Mastercard 16 digits, check digit changed", 17, "5555555555554445", false},
    {"Discover 16 digits", 17, "6011000990139424", true},
    {"19 digits made by hand", 23, "4000000000000000006", true},
    {"19 digits, check digit changed", 23, "4000000000000000000", false},
    {"19 digits in groups with a blank and dashes", 23, "4000 0000-0000-0000-006", true},
};

class CardNumberEntry : public ::testing::TestWithParam<CardCase> {};

TEST_P(CardNumberEntry, AppendsTheVerdictToTheTypedText) {
  const CardCase& c = GetParam();
  OrderSession<> s;
  s.kit.keys = {c.typed};
  EnterCardNumber(s.door, c.max_length);
  EXPECT_EQ(s.vars.DoorKey, c.typed + (c.passes ? "!!! - OK" : "!!! - ERROR IN CARD NUMBER"));
  const auto inputs = s.kit.CallsOf("InputLine");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].number, c.max_length);
  // The caller sees neither a prompt nor the verdict.
  EXPECT_TRUE(s.kit.CallsOf("ShowLine").empty());
  EXPECT_TRUE(s.kit.CallsOf("ShowText").empty());
}

INSTANTIATE_TEST_SUITE_P(Table, CardNumberEntry, ::testing::ValuesIn(kCardCases),
                         [](const auto& info) { return CaseName(info.index, info.param.what); });

TEST(CardNumberEntry, ChecksTheLineAsInputLineLeftIt) {
  // The maximum limits the typed line: the two extra digits never reach the
  // check, so the first sixteen (a valid Visa number) pass.
  OrderSession<> s;
  s.kit.keys = {"411111111111111199"};
  EnterCardNumber(s.door, 16);
  EXPECT_EQ(s.vars.DoorKey, "4111111111111111!!! - OK");
}

TEST(CardNumberEntry, EachEntryStandsAlone) {
  // In both orders, so that no sum, weight or verdict carries over.
  OrderSession<> s;
  s.kit.keys = {"59", "19", "19", "59"};
  std::vector<std::string> verdicts;
  for (int i = 0; i < 4; ++i) {
    EnterCardNumber(s.door, 16);
    verdicts.push_back(s.vars.DoorKey);
  }
  EXPECT_EQ(verdicts, (std::vector<std::string>{"59!!! - OK", "19!!! - ERROR IN CARD NUMBER",
                                                "19!!! - ERROR IN CARD NUMBER", "59!!! - OK"}));
}

TEST(LuhnCheck, RejectsEverySingleDigitChangeOfAValidNumber) {
  const std::string valid[] = {"4222222222222", "378282246310005", "4111111111111111",
                               "5555555555554444", "6011000990139424", "4000000000000000006"};
  for (const std::string& number : valid) {
    ASSERT_TRUE(PassesLuhnCheck(number)) << number;
    for (std::size_t pos = 0; pos < number.size(); ++pos) {
      for (char digit = '0'; digit <= '9'; ++digit) {
        if (digit == number[pos]) continue;
        std::string changed = number;
        changed[pos] = digit;
        EXPECT_FALSE(PassesLuhnCheck(changed)) << number << " changed to " << changed;
      }
    }
  }
}

TEST(LuhnCheck, ReadsNoByteOutsideTheText) {
  // Bytes above 127 and NULs are characters like any other non-digit.
  const std::string text("4\0" "\xFF" "111111111111111" "\x80", 19);
  EXPECT_TRUE(PassesLuhnCheck(text));
  EXPECT_TRUE(PassesLuhnCheck(std::string_view()));
}

}  // namespace
}  // namespace vendaric
