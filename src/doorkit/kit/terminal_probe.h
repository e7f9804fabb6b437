// The start-up probe of an AUTO terminal: the bytes that ask the caller's
// terminal how it shows three test glyphs, and what its answers mean.
//
// One write, two questions, answered in the same round trip:
//   CR, U+00E9 as UTF-8 (C3 A9), [REP 3,] where is the cursor?
//   CR, byte 0x80, where is the cursor?
// The first glyph's bytes avoid 0x80-0x9F, so every terminal prints them:
// one cell in UTF-8, two in any 8-bit set. REP follows the glyph directly (no
// control function between them, which is what xterm.js and ECMA-48 ask for)
// and repeats a non-ASCII glyph, the kind the painter repeats: three cells more
// where it works. Byte 0x80 is a glyph (Ç) on a terminal that prints every
// byte of code page 437 and a C1 control that does nothing on an 8-bit
// terminal that follows ECMA-48.
#pragma once

#include <string>
#include <vector>

#include "doorkit/screen/painter.h"

namespace vendaric {

/// A cursor-position answer: row and column, 1-based.
struct CursorAnswer {
  int row = 0;
  int col = 0;
};

/// How many answers the probe asks for.
constexpr std::size_t kProbeQuestions = 2;

/// The probe's bytes; with `test_repeat` the first glyph is followed by REP.
std::string TerminalProbeBytes(bool test_repeat);

/// What the answers say about the terminal.
struct ProbeReading {
  enum class Kind { Silent, Utf8, Cp437, EightBitC1, Garbage } kind = Kind::Silent;
  Charset charset = Charset::Cp437;
  bool repeat = false;  ///< REP repeated the non-ASCII test glyph
};

/// Reads the answers in the order they came (fewer than asked when the
/// terminal gave fewer in time). No answer, or a first answer that fits no
/// terminal, keeps code page 437 without REP, as the door always did for a
/// silent terminal. An 8-bit terminal whose second answer is missing or
/// does not fit gets the Latin1 wire: it was not shown to print 0x80-0x9F.
ProbeReading ReadProbeAnswers(const std::vector<CursorAnswer>& answers, bool test_repeat);

/// The reading's name for the activity log: "UTF-8", "code page 437", ...
const char* ProbeKindName(ProbeReading::Kind kind);

}  // namespace vendaric
