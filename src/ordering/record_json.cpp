// The JSON form of one record, built from its printed texts only.
#include "ordering/record_json.h"

#include <cstdio>
#include <vector>

#include "doorkit/base/cp437.h"
#include "ordering/printed_record.h"

namespace vendaric {

namespace {

// Writes one record as a JSON object and reads such an object back. RecordJson takes the texts
// PrintedForm makes and quotes them with JsonString. ReadRecordJson goes the other way: JsonReader
// parses the whole text into a tree of JsonValue, RecordMembers fetches the members and checks
// their kinds, and Printable cleans the texts on their way into a PrintedRecord. Both sides must
// agree on names and kinds, so a change to one needs its match in the other. On failure the reason
// reaches the caller in `why`.
std::string JsonCheck(std::optional<bool> check) { return check ? JsonString(CheckWord(check)) : "null"; }

// A JSON value as the reader of one record needs it.
struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool truth = false;
  std::string text;  ///< a string's UTF-8, or a number as written
  std::vector<JsonValue> items;   ///< an array's items, or an object's values
  std::vector<std::string> keys;  ///< an object's names, one for each of its items

  // The first of two equal names counts, and a value that is no object has no names and gives
  // nullptr. The pointer leads into `items`.
  const JsonValue* Member(std::string_view name) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == name) return &items[i];
    }
    return nullptr;
  }
};

// A strict reader of one JSON text (RFC 8259), nested at most a few levels:
// a record is three deep, so a deeper text is no record and never takes
// the stack.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}

  bool Whole(JsonValue& value) {
    if (!Value(value, 0)) return false;
    Blanks();
    if (at_ != s_.size()) return Fail("more after the record's end");
    return true;
  }
  std::string Why() const { return why_ + " (at byte " + std::to_string(at_ + 1) + ")"; }

 private:
  // The outermost value is at depth 0, so an answer's prompt is at 3: the record 0, its answers 1,
  // one answer 2. Depth 8 still passes, 9 fails.
  static constexpr int kMaxDepth = 8;

  // Keeps the first reason: callers further out fail in turn on the way back and would put a
  // vaguer one over it.
  bool Fail(const std::string& why) {
    if (why_.empty()) why_ = why;
    return false;
  }
  void Blanks() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
  }
  bool Take(char c) {
    Blanks();
    if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
    return false;
  }
  bool Word(std::string_view word) {
    if (s_.substr(at_, word.size()) != word) return Fail("not JSON");
    at_ += word.size();
    return true;
  }
  bool Value(JsonValue& v, int depth) {
    if (depth > kMaxDepth) return Fail("nested deeper than a record is");
    Blanks();
    if (at_ >= s_.size()) return Fail("the text ends where a value should be");
    const char c = s_[at_];
    if (c == '{') return Object(v, depth);
    if (c == '[') return Array(v, depth);
    if (c == '"') return v.kind = JsonValue::Kind::String, String(v.text);
    if (c == 't') return v.kind = JsonValue::Kind::Bool, v.truth = true, Word("true");
    if (c == 'f') return v.kind = JsonValue::Kind::Bool, Word("false");
    if (c == 'n') return v.kind = JsonValue::Kind::Null, Word("null");
    // Whatever starts no other value ends here; Number finds no character of its own and fails, as
    // with the ']' in "[1,]".
    return Number(v);
  }
  bool Object(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Object;
    ++at_;
    if (Take('}')) return true;
    do {
      std::string key;
      Blanks();
      // String skips its first byte unseen, so the quote is tested before the call.
      if (at_ >= s_.size() || s_[at_] != '"' || !String(key)) return Fail("a member's name should be a string");
      if (!Take(':')) return Fail("':' should follow a member's name");
      v.keys.push_back(std::move(key));
      v.items.emplace_back();
      if (!Value(v.items.back(), depth + 1)) return false;
    } while (Take(','));
    return Take('}') || Fail("',' or '}' should follow a member");
  }
  bool Array(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Array;
    ++at_;
    if (Take(']')) return true;
    do {
      v.items.emplace_back();
      if (!Value(v.items.back(), depth + 1)) return false;
    } while (Take(','));
    return Take(']') || Fail("',' or ']' should follow an item");
  }
  // Keeps the number as text; ReadRecordJson decides whether it can be a line.
  bool Number(JsonValue& v) {
    v.kind = JsonValue::Kind::Number;
    const std::size_t start = at_;
    while (at_ < s_.size() && std::string_view("+-0123456789.eE").find(s_[at_]) != std::string_view::npos) ++at_;
    v.text = s_.substr(start, at_ - start);
    return !v.text.empty() || Fail("not JSON");
  }
  unsigned Hex4() {
    unsigned code = 0;
    for (int k = 0; k < 4; ++k, ++at_) {
      const char h = at_ < s_.size() ? s_[at_] : 'x';
      const int d = h >= '0' && h <= '9'   ? h - '0'
                    : h >= 'a' && h <= 'f' ? h - 'a' + 10
                    : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                           : -1;
      // 0x110000 lies past the last code point and four digits reach 0xFFFF at most, so String can
      // tell a failure from every code.
      if (d < 0) return Fail("\\u should be followed by four hex digits"), 0x110000;
      code = code * 16 + static_cast<unsigned>(d);
    }
    return code;
  }
  bool String(std::string& out) {
    ++at_;
    while (at_ < s_.size() && s_[at_] != '"') {
      const char c = s_[at_++];
      if (static_cast<unsigned char>(c) < 0x20) return Fail("a control character inside a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= s_.size()) break;
      const char e = s_[at_++];
      // The strings run in step: 'n' is at place 5 of `plain`, and place 5 of `as` is the line
      // feed.
      const std::string_view plain = "\"\\/bfnrt", as = "\"\\/\b\f\n\r\t";
      if (const std::size_t k = plain.find(e); k != std::string_view::npos) {
        out += as[k];
        continue;
      }
      if (e != 'u') return Fail("an unknown escape inside a string");
      unsigned code = Hex4();
      if (code > 0x10FFFF) return false;
      if (code >= 0xD800 && code < 0xDC00 && s_.substr(at_, 2) == "\\u") {
        at_ += 2;
        const unsigned low = Hex4();
        if (low > 0x10FFFF) return false;
        code = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
      } else if (code >= 0xD800 && code < 0xE000) {
        // Half a pair alone has no UTF-8 form, so U+FFFD takes its place.
        code = 0xFFFD;
      }
      AppendUtf8(out, static_cast<char32_t>(code));
    }
    if (at_ >= s_.size()) return Fail("a string is not closed");
    ++at_;
    return true;
  }

  std::string_view s_;
  std::size_t at_ = 0;
  std::string why_;
};

