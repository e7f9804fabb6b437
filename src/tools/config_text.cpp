// Shapes of configuration texts, for the sysop's tools.
#include "tools/config_text.h"

#include <algorithm>
#include <string_view>

#include "doorkit/base/cp437.h"

namespace vendaric {

namespace {

// The length of the UTF-8 sequence a lead byte opens, 0 when it opens none.
std::size_t SequenceLength(unsigned char lead) {
  // C0 and C1 could only open overlong forms, and F5 upward would pass U+10FFFF, so they give 0,
  // as continuation bytes do.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool HasByteOrderMark(const std::string& bytes) { return bytes.rfind("\xEF\xBB\xBF", 0) == 0; }

std::string WideEncoding(const std::string& bytes) {
  const auto starts = [&](std::string_view mark) { return bytes.compare(0, mark.size(), mark) == 0; };
  using namespace std::string_view_literals;
  const char* const bom = ", with a byte-order mark";
  // The UTF-32 mark must be tried before the UTF-16 one, because FF FE 00 00 also begins with FF
  // FE. The sv suffix keeps the NULs, which a plain C string would end at.
  if (starts("\xFF\xFE\0\0"sv)) return std::string("UTF-32 (little-endian)") + bom;
  if (starts("\0\0\xFE\xFF"sv)) return std::string("UTF-32 (big-endian)") + bom;
  if (starts("\xFF\xFE"sv)) return std::string("UTF-16 (little-endian)") + bom;
  if (starts("\xFE\xFF"sv)) return std::string("UTF-16 (big-endian)") + bom;
  // ASCII text in these encodings: NUL in every place but one of each two
  // (UTF-16) or four (UTF-32) bytes.
  const std::size_t n = std::min<std::size_t>(bytes.size(), 256) / 4 * 4;
  // Fewer than four bytes make no whole group, so there is nothing to measure.
  if (n == 0) return "";
  std::size_t zeros[4] = {};
  for (std::size_t i = 0; i < n; ++i) zeros[i % 4] += bytes[i] == '\0' ? 1 : 0;
  const std::size_t per = n / 4;
  // "All" means nine tenths and "few" less than half, which leaves room for some characters
  // outside ASCII. The bytes 56 00 65 00 give zeros {0, 1, 0, 1} with per 1: few at 0 and 2, all
  // at 1 and 3, hence little-endian UTF-16.
  const auto all = [&](int r) { return zeros[r] * 10 >= per * 9; };
  const auto few = [&](int r) { return zeros[r] * 2 < per; };
  if (few(0) && all(1) && all(2) && all(3)) return "UTF-32 (little-endian)";
  if (all(0) && all(1) && all(2) && few(3)) return "UTF-32 (big-endian)";
  if (few(0) && few(2) && all(1) && all(3)) return "UTF-16 (little-endian)";
  if (all(0) && all(2) && few(1) && few(3)) return "UTF-16 (big-endian)";
  return "";
}

bool IsUtf8Text(const std::string& text) {
  bool any = false;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = SequenceLength(c);
    // The second test catches a sequence cut off by the end of the text, before the loop below
    // reads past it.
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    any = true;
    i += n;
  }
  // Plain ASCII and empty text give false, since they read the same in either encoding.
  return any;
}


bool LooksLikeLatin1(const std::string& t) {
  // Places outside the text read as 0, which is neither a letter nor a box byte, so both ends need
  // no special case.
  const auto at = [&](std::size_t i) { return i < t.size() ? static_cast<unsigned char>(t[i]) : 0; };
  const auto lower = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
  const auto box = [](unsigned char c) { return c >= 0xB0 && c <= 0xDF; };
  for (std::size_t i = 0; i < t.size(); ++i) {
    const unsigned char c = at(i);
    // D7 and F7 are the multiplication and division signs in Latin-1, not letters.
    if (c < 0xC0 || c == 0xD7 || c == 0xF7 || c == 0xE1 || c == 0xE6) continue;
    const unsigned char before = i > 0 ? at(i - 1) : 0;
    const unsigned char after = at(i + 1);
    // In "ab" followed by C4 C4, each C4 has the other beside it and is passed over, so a rule
    // drawn against a word does not count as Latin-1.
    if (box(before) || box(after)) continue;
    if (lower(before) || lower(after)) return true;
  }
  return false;
}

std::string Latin1Reading(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // From A0 up a Latin-1 byte equals its code point, so E9 becomes C3 A9. Control bytes and 7F
    // to 9F have no printable Latin-1 meaning and keep their code page 437 reading.
    if (c >= 0x20 && c < 0x7F) out.push_back(static_cast<char>(c));
    else if (c >= 0xA0) AppendUtf8(out, c);
    else AppendUtf8(out, Cp437ToUnicode(c));
  }
  return out;
}

std::vector<std::string> FileLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\n' && c != '\r') continue;
    lines.push_back(bytes.substr(start, i - start));
    // Steps over the LF of a CR LF, which would otherwise add an empty line and throw off later
    // line numbers.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A final line end adds no empty line: "a\n" gives one line, "a\n\nb" gives three.
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

}  // namespace vendaric
