// The painter: brings the caller's terminal from what it was last sent to the
// screen model in the fewest bytes (ANSI), or renders the model as plain
// lines for a teletype; CP437 or UTF-8 on the wire.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "doorkit/screen/screen_model.h"

namespace vendaric {

/// The wire's character set. Latin1 is for an 8-bit terminal that takes bytes
/// 0x80 to 0x9F as C1 controls (ISO 8859-1, as xterm without UTF-8): it never
/// gets a byte in that range; a glyph with an ISO 8859-1 counterpart is sent
/// as that byte, the frame's box glyphs as `+ - = |`, blocks as `#`, any
/// other glyph as `?`.
enum class Charset { Cp437, Utf8, Latin1 };

struct TerminalOptions {
  bool ansi = true;
  Charset charset = Charset::Cp437;
  /// Off: a cleared model is always sent as a full clear and a full paint.
  bool paint_by_difference = true;
  int rows = 24;
  /// On: the terminal has shown that it honours REP (repeat the preceding
  /// glyph), and runs of one glyph in one colour may be sent with it.
  bool repeat = false;
};

/// Appends one glyph as the wire carries it. No control byte ever goes out:
/// glyphs below 0x20 and 0x7F are '.' in CP437 and Latin1 and their PC
/// pictures in UTF-8; on Latin1 no byte from 0x80 to 0x9F either.
void AppendWireGlyph(std::string& out, std::uint8_t glyph, Charset charset);

/// The byte a Latin1 wire carries for a CP437 glyph from 0x80 on: its ISO
/// 8859-1 counterpart (0x82 e acute is 0xE9), else the plain character of a
/// box glyph, '#' for a block, '?' for anything else. Never 0x80 to 0x9F.
std::uint8_t Latin1Glyph(std::uint8_t glyph);

/// The plain character of a box-drawing glyph: '-' for the single
/// horizontal, '=' for the double, '|' for the verticals, '+' for every
/// corner and junction. Other glyphs are returned unchanged.
std::uint8_t PlainGlyph(std::uint8_t glyph);

/// The shortest bytes that move a cursor known to stand at (from_row,
/// from_col) to (to_row, to_col): CR, LF, backspaces, relative moves or a
/// full position, whichever is shortest. Moves stay inside the screen, so a
/// line feed never scrolls. A line feed is sent only from column 1 (after a
/// CR where needed), so the move lands the same whether the board passes LF
/// as it is or turns it into CR LF.
std::string CheapestMove(int from_row, int from_col, int to_row, int to_col);

class Painter {
 public:
  explicit Painter(TerminalOptions options = {});

  /// New options; the caller's screen becomes unknown.
  void SetOptions(TerminalOptions options);
  const TerminalOptions& Options() const { return options_; }

  /// The caller's screen, pen and cursor are unknown: the next Paint sends a
  /// full clear and a full paint.
  void Forget();

  /// The bytes that bring the terminal from what it was last sent to `model`,
  /// and remembers the model as sent. With `sync_pen` the terminal's pen is
  /// left at the model's current attribute too (for raw bytes that follow).
  std::string Paint(const ScreenModel& model, bool sync_pen = false);

  /// For the start of the call: plain attributes and a scroll region of the
  /// model's rows, so that terminals of 24 and 25 rows scroll alike.
  std::string Start();
  /// For the end of the call: plain attributes, the whole screen as scroll
  /// region, the cursor on a fresh line below the picture.
  std::string Finish(const ScreenModel& model);

  /// While the caller's screen is unknown, output goes out as a stream:
  /// the pen change (if any) and the wire bytes of one glyph.
  std::string StreamGlyph(std::uint8_t glyph, Attribute attr);
  /// The pen change that makes the terminal's pen `attr` while streaming.
  std::string StreamPen(Attribute attr);
  /// Raw bytes went out: the terminal's pen is no longer known.
  void ForgetPen() { sent_.pen.known = false; }

  struct Pen {
    bool known = false;
    Attribute attr = kPlainAttribute;
  };
  /// What the painter believes the terminal shows.
  struct Terminal {
    int rows = 24;
    std::vector<Cell> cells;
    Pen pen;
    bool cursor_known = false;
    int row = 1, col = 1;
    /// Cells drawn as placeholders in the wrong colour, painted right after
    /// the rows (row, col).
    std::vector<std::pair<int, int>> deferred;
    Cell& At(int r, int c) { return cells[(r - 1) * ScreenModel::kCols + (c - 1)]; }
  };

 private:
  std::string PaintAnsi(const ScreenModel& model, bool sync_pen);
  std::string PaintPlain(const ScreenModel& model);
  void Encode(Terminal& t, const ScreenModel& model, bool sync_pen, std::string& out) const;
  void PaintRow(Terminal& t, const ScreenModel& model, int row, bool allow_erase,
                std::string& out) const;
  /// From (row, col) to the row's end the model holds blanks on one
  /// background: paints them cell by cell or with an erase to the row's end,
  /// whichever is shorter.
  void PaintTail(Terminal& t, const ScreenModel& model, int row, int col, std::string& out) const;
  /// Puts `length` placeholders in the pen's colour from (row, col) and
  /// leaves their cells for after the rows; returns the last column put.
  int PutIsland(Terminal& t, const ScreenModel& model, int row, int col, int length,
                std::string& out) const;
  void Reach(Terminal& t, const ScreenModel& model, int row, int col, std::string& out) const;
  void PutCell(Terminal& t, Cell cell, std::string& out) const;
  /// Puts the model's cell at (row, col) and, with REP on and where it is
  /// shorter, repeats it over the same cells after it on the row; returns
  /// the column of the last cell put.
  int PutRun(Terminal& t, const ScreenModel& model, int row, int col, std::string& out) const;
  /// How many cells from (row, col) to draw as placeholders now and paint
  /// in their own colour after the rows; 0 to paint them at once.
  int IslandLength(const Terminal& t, const ScreenModel& model, int row, int col) const;

  // The teletype's steps.
  /// Whether row r holds glyphs the teletype has not printed; the first and
  /// last column of them.
  bool ChangedSpan(const ScreenModel& model, int r, int& first, int& last) const;
  /// Prints the model's glyph at (r, c) where the head stands.
  void PrintCell(const ScreenModel& model, int r, int c, std::string& out);
  /// A cleared model starts on a fresh line; a scrolled one moves what was
  /// printed up with it.
  void FollowClearOrScroll(const ScreenModel& model, std::string& out);
  void ReprintPassedRows(const ScreenModel& model, std::string& out);
  void PrintAhead(const ScreenModel& model, std::string& out);

  TerminalOptions options_;
  Terminal sent_;
  bool sent_known_ = false;
  std::uint64_t clears_seen_ = 0;
  std::uint64_t scrolls_seen_ = 0;

  // The teletype: the glyphs it has printed, in model positions, and where
  // its print head stands.
  std::vector<std::uint8_t> printed_;
  int tt_row_ = 1, tt_col_ = 1;
};

}  // namespace vendaric