// Valid UTF-8 without control characters (C0, DEL, C1): anything else is '?'.
std::string Printable(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The first byte's high bits give the sequence's length; a continuation byte, or 0xF8 and
    // above, gives 0 and is stray.
    const std::size_t len = c < 0x80             ? 1
                            : (c & 0xE0) == 0xC0 ? 2
                            : (c & 0xF0) == 0xE0 ? 3
                            : (c & 0xF8) == 0xF0 ? 4
                                                 : 0;
    // 0xC0 and 0xC1 could only begin a two-byte form of an ASCII character, which UTF-8 forbids.
    // Testing the length here keeps the loop from reading past the end.
    bool valid = len > 0 && i + len <= utf8.size() && !(len == 2 && c < 0xC2);
    for (std::size_t k = 1; valid && k < len; ++k)
      valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    // The C1 controls are 0xC2 and a second byte below 0xA0; `valid` is tested before that byte is
    // read.
    const bool control = c < 0x20 || c == 0x7F ||
                         (c == 0xC2 && valid && static_cast<unsigned char>(utf8[i + 1]) < 0xA0);
    if (!valid || control) {
      out += '?';
      i += valid ? len : 1;  // one '?' for a control character, one for each stray byte
      continue;
    }
    out.append(utf8, i, len);
    i += len;
  }
  return out;
}

// The record's members, each of the kind RecordJson writes.
class RecordMembers {
 public:
  // `why` is the caller's own string and a reason already in it is kept, so it has to come in
  // empty.
  RecordMembers(const JsonValue& object, std::string& why) : object_(object), why_(why) {}

  const JsonValue* Get(std::string_view name, JsonValue::Kind kind, bool or_null = false) {
    const JsonValue* v = object_.Member(name);
    if (v == nullptr) return Fail(name, "is missing");
    if (v->kind == kind || (or_null && v->kind == JsonValue::Kind::Null)) return v;
    return Fail(name, "is not of the kind the door writes");
  }
  bool Text(std::string_view name, std::string& out) {
    const JsonValue* v = Get(name, JsonValue::Kind::String);
    if (v != nullptr) out = Printable(v->text);
    return v != nullptr;
  }
  bool Check(std::string_view name, std::optional<bool>& out) {
    const JsonValue* v = Get(name, JsonValue::Kind::String, true);
    // Null means no card number: a success that leaves `out` as it was. A missing member fails
    // here.
    if (v == nullptr || v->kind == JsonValue::Kind::Null) return v != nullptr;
    if (v->text != "passed" && v->text != "failed") return Fail(name, "is neither \"passed\" nor \"failed\""), false;
    out = v->text == "passed";
    return true;
  }

