// One CP437 glyph as the wire carries it, for the ANSI painter and the
// teletype alike: the character sets, the plain characters of the frame's
// box glyphs and what a Latin1 terminal gets in place of the high glyphs.
#pragma once

#include <cstdint>
#include <string>

#include "doorkit/base/charset.h"

namespace vendaric {

/// Appends one glyph as the wire carries it. No control byte ever goes out:
/// glyphs below 0x20 and 0x7F are '.' in CP437 and Latin1 and their PC
/// pictures in UTF-8; on Latin1 no byte from 0x80 to 0x9F either, on Ascii
/// none from 0x80 on.
void AppendWireGlyph(std::string& out, std::uint8_t glyph, Charset charset);

/// The byte a Latin1 wire carries for a CP437 glyph from 0x80 on: its ISO
/// 8859-1 counterpart (0x82 e acute is 0xE9), else the plain character of a
/// box glyph, '#' for a block, '?' for anything else. Never 0x80 to 0x9F.
std::uint8_t Latin1Glyph(std::uint8_t glyph);

/// The byte the 7-bit wire carries for a CP437 glyph from 0x80 on: the
/// letter without its accent, else the plain character of a box glyph, '#'
/// for a block, '?' for anything else. Always 0x20 to 0x7E.
std::uint8_t AsciiGlyph(std::uint8_t glyph);

/// The plain character of a box-drawing glyph: '-' for the single
/// horizontal, '=' for the double, '|' for the verticals, '+' for every
/// corner and junction. Other glyphs are returned unchanged.
std::uint8_t PlainGlyph(std::uint8_t glyph);

}  // namespace vendaric
