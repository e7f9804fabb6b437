// The character set of the caller's wire: what the painters send glyphs in
// and what the key decoder reads the caller's keys by.
#pragma once

namespace vendaric {

/// The wire's character set. Latin1 is for an 8-bit terminal that takes bytes
/// 0x80 to 0x9F as C1 controls (ISO 8859-1, as xterm without UTF-8): it never
/// gets a byte in that range; a glyph with an ISO 8859-1 counterpart is sent
/// as that byte, the frame's box glyphs as `+ - = |`, blocks as `#`, any
/// other glyph as `?`. Ascii is the 7-bit wire for a terminal the probe could
/// not tell: bytes 0x20 to 0x7E only, the same plain frame and blocks,
/// letters without their accents (0x82 e acute is `e`), any other glyph `?`.
enum class Charset { Cp437, Utf8, Latin1, Ascii };

}  // namespace vendaric
