// A glyph on the wire: CP437 as it is, UTF-8 by the PC's pictures, Latin1
// by ISO 8859-1 counterparts and plain stand-ins, Ascii by the bare letters
// and the same stand-ins.
#include "doorkit/screen/glyphs.h"

#include "doorkit/base/cp437.h"

namespace vendaric {

void AppendWireGlyph(std::string& out, std::uint8_t glyph, Charset charset) {
  if (charset == Charset::Utf8) {
    AppendUtf8(out, Cp437ToUnicode(glyph));
  } else if (glyph < 0x20 || glyph == 0x7F) {
    out.push_back('.');
  } else if (charset == Charset::Latin1 && glyph >= 0x80) {
    out.push_back(static_cast<char>(Latin1Glyph(glyph)));
  } else if (charset == Charset::Ascii && glyph >= 0x80) {
    out.push_back(static_cast<char>(AsciiGlyph(glyph)));
  } else {
    out.push_back(static_cast<char>(glyph));
  }
}

namespace {

// A glyph neither plain wire has as a letter: the frame's plain characters,
// '#' for the blocks, '?' for the rest.
std::uint8_t PlainStandIn(std::uint8_t glyph) {
  const std::uint8_t plain = PlainGlyph(glyph);
  if (plain != glyph) return plain;
  if ((glyph >= 0xB0 && glyph <= 0xB2) || (glyph >= 0xDB && glyph <= 0xDF)) return '#';
  return '?';
}

// The base letters of ISO 8859-1's accented letters, from U+00C0 to U+00FF;
// '?' where there is none (the signs, the ligatures, eth and thorn, sharp s).
constexpr char kBareLetters[] =
    "AAAAAA?CEEEEIIII?NOOOOO?OUUUUY??"
    "aaaaaa?ceeeeiiii?nooooo?ouuuuy?y";

}  // namespace

std::uint8_t Latin1Glyph(std::uint8_t glyph) {
  if (glyph < 0x80) return glyph;
  const char32_t code = Cp437ToUnicode(glyph);
  if (code >= 0xA0 && code <= 0xFF) return static_cast<std::uint8_t>(code);
  return PlainStandIn(glyph);
}

std::uint8_t AsciiGlyph(std::uint8_t glyph) {
  if (glyph < 0x80) return glyph;
  const char32_t code = Cp437ToUnicode(glyph);
  if (code >= 0xC0 && code <= 0xFF && kBareLetters[code - 0xC0] != '?') {
    return static_cast<std::uint8_t>(kBareLetters[code - 0xC0]);
  }
  return PlainStandIn(glyph);
}

std::uint8_t PlainGlyph(std::uint8_t glyph) {
  if (glyph == 0xB3 || glyph == 0xBA) return '|';
  if (glyph == 0xC4) return '-';
  if (glyph == 0xCD) return '=';
  if (glyph >= 0xB4 && glyph <= 0xDA) return '+';
  return glyph;
}

}  // namespace vendaric
