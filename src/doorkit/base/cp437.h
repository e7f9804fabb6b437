// Code page 437, the character set of the door's screens, and its Unicode
// counterparts for callers whose terminals speak UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vendaric {

/// The Unicode code point of a CP437 byte, with the PC's glyphs for the
/// control range (0x01 is the smiling face) and 0x7F (the house).
char32_t Cp437ToUnicode(std::uint8_t byte);

/// The CP437 byte of a code point, or -1 where code page 437 has no glyph.
/// Printable ASCII maps to itself.
int UnicodeToCp437(char32_t code_point);

/// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace vendaric
