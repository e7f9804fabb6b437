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

/// The bytes of a text file the sysop wrote, as code page 437. A UTF-8
/// byte-order mark at the start is dropped. A text that is valid UTF-8 and
/// holds anything beyond ASCII was saved as UTF-8: each character becomes its
/// CP437 glyph (bytes 0x80 to 0xFF), typographic quotes, dashes and the
/// ellipsis their plain forms, and any other character '?' (the PC's glyphs
/// for control bytes too, which as bytes would end a field or a line). Every other text is code page 437
/// already and stays byte for byte.
std::string TextFileAsCp437(std::string bytes);

/// A text from anywhere (a caller's name in code page 437, a file name in
/// UTF-8) as printable UTF-8 for a sysop's file: each well-formed UTF-8
/// sequence stays, each other byte becomes its CP437 glyph, and every control
/// character, C0, DEL and C1 (U+0080 to U+009F) alike, becomes '?'.
std::string PrintableUtf8(std::string_view text);

/// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t code_point);

/// Code page 437 text for the sysop's terminal and files: printable ASCII as
/// it is, every other byte as its CP437 glyph in UTF-8.
std::string TerminalText(std::string_view cp437);

}  // namespace vendaric
