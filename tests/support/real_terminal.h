// Terminal emulators nobody here wrote, as the caller's terminal in
// end-to-end tests: xterm.js (run by Node.js), pyte and VTE (run by
// Python) and tmux, beside libvterm. Each takes the door's bytes, gives back its own
// answers to the door's cursor questions, and shows its screen as cells to
// compare with another's.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/vterm_screen.h"

namespace vendaric {

/// One cell as a caller sees it: the glyph's code point, the colour indexes
/// (the default foreground reads as 7, the default background as 0) and
/// the attributes.
struct TerminalCell {
  char32_t glyph = ' ';
  int fg = 7;
  int bg = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

/// A whole screen and the cursor (1-based).
struct TerminalGrid {
  int rows = 0;
  int cols = 0;
  std::vector<TerminalCell> cells;
  int cursor_row = 0;
  int cursor_col = 0;
  const TerminalCell& At(int r, int c) const { return cells[(r - 1) * cols + (c - 1)]; }
  /// Row r as UTF-8, trailing blanks removed.
  std::string RowText(int r) const;
};

/// The screen of libvterm as a grid.
TerminalGrid GridOf(const VtermScreen& screen);

/// Where two screens differ as a caller would see it, "" when they look the
/// same: a blank cell on the default background is a blank whatever its pen;
/// any other cell must match in glyph, colours and attributes; the cursor too.
/// Names at most a few cells, with both screens' rows.
std::string GridDifference(const TerminalGrid& expected, const TerminalGrid& seen);

class RealTerminal {
 public:
  virtual ~RealTerminal() = default;
  /// Takes the door's bytes; returns, once the terminal has taken them, what
  /// it answered (its cursor reports), to be sent back to the door.
  virtual std::string Feed(std::string_view bytes) = 0;
  virtual TerminalGrid Grid() = 0;
  virtual const char* Name() const = 0;
  /// Another terminal's screen as this one can tell it, to compare with its
  /// own: all of it, unless the terminal keeps some attributes to itself.
  virtual TerminalGrid AsItTells(TerminalGrid grid) const { return grid; }
};

/// Why a terminal cannot be had on this machine ("" when it can): a missing
/// program, npm module or Python module.
std::string XtermJsMissing();
std::string PyteMissing();
std::string TmuxMissing();
std::string VteMissing();

/// xterm.js (@xterm/headless from tests/terminals/), `eight_bit` taking each
/// byte as one character (0x80-0x9F C1 controls), else decoding UTF-8.
std::unique_ptr<RealTerminal> StartXtermJs(int rows, int cols, bool eight_bit);
/// pyte (tests/terminals/pyte_host.py), decoding UTF-8; it keeps no blink.
std::unique_ptr<RealTerminal> StartPyte(int rows, int cols);
/// VTE (tests/terminals/vte_host.py, on an Xvfb of its own) in `encoding`
/// as Vte.Terminal.set_encoding takes it: "UTF-8", "ISO-8859-1", "IBM437".
/// It tells glyphs and colours, not bold, blink or reverse.
std::unique_ptr<RealTerminal> StartVte(int rows, int cols, const std::string& encoding);
/// tmux on a server of its own, a pane that relays the bytes to its screen.
std::unique_ptr<RealTerminal> StartTmux(int rows, int cols);
/// libvterm on a wire, answering for itself.
std::unique_ptr<RealTerminal> StartLibvterm(int rows, int cols, VtermScreen::Wire wire);

}  // namespace vendaric
