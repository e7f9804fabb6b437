// The CP437 table and UTF-8 encoding.
#include "doorkit/base/cp437.h"

#include <algorithm>
#include <array>

namespace vendaric {

namespace {
// Converts between code page 437 bytes, Unicode code points and UTF-8. Two tables serve both
// directions: indexed by the byte one way, searched for the code point the other. One strict UTF-8
// decoder judges incoming bytes: TextFileAsCp437 lets a single malformed sequence decide for the
// whole text, while PrintableUtf8 decides sequence by sequence. Glyphs from the tables are written
// as UTF-8 by AppendUtf8.
constexpr std::array<char16_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// The position is the mapping: entry 0 stands for byte 0x80, so moving an entry changes both
// directions.
constexpr std::array<char16_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr char16_t kHouse = 0x2302;
}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) {
  if (byte < 0x20) return kControlGlyphs[byte];
  if (byte == 0x7F) return kHouse;
  if (byte < 0x80) return byte;
  return kHighGlyphs[byte - 0x80];
}

// Returns -1 where the code page has no such glyph. Results from 1 to 31 are bytes that act as
// controls when sent raw, so a caller has to decide about them. U+00E9 sits at index 2 of
// kHighGlyphs and gives 0x82.
int UnicodeToCp437(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
  if (code_point == kHouse) return 0x7F;
  for (int i = 0; i < 128; ++i) {
    if (kHighGlyphs[i] == code_point) return 0x80 + i;
  }
  // Starts at 1 because slot 0 holds a space, already answered above as 0x20.
  for (int i = 1; i < 32; ++i) {
    if (kControlGlyphs[i] == code_point) return i;
  }
  return -1;
}

namespace {

// The length of the well-formed UTF-8 sequence at `at`, and its code point;
// 0 for a byte that starts none (overlong forms and surrogates included).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& cp) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  // A sequence cut short by the end of the text counts as malformed, and the test keeps the loop
  // below within bounds.
  if (length == 0 || at + length > text.size()) return 0;
  // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
  // E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
  cp = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  // Indexed by length: the smallest code point that needs that many bytes. E0 80 80 decodes to 0,
  // below 0x800, and is refused as overlong.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// Marks that modern editors put in for plain ones, which code page 437 lacks.
std::string_view PlainForm(char32_t cp) {
  switch (cp) {
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x2033: return "\"";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212: return "-";
    case 0x2026: return "...";
    default: return "?";
  }
}

}  // namespace

std::string TextFileAsCp437(std::string bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  bool beyond_ascii = false;
  char32_t cp = 0;
  for (std::size_t i = 0, n = 0; i < bytes.size(); i += n) {
    n = Utf8SequenceAt(bytes, i, cp);
    // Nothing has been converted yet, so the text is never left half in one encoding.
    if (n == 0) return bytes;  // not UTF-8: code page 437 as it stands
    beyond_ascii = beyond_ascii || n > 1;
  }
  if (!beyond_ascii) return bytes;
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0, n = 0; i < bytes.size(); i += n) {
    n = Utf8SequenceAt(bytes, i, cp);
    if (n == 1) {
      out.push_back(bytes[i]);
      continue;
    }
    // The PC's glyphs for control bytes stay out: as bytes they would end a
    // field or a line, or reach the caller's terminal as controls.
    const int glyph = UnicodeToCp437(cp);
    // This also sends -1 to PlainForm. U+2665 is found as 3 and so becomes '?'.
    if (glyph >= 0x80) out.push_back(static_cast<char>(glyph));
    else out += PlainForm(cp);
  }
  return out;
}

std::string PrintableUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char32_t cp = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceAt(text, i, cp);
    // Code page 437's glyphs for 0x80 to 0xFF all lie above the C1 range.
    if (n == 0) cp = Cp437ToUnicode(static_cast<std::uint8_t>(text[i]));
    // A raw control byte is itself a well-formed sequence of one, so it keeps its value and is
    // caught here.
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) out.push_back('?');
    else if (n == 0) AppendUtf8(out, cp);
    else out.append(text.substr(i, n));
    // After a malformed byte only that byte is skipped, so a good sequence right behind it is
    // still recognised.
    i += n == 0 ? 1 : n;
  }
  return out;
}

// Surrogates and values above 0x10FFFF are not checked for here. U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Takes each byte as code page 437 without trying UTF-8 first, and shows control bytes as their
// glyphs: 0x03 comes out as U+2665.
std::string TerminalText(std::string_view cp437) {
  const auto plain = [](unsigned char c) { return c >= 0x20 && c < 0x7F; };
  if (std::all_of(cp437.begin(), cp437.end(), plain)) return std::string(cp437);
  std::string out;
  out.reserve(cp437.size());
  for (unsigned char c : cp437) {
    if (c >= 0x20 && c < 0x7F) out.push_back(static_cast<char>(c));
    else AppendUtf8(out, Cp437ToUnicode(c));
  }
  return out;
}

}  // namespace vendaric
