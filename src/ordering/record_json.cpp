// The JSON form of one record, built from its printed texts only.
#include "ordering/record_json.h"

#include <cstdio>

#include "ordering/printed_record.h"

namespace vendaric {

namespace {

std::string JsonCheck(std::optional<bool> check) { return check ? JsonString(CheckWord(check)) : "null"; }

}  // namespace

std::string JsonString(const std::string& text) {
  std::string s = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      s += esc;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s + "\"";
}

std::string RecordJson(const OrderRecord& record, bool full_cards) {
  const PrintedRecord r = PrintedForm(record, full_cards);
  std::string s = "{\"line\": " + std::to_string(r.line);
  // Only a record of a side file names its file, so the log's own records
  // read as they always have.
  if (!r.file.empty()) s += ", \"file\": " + JsonString(r.file);
  s += ", \"date\": " + JsonString(IsoDate(r.date)) + ", \"time\": " + JsonString(r.time) +
       ", \"caller\": " + JsonString(r.caller) + ", \"phone\": " + JsonString(r.phone) +
       ", \"ended\": " + (r.ended.empty() ? std::string("null") : JsonString(r.ended)) +
       ", \"card_check\": " + JsonCheck(r.card_check) + ", \"glued\": " + (r.glued ? "true" : "false") +
       ", \"damage\": [";
  for (std::size_t i = 0; i < r.damage.size(); ++i) s += (i ? ", " : "") + JsonString(r.damage[i]);
  s += "], \"answers\": [";
  for (std::size_t i = 0; i < r.answers.size(); ++i) {
    const PrintedAnswer& a = r.answers[i];
    s += (i ? ", " : "");
    s += "{\"prompt\": " + JsonString(a.prompt) + ", \"answer\": " + JsonString(a.answer) +
         ", \"card_check\": " + JsonCheck(a.card_passed) + "}";
  }
  return s + "]}";
}

}  // namespace vendaric
