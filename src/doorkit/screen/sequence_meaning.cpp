// The meaning of the ANSI-BBS control sequences and of SGR.
#include "doorkit/screen/sequence_meaning.h"

namespace vendaric {

namespace {

using Kind = ControlSequence::Kind;

// s and u take no parameters; J and K one mode from 0 to 2.
Kind KindOf(char final_byte, const CsiNumbers& numbers, bool has_parameters) {
  switch (final_byte) {
    case 'A': return Kind::CursorUp;
    case 'B': return Kind::CursorDown;
    case 'C': return Kind::CursorForward;
    case 'D': return Kind::CursorBack;
    case 'H':
    case 'f': return Kind::CursorPosition;
    case 'm': return Kind::Graphics;
    case 'r': return Kind::ScrollRegion;
    // Even an explicit 0 makes these Other: ESC[s saves the cursor, ESC[0s does not.
    case 's': return has_parameters ? Kind::Other : Kind::SaveCursor;
    case 'u': return has_parameters ? Kind::Other : Kind::RestoreCursor;
    case 'J':
    case 'K': {
      // A left-out mode arrives as a negative number, passes this test and is read as 0 by Mode();
      // 3J or 0;1K turns into Other.
      if (numbers.values.size() > 1 || numbers.values[0] > 2) return Kind::Other;
      return final_byte == 'J' ? Kind::EraseInDisplay : Kind::EraseInLine;
    }
    default: return Kind::Other;
  }
}

}  // namespace

ControlSequence ReadControlSequence(const EscapeToken& csi) {
  ControlSequence sequence;
  // An early return leaves kind at its default, Other, so the screen writer treats the sequence as
  // one it does not follow.
  if (csi.kind != EscapeToken::Kind::Csi || !csi.intermediates.empty()) return sequence;
  if (!ReadCsiNumbers(csi.parameters, sequence.numbers)) return sequence;
  sequence.kind = KindOf(csi.final_byte, sequence.numbers, !csi.parameters.empty());
  return sequence;
}

bool SgrPen::Apply(int p) {
  // A left-out parameter is negative and resets like 0. Order counts: 1;0;31 ends red without
  // bright.
  if (p <= 0) {
    *this = SgrPen{};
  } else if (p == 1) {
    bright = true;
  } else if (p == 5) {
    blink = true;
  } else if (p == 7) {
    // Only the flag changes, so a later 31 still sets fg: from a reset pen, 7;31 writes black on
    // red.
    reverse = true;
  } else if (p == 22) {
    bright = false;
  } else if (p == 25) {
    blink = false;
  } else if (p == 27) {
    reverse = false;
  } else if (p >= 30 && p <= 37) {
    fg = p - 30;
  } else if (p == 39) {
    fg = 7;
  } else if (p >= 40 && p <= 47) {
    bg = p - 40;
  } else if (p == 49) {
    bg = 0;
  } else {
    // The caller may go on with the next parameter: 90;31 still sets red.
    return false;
  }
  return true;
}

}  // namespace vendaric
