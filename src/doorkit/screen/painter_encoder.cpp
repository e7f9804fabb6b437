// The ANSI painter's encoder: the difference between the terminal as last
// sent and the model, row by row, in the fewest bytes: cheap moves, runs with
// REP, erases of a row's tail, and short islands in another colour painted
// after the rows.
#include "doorkit/screen/painter.h"

#include <algorithm>
#include <array>

#include "doorkit/screen/ansi_codes.h"

namespace vendaric {

namespace {

constexpr int kCols = ScreenModel::kCols;
// Overprinting unchanged cells beats a cursor move only over a few cells.
constexpr int kOverprintLimit = 6;
// A run of at most this many glyphs in another colour, between cells of the
// pen's colour, is an island: switching the pen to it and back usually costs
// more than a placeholder now and a visit after the rows.
constexpr int kIslandLength = 2;
constexpr std::size_t kIslandSwitchCost = 8;

bool RowLooksSame(Painter::Terminal& t, const ScreenModel& model, int row) {
  for (int c = 1; c <= kCols; ++c) {
    if (!LooksSame(model.At(row, c), t.At(row, c))) return false;
  }
  return true;
}

}  // namespace

void Painter::Encode(Terminal& t, const ScreenModel& model, bool sync_pen, std::string& out) const {
  t.deferred.clear();
  for (int r = 1; r <= model.Rows(); ++r) {
    if (!RowLooksSame(t, model, r)) PaintRow(t, model, r, true, out);
  }
  // The islands, one colour after another, each colour in reading order.
  std::vector<std::pair<int, int>> deferred = std::move(t.deferred);
  t.deferred.clear();
  std::stable_sort(deferred.begin(), deferred.end(), [&model](auto a, auto b) {
    return model.At(a.first, a.second).attr < model.At(b.first, b.second).attr;
  });
  for (auto [r, c] : deferred) {
    if (LooksSame(model.At(r, c), t.At(r, c))) continue;
    Reach(t, model, r, c, out);
    PutCell(t, model.At(r, c), out);
  }
  Reach(t, model, model.Row(), model.Col(), out);
  if (sync_pen) {
    out += t.pen.ChangeFor(model.CurrentAttribute());
    t.pen = Pen{true, model.CurrentAttribute()};
  }
}

namespace {

// What painting one row can change: that row's cells, the pen, the cursor and
// how many islands wait to be painted.
struct RowState {
  std::array<Cell, ScreenModel::kCols> cells;
  Painter::Pen pen;
  bool cursor_known;
  int row, col;
  std::size_t islands;
};

RowState SaveRow(Painter::Terminal& t, int row) {
  RowState s{};
  for (int c = 1; c <= ScreenModel::kCols; ++c) s.cells[c - 1] = t.At(row, c);
  s.pen = t.pen;
  s.cursor_known = t.cursor_known;
  s.row = t.row;
  s.col = t.col;
  s.islands = t.deferred.size();
  return s;
}

void RestoreRow(Painter::Terminal& t, int row, const RowState& s) {
  for (int c = 1; c <= ScreenModel::kCols; ++c) t.At(row, c) = s.cells[c - 1];
  t.pen = s.pen;
  t.cursor_known = s.cursor_known;
  t.row = s.row;
  t.col = s.col;
  if (t.deferred.size() > s.islands) t.deferred.resize(s.islands);
}

}  // namespace

namespace {

// The first column of the row's tail of blanks on one background, which an
// erase to the end of the row can paint in one go (past the row when the
// row ends in a glyph).
int BlankTailStart(const ScreenModel& model, int row) {
  int tail = kCols + 1;
  const int tail_bg = BackgroundOf(model.At(row, kCols).attr);
  while (tail > 1 && model.At(row, tail - 1).glyph == kBlankGlyph &&
         BackgroundOf(model.At(row, tail - 1).attr) == tail_bg) {
    --tail;
  }
  return tail;
}

}  // namespace

void Painter::PaintRow(Terminal& t, const ScreenModel& model, int row, bool allow_erase,
                       std::string& out) const {
  const int tail = BlankTailStart(model, row);
  for (int c = 1; c <= kCols; ++c) {
    const Cell want = model.At(row, c);
    if (LooksSame(want, t.At(row, c))) continue;
    if (allow_erase && c >= tail) {
      PaintTail(t, model, row, c, out);
      return;
    }
    Reach(t, model, row, c, out);
    const int island = IslandLength(t, model, row, c);
    if (island > 0) {
      c = PutIsland(t, model, row, c, island, out);
      continue;
    }
    c = PutRun(t, model, row, c, out);
  }
}

void Painter::PaintTail(Terminal& t, const ScreenModel& model, int row, int col,
                        std::string& out) const {
  const int tail_bg = BackgroundOf(model.At(row, kCols).attr);
  // Try the tail cell by cell, remember how that left the row, then go back
  // and try the erase; keep the shorter. Painting a row touches only that
  // row, the pen, the cursor and the islands, so only they are kept aside
  // (no copy of the whole terminal for every row).
  const RowState before = SaveRow(t, row);
  std::string cells_bytes;
  PaintRow(t, model, row, false, cells_bytes);
  RowState by_cells = SaveRow(t, row);
  by_cells.islands = before.islands;  // its own islands are put back after it
  std::vector<std::pair<int, int>> cells_islands(
      t.deferred.begin() + static_cast<std::ptrdiff_t>(before.islands), t.deferred.end());
  RestoreRow(t, row, before);
  std::string erase_bytes;
  Reach(t, model, row, col, erase_bytes);
  Attribute pen_after = t.pen.attr;
  erase_bytes += t.pen.ChangeForBlank(tail_bg, pen_after);
  t.pen = Pen{true, pen_after};
  erase_bytes += EraseToLineEnd();
  for (int e = col; e <= kCols; ++e) t.At(row, e) = Cell{kBlankGlyph, pen_after};
  if (cells_bytes.size() < erase_bytes.size()) {
    RestoreRow(t, row, by_cells);
    t.deferred.insert(t.deferred.end(), cells_islands.begin(), cells_islands.end());
    out += cells_bytes;
  } else {
    out += erase_bytes;
  }
}

int Painter::PutIsland(Terminal& t, const ScreenModel& model, int row, int col, int length,
                       std::string& out) const {
  for (int e = col; e < col + length; ++e) {
    PutCell(t, Cell{model.At(row, e).glyph, t.pen.attr}, out);
    t.deferred.emplace_back(row, e);
  }
  return col + length - 1;
}

int Painter::PutRun(Terminal& t, const ScreenModel& model, int row, int col,
                    std::string& out) const {
  const Cell cell = model.At(row, col);
  PutCell(t, cell, out);
  if (!options_.repeat || col == kCols) return col;
  // The run: the same glyph in the same colour, up to the row's end; cells
  // at its end that already look right need not be covered.
  int last = col;
  while (last < kCols && model.At(row, last + 1) == cell) ++last;
  while (last > col && LooksSame(cell, t.At(row, last))) --last;
  const int more = last - col;
  if (more == 0) return col;
  std::string one;
  AppendWireGlyph(one, cell.glyph, options_.charset);
  const std::string repeat = Repeat(more);
  if (repeat.size() >= one.size() * static_cast<std::size_t>(more)) return col;
  // REP follows its glyph at once, so the glyph it repeats is never in doubt.
  out += repeat;
  for (int c = col + 1; c <= last; ++c) t.At(row, c) = cell;
  // After column 80 terminals differ, as after any glyph there; and some
  // (libvterm) take a REP that ends in column 79 as ending at the row's end,
  // with the next glyph on the next row. Either way the next move is a full
  // position.
  if (last >= kCols - 1) {
    t.cursor_known = false;
  } else {
    t.col = last + 1;
  }
  return last;
}

int Painter::IslandLength(const Terminal& t, const ScreenModel& model, int row, int col) const {
  const Cell first = model.At(row, col);
  if (!t.pen.known || first.glyph == kBlankGlyph || first.attr == t.pen.attr) return 0;
  int end = col;
  while (end < kCols && end - col < kIslandLength && model.At(row, end + 1).attr == first.attr &&
         model.At(row, end + 1).glyph != kBlankGlyph) {
    ++end;
  }
  // Past blanks that suit the pen, a glyph in the pen's own colour must
  // follow soon: otherwise the pen would change anyway.
  int next = end + 1;
  while (next <= kCols && next - end <= kIslandLength + 1 &&
         model.At(row, next).glyph == kBlankGlyph &&
         BackgroundOf(model.At(row, next).attr) == BackgroundOf(t.pen.attr)) {
    ++next;
  }
  if (next > kCols || next - end > kIslandLength + 1) return 0;
  if (model.At(row, next).attr != t.pen.attr || model.At(row, next).glyph == kBlankGlyph) return 0;
  if (end - col + 1 > kIslandLength) return 0;
  const std::size_t switches = ChangeAttribute(t.pen.attr, first.attr).size() +
                               ChangeAttribute(first.attr, t.pen.attr).size();
  return switches >= kIslandSwitchCost ? end - col + 1 : 0;
}

void Painter::Reach(Terminal& t, const ScreenModel& model, int row, int col,
                    std::string& out) const {
  if (t.cursor_known && t.row == row && t.col == col) return;
  if (!t.cursor_known) {
    out += MoveTo(row, col);
  } else {
    std::string move = CheapestMove(t.row, t.col, row, col);
    // Moving short of the cell and writing the cells between again (they
    // already look right) may be shorter than any move: "\r\n " beats
    // "\r\n\x1b[C".
    int best_from = col;
    Pen best_pen = t.pen;
    for (int from = std::max(1, col - kOverprintLimit); from < col; ++from) {
      std::string way =
          t.row == row && t.col == from ? std::string() : CheapestMove(t.row, t.col, row, from);
      if (way.size() >= move.size()) continue;
      Pen pen = t.pen;
      for (int c = from; c < col; ++c)
        pen.AppendCell(model.At(row, c), options_.charset, way);
      if (way.size() <= move.size()) {
        move = std::move(way);
        best_from = from;
        best_pen = pen;
      }
    }
    for (int c = best_from; c < col; ++c) t.At(row, c) = model.At(row, c);
    t.pen = best_pen;
    out += move;
  }
  t.cursor_known = true;
  t.row = row;
  t.col = col;
}

void Painter::PutCell(Terminal& t, Cell cell, std::string& out) const {
  t.pen.AppendCell(cell, options_.charset, out);
  t.At(t.row, t.col) = cell;
  // After column 80 terminals differ (wrap at once or wait for the next
  // glyph), so the next move is a full position.
  if (t.col == kCols) {
    t.cursor_known = false;
  } else {
    ++t.col;
  }
}

}  // namespace vendaric
