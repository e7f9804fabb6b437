// The sysop's words for the configuration's fields and for what the door
// makes of their values.
#include <string>

#include "doorkit/base/field_file.h"
#include "doorkit/kit/answer_types.h"
#include "doorkit/kit/door_kit.h"
#include "doorkit/options/kit_options.h"
#include "startup/field_shift.h"
#include "tools/check_rules.h"

namespace vendaric {

namespace {

// Turns fields and their raw values into the words shown in the listing and the warnings.
// FieldReading picks the note that follows a value, by head number for the kit's head and by field
// kind otherwise, and leans on AnswerTypeReading for question types. An empty note means the value
// speaks for itself.
std::string SwitchReading(bool off) { return off ? " (off)" : " (on)"; }

}  // namespace

std::string FieldName(const CheckedField& f) {
  if (f.head != 0) return HeadFieldName(f.head);
  return ConfigFieldName(f.id);
}

// Known codes are tried first, so a code is not mistaken for a line length. No result means the
// text is neither, which CheckAnswerType turns into a warning.
std::optional<std::string> AnswerTypeReading(std::string_view type) {
  if (const AnswerType* known = AnswerTypeOf(type)) return std::string(known->words);
  const std::int16_t limit = DoorKit::LineLimitFromText(type);
  // The ordinary length also comes back for text that is no limit, so it counts only when the text
  // is literally "60".
  if (limit != DoorKit::kOrdinaryLineLength || type == "60") {
    return limit == 1 ? "a line of one character" : "a line of up to " + std::to_string(limit) + " characters";
  }
  return std::nullopt;
}

std::string FieldReading(const CheckedField& f) {
  if (f.head == kHeadIdleMinutes) {
    const int minutes = LeadingInteger16(f.text);
    return minutes > 0 ? " (" + std::to_string(minutes) + " minutes)" : " (no idle limit)";
  }
  if (f.head == kHeadDropFile && f.text.empty()) return " (from the command line, -D)";
  if (f.head == kHeadConnection) {
    const ConnectionField field = SplitConnectionField(f.text);
    std::string reading;
    if (!field.activity_log.empty()) reading += "activity log " + QuotedForTerminal(field.activity_log);
    if (!field.notify.program.empty()) {
      // The comma is added only when something already stands before it; the two flags are told
      // only along with a program.
      reading += std::string(reading.empty() ? "" : ", ") + "notification program " +
                 QuotedForTerminal(field.notify.program) + (field.notify.all ? ", every record" : "") +
                 (field.notify.full_cards ? ", whole card numbers" : "");
    }
    if (!field.seal_key.empty()) {
      reading += std::string(reading.empty() ? "" : ", ") + "card numbers sealed to " +
                 QuotedForTerminal(field.seal_key);
    }
    return reading.empty() ? "" : " (" + reading + ")";
  }
  if (f.head != 0) return "";
  switch (f.id.field) {
    case ConfigField::DepartmentSwitch:
    case ConfigField::OrderingSwitch: return SwitchReading(LeadingInteger16(f.text) == 1);
    // Compared as text, unlike the switches above, which go by number: "01" turns a department off
    // but leaves an item on.
    case ConfigField::ItemSwitch: return SwitchReading(f.text == "1");
    case ConfigField::QuestionAnswerType: {
      const auto reading = AnswerTypeReading(f.text);
      return " (" + reading.value_or("none of the types: a line of up to " +
                                     std::to_string(DoorKit::kOrdinaryLineLength) + " characters") + ")";
    }
    default: return "";
  }
}

}  // namespace vendaric
