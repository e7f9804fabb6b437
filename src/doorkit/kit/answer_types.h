// The answer types of the order form's questions, one row each: the code the
// configuration gives, how the answer is read, its length, what it accepts
// and the sysop's words for it. The order form, the kit's input steps and
// `vendaric check` all read this table, so a new answer type is a row here
// (and, for a new step, the step that reads it).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "doorkit/kit/line_editor.h"

namespace vendaric {

/// How an answer is read.
enum class AnswerStep {
  FreeText,      ///< a line of free text (InputKind101)
  MenuKey,       ///< one key, as a menu takes it
  OneCharacter,  ///< a line of one character
  Telephone,     ///< a telephone number (InputKind104)
  Date,          ///< a date (InputKind105)
  CardNumber,    ///< a card number, its Luhn verdict appended (ordering/card_number.h)
};

struct AnswerType {
  std::string_view code;  ///< the configuration's text for it, matched whole and exact
  AnswerStep step;
  std::int16_t length;             ///< the most characters the answer takes (1 for a key)
  LineEditor::Accepts accepts;     ///< the characters a line takes; null for a key, which takes any
  std::string_view words;          ///< what `vendaric check` says the type reads

  bool IsCard() const { return step == AnswerStep::CardNumber; }
};

inline constexpr AnswerType kAnswerTypes[] = {
    {"101", AnswerStep::FreeText, 60, IsPrintable, "a line of free text, up to 60 characters"},
    {"102", AnswerStep::MenuKey, 1, nullptr, "one key"},
    {"103", AnswerStep::OneCharacter, 1, IsPrintable, "a line of one character"},
    {"104", AnswerStep::Telephone, 20, IsPhoneCharacter, "a telephone number"},
    {"105", AnswerStep::Date, 10, IsDateCharacter, "a date"},
    {"106", AnswerStep::CardNumber, 16, IsPrintable, "a card number of up to 16 characters, Luhn-checked"},
    {"107", AnswerStep::CardNumber, 23, IsPrintable, "a card number of up to 23 characters, Luhn-checked"},
    {"108", AnswerStep::CardNumber, 17, IsPrintable, "a card number of up to 17 characters, Luhn-checked"},
};

/// Every answer type, in the order of their codes.
inline std::span<const AnswerType> AnswerTypes() { return kAnswerTypes; }

/// The type a configured text names (whole and exact: " 101" is none), or
/// null: the kit then takes a line whose limit is the text itself.
constexpr const AnswerType* AnswerTypeOf(std::string_view code) {
  for (const AnswerType& type : kAnswerTypes) {
    if (type.code == code) return &type;
  }
  return nullptr;
}

/// The first type read by the step: the row a kit's input step takes its
/// length and characters from. Meant for constant evaluation, where a step
/// no row reads does not compile.
constexpr const AnswerType& AnswerTypeFor(AnswerStep step) {
  for (const AnswerType& type : kAnswerTypes) {
    if (type.step == step) return type;
  }
  throw "no answer type is read by this step";
}

}  // namespace vendaric
