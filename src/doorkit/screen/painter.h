// The painter: brings the caller's terminal from what it was last sent to the
// screen model in the fewest bytes of ANSI; a caller without ANSI gets the
// model from the teletype (teletype_painter.h) as plain lines. CP437, UTF-8
// or Latin1 on the wire (glyphs.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "doorkit/screen/glyphs.h"
#include "doorkit/screen/screen_model.h"
#include "doorkit/screen/teletype_painter.h"

namespace vendaric {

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
    /// The change that makes this pen `to`, for a glyph cell (the whole
    /// attribute must match).
    std::string ChangeFor(Attribute to) const;
    /// The change for a blank on background `bg`, where only the background
    /// shows; `new_attr` gets the pen's attribute after it.
    std::string ChangeForBlank(int bg, Attribute& new_attr) const;
    /// Appends the pen change and the glyph of one cell; the pen is then the cell's.
    void AppendCell(Cell cell, Charset charset, std::string& out);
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

  TerminalOptions options_;
  Terminal sent_;
  bool sent_known_ = false;
  std::uint64_t clears_seen_ = 0;
  std::uint64_t scrolls_seen_ = 0;

  // A caller without ANSI gets plain lines from the teletype.
  TeletypePainter teletype_;
};

}  // namespace vendaric
