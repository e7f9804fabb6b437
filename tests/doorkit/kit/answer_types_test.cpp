// The table of answer types: codes that check's words and the order form can
// rely on, lengths and characters that fit the line editor, and words that
// say the length the kit takes.
#include "doorkit/kit/answer_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vendaric {
namespace {

TEST(AnswerTypeTable, EveryRowIsFoundByItsCodeAndFitsTheLineEditor) {
  std::set<std::string_view> codes;
  std::string_view previous;
  for (const AnswerType& type : AnswerTypes()) {
    SCOPED_TRACE(std::string(type.code));
    EXPECT_TRUE(codes.insert(type.code).second) << "a code named twice";
    // check names the types by their first and last code and hints at them
    // from a text of their shape: three characters, the same first digit.
    EXPECT_GT(type.code, previous);
    EXPECT_EQ(type.code.size(), 3U);
    EXPECT_EQ(type.code[0], AnswerTypes().front().code[0]);
    previous = type.code;
    EXPECT_EQ(AnswerTypeOf(type.code), &type);
    EXPECT_EQ(&AnswerTypeFor(type.step), AnswerTypeOf(AnswerTypeFor(type.step).code));
    EXPECT_GE(type.length, 1);
    EXPECT_LE(static_cast<std::size_t>(type.length), LineEditor::kMaxLength);
    EXPECT_EQ(type.accepts == nullptr, type.step == AnswerStep::MenuKey) << "only a key takes any key";
    // Words that give a length give the row's.
    const auto up_to = type.words.find("up to ");
    if (up_to != std::string_view::npos) {
      EXPECT_EQ(std::stoi(std::string(type.words.substr(up_to + 6))), type.length);
    }
  }
  for (const char* text : {"", " 101", "101 ", "1010", "10", "60", "x"}) {
    EXPECT_EQ(AnswerTypeOf(text), nullptr) << '"' << text << '"';
  }
}

TEST(AnswerTypeTable, CardTypesAreTheCardNumberStep) {
  std::set<std::string_view> cards;
  for (const AnswerType& type : AnswerTypes()) {
    if (type.IsCard()) cards.insert(type.code);
  }
  EXPECT_EQ(cards, (std::set<std::string_view>{"106", "107", "108"}));
}

}  // namespace
}  // namespace vendaric
