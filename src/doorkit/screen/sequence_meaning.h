// What the control sequences of the common ANSI-BBS set mean, read once for
// the two readers of them: the screen writer, which follows the codes of shown
// files in the screen model, and the sysop's screen picture, which reads the
// door's own bytes as a terminal would. Each reader follows the kinds it
// needs; the meaning of each sequence (which forms it takes, what its numbers
// say, what SGR does to the pen) is this file's.
#pragma once

#include "doorkit/screen/escape_tokenizer.h"

namespace vendaric {

/// One control sequence as a terminal of the ANSI-BBS set takes it.
struct ControlSequence {
  enum class Kind {
    CursorUp,        ///< A: Count() rows up
    CursorDown,      ///< B
    CursorForward,   ///< C: Count() columns right
    CursorBack,      ///< D
    CursorPosition,  ///< H and f: Row(), Column()
    EraseInDisplay,  ///< J, Mode() 0, 1 or 2
    EraseInLine,     ///< K, Mode() 0, 1 or 2
    Graphics,        ///< m: numbers.values are SGR parameters (SgrPen)
    SaveCursor,      ///< s, without parameters
    RestoreCursor,   ///< u, without parameters
    ScrollRegion,    ///< r: Top(), Bottom(otherwise)
    /// Anything else: a private or intermediate form, a ':' sub-parameter,
    /// s or u with parameters, an erase with a mode beyond 2 or more than one
    /// number, or a final byte of no sequence in the set.
    Other,
  };
  Kind kind = Kind::Other;
  CsiNumbers numbers;

  /// A move's number of cells: 1 when left out or 0.
  int Count() const { return numbers.At(0, 1); }
  int Row() const { return numbers.At(0, 1); }
  int Column() const { return numbers.At(1, 1); }
  /// An erase's mode: 0 when left out.
  int Mode() const { return numbers.values.empty() || numbers.values[0] < 0 ? 0 : numbers.values[0]; }
  int Top() const { return numbers.At(0, 1); }
  int Bottom(int otherwise) const { return numbers.At(1, otherwise); }
};

/// Reads a Csi token (EscapeTokenizer) into its meaning.
ControlSequence ReadControlSequence(const EscapeToken& csi);

/// The pen SGR leaves a terminal writing with, colours as ANSI numbers them
/// (0 black, 1 red, ... 7 white): parameters 0 (reset), 1 and 22 (bright),
/// 5 and 25 (blink), 7 and 27 (reverse video), 30-37 and 39 (foreground),
/// 40-47 and 49 (background). Reverse video swaps the colours of the cells
/// written with it, so it is kept apart from the colours.
struct SgrPen {
  int fg = 7;
  int bg = 0;
  bool bright = false;
  bool blink = false;
  bool reverse = false;

  /// Applies one SGR parameter; false, leaving the pen as it was, when it is
  /// none of the above.
  bool Apply(int parameter);
  /// The foreground and background the pen writes cells in, reverse video applied.
  int CellForeground() const { return reverse ? bg : fg; }
  int CellBackground() const { return reverse ? fg : bg; }
};

}  // namespace vendaric