 private:
  const JsonValue* Fail(std::string_view name, const char* what) {
    if (why_.empty()) why_ = "its \"" + std::string(name) + "\" " + what;
    return nullptr;
  }
  const JsonValue& object_;
  std::string& why_;
};

}  // namespace

std::optional<PrintedRecord> ReadRecordJson(std::string_view json, std::string& why) {
  JsonValue v;
  JsonReader reader(json);
  if (!reader.Whole(v)) {
    why = reader.Why();
    return std::nullopt;
  }
  if (v.kind != JsonValue::Kind::Object) {
    why = "not a JSON object";
    return std::nullopt;
  }
  PrintedRecord r;
  RecordMembers m(v, why);
  // The pointers lead into `v`, so it must stay unchanged until the last is used. They are tested
  // together below.
  const JsonValue* line = m.Get("line", JsonValue::Kind::Number);
  // Eighteen digits stay below 10^18, which fits 64 bits, so std::stoull below does not overflow;
  // a sign, a point or an exponent is refused.
  if (line != nullptr && (line->text.find_first_not_of("0123456789") != std::string::npos || line->text.size() > 18)) {
    why = "its \"line\" is not a line number";
    return std::nullopt;
  }
  std::string date;
  const JsonValue* ended = m.Get("ended", JsonValue::Kind::String, true);
  const JsonValue* glued = m.Get("glued", JsonValue::Kind::Bool);
  const JsonValue* damage = m.Get("damage", JsonValue::Kind::Array);
  const JsonValue* answers = m.Get("answers", JsonValue::Kind::Array);
  if (line == nullptr || !m.Text("date", date) || !m.Text("time", r.time) || !m.Text("caller", r.caller) ||
      !m.Text("phone", r.phone) || ended == nullptr || !m.Check("card_check", r.card_check) || glued == nullptr ||
      damage == nullptr || answers == nullptr) {
    return std::nullopt;
  }
  r.line = static_cast<std::size_t>(std::stoull(line->text));
  // RecordJson writes this name only for a side file, so its absence is no failure and leaves
  // r.file empty, meaning the log itself.
  if (const JsonValue* file = v.Member("file"); file != nullptr && file->kind == JsonValue::Kind::String) {
    r.file = Printable(file->text);
  }
  // The JSON's date is YYYY-MM-DD; the record's own form is MM-DD-YYYY.
  if (!date.empty()) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') {
      why = "its \"date\" is not YYYY-MM-DD";
      return std::nullopt;
    }
    // 2024-03-09 becomes 03-09-2024. An empty date, written for lines that belong to no record,
    // never gets here.
    r.date = date.substr(5, 2) + "-" + date.substr(8, 2) + "-" + date.substr(0, 4);
  }
  if (ended->kind == JsonValue::Kind::String) r.ended = Printable(ended->text);
  r.glued = glued->truth;
  for (const JsonValue& d : damage->items) {
    if (d.kind != JsonValue::Kind::String) {
      why = "its \"damage\" holds something other than texts";
      return std::nullopt;
    }
    r.damage.push_back(Printable(d.text));
  }
  for (const JsonValue& a : answers->items) {
    PrintedAnswer answer;
    RecordMembers am(a, why);
    // The kind is tested first, so for something that is no object `why` is still empty and gets
    // its text below. Otherwise the member's reason gets the prefix, as in: in "answers": its
    // "prompt" is missing.
    if (a.kind != JsonValue::Kind::Object || !am.Text("prompt", answer.prompt) || !am.Text("answer", answer.answer) ||
        !am.Check("card_check", answer.card_passed)) {
      if (why.empty()) why = "an answer is not an object";
      why = "in \"answers\": " + why;
      return std::nullopt;
    }
    r.answers.push_back(std::move(answer));
  }
  return r;
}

std::string JsonString(const std::string& text) {
  std::string s = "\"";
  // Read as unsigned, the bytes of UTF-8 sequences are 0x80 and up and pass through unchanged; as
  // a signed char they would fall below 0x20.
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
  // Masking is done here, so take each text below from `r`: `record` still holds the card numbers
  // whole.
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
  // The comma goes before each item but the first, so an empty list stays [].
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
