// The painter's encoders: the difference between the terminal as last sent
// and the model, as ANSI in the fewest bytes, or as teletype lines.
#include "doorkit/screen/painter.h"

#include <algorithm>
#include <array>

#include "doorkit/screen/ansi_codes.h"
#include "doorkit/base/cp437.h"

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
// Backspacing the teletype's head further than this reprints the row instead.
constexpr int kTeletypeBackLimit = 4;

void ShortestInto(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

// The pen change for a glyph cell (the whole attribute must match).
std::string PenFor(const Painter::Pen& pen, Attribute to) {
  return pen.known ? ChangeAttribute(pen.attr, to) : SetAttribute(to);
}

// The pen change for a blank: only the background shows. Returns the new pen.
std::string PenForBlank(const Painter::Pen& pen, int bg, Attribute& new_attr) {
  if (pen.known && BackgroundOf(pen.attr) == bg) {
    new_attr = pen.attr;
    return {};
  }
  const Attribute plain_on_bg = MakeAttribute(ForegroundOf(kPlainAttribute), bg, false, false);
  new_attr = plain_on_bg;
  std::string best = PenFor(pen, plain_on_bg);
  if (pen.known) {
    const Attribute kept = static_cast<Attribute>((pen.attr & ~0x70) | (bg << 4));
    std::string change = ChangeAttribute(pen.attr, kept);
    if (change.size() < best.size()) {
      best = std::move(change);
      new_attr = kept;
    }
  }
  return best;
}

// Appends the pen change and the glyph of one cell, updating the pen.
void AppendCellBytes(Painter::Pen& pen, Cell cell, Charset charset, std::string& out) {
  Attribute next = cell.attr;
  out += cell.glyph == kBlankGlyph ? PenForBlank(pen, BackgroundOf(cell.attr), next)
                                   : PenFor(pen, cell.attr);
  pen = Painter::Pen{true, next};
  AppendWireGlyph(out, cell.glyph, charset);
}

bool RowLooksSame(Painter::Terminal& t, const ScreenModel& model, int row) {
  for (int c = 1; c <= kCols; ++c) {
    if (!LooksSame(model.At(row, c), t.At(row, c))) return false;
  }
  return true;
}

}  // namespace

void AppendWireGlyph(std::string& out, std::uint8_t glyph, Charset charset) {
  if (charset == Charset::Utf8) {
    AppendUtf8(out, Cp437ToUnicode(glyph));
  } else if (glyph < 0x20 || glyph == 0x7F) {
    out.push_back('.');
  } else if (charset == Charset::Latin1 && glyph >= 0x80) {
    out.push_back(static_cast<char>(Latin1Glyph(glyph)));
  } else {
    out.push_back(static_cast<char>(glyph));
  }
}

std::uint8_t Latin1Glyph(std::uint8_t glyph) {
  if (glyph < 0x80) return glyph;
  const char32_t code = Cp437ToUnicode(glyph);
  if (code >= 0xA0 && code <= 0xFF) return static_cast<std::uint8_t>(code);
  const std::uint8_t plain = PlainGlyph(glyph);
  if (plain != glyph) return plain;
  if ((glyph >= 0xB0 && glyph <= 0xB2) || (glyph >= 0xDB && glyph <= 0xDF)) return '#';
  return '?';
}

std::uint8_t PlainGlyph(std::uint8_t glyph) {
  if (glyph == 0xB3 || glyph == 0xBA) return '|';
  if (glyph == 0xC4) return '-';
  if (glyph == 0xCD) return '=';
  if (glyph >= 0xB4 && glyph <= 0xDA) return '+';
  return glyph;
}

std::string CheapestMove(int from_row, int from_col, int to_row, int to_col) {
  const int dr = to_row - from_row;
  const int dc = to_col - from_col;
  // Cursor up and down keep the column, so the column change is the same
  // after either.
  std::vector<std::string> vertical;
  if (dr == 0) vertical.emplace_back();
  if (dr > 0) vertical.push_back(CursorDown(dr));
  if (dr < 0) vertical.push_back(CursorUp(-dr));
  std::vector<std::string> horizontal;
  if (dc == 0) horizontal.emplace_back();
  if (dc > 0) horizontal.push_back(CursorForward(dc));
  if (dc < 0) {
    horizontal.push_back(std::string(static_cast<std::size_t>(-dc), '\b'));
    horizontal.push_back(CursorBack(-dc));
    horizontal.push_back(to_col == 1 ? std::string("\r") : "\r" + CursorForward(to_col - 1));
  }
  std::string best = MoveTo(to_row, to_col);
  for (const auto& v : vertical) {
    for (const auto& h : horizontal) ShortestInto(best, v + h);
  }
  // Line feeds go down only from column 1: many boards send every LF as
  // CR LF, so what follows an LF must not depend on the column it left.
  if (dr > 0) {
    std::string down = from_col == 1 ? std::string() : std::string("\r");
    down.append(static_cast<std::size_t>(dr), '\n');
    if (to_col > 1) down += CursorForward(to_col - 1);
    ShortestInto(best, std::move(down));
  }
  return best;
}

Painter::Painter(TerminalOptions options) : options_(options) { Forget(); }

void Painter::SetOptions(TerminalOptions options) {
  options_ = options;
  Forget();
}

void Painter::Forget() {
  sent_known_ = false;
  sent_ = Terminal{};
  sent_.rows = std::max(options_.rows, 1);
  sent_.cells.assign(static_cast<std::size_t>(sent_.rows) * kCols, Cell{});
  printed_.assign(sent_.cells.size(), kBlankGlyph);
}

std::string Painter::Paint(const ScreenModel& model, bool sync_pen) {
  if (model.Rows() != sent_.rows) {
    options_.rows = model.Rows();
    Forget();
  }
  std::string out = options_.ansi ? PaintAnsi(model, sync_pen) : PaintPlain(model);
  clears_seen_ = model.Clears();
  scrolls_seen_ = model.Scrolls();
  sent_known_ = true;
  return out;
}

namespace {

// The terminal as sent, of `rows` rows, scrolled up by k rows the way the
// model scrolled: line feeds on its last row (inside the scroll region);
// `prefix` gets the bytes that do it.
Painter::Terminal ScrolledTerminal(Painter::Terminal t, int rows, int k, std::string& prefix) {
  Attribute pen_after = t.pen.attr;
  prefix += PenForBlank(t.pen, 0, pen_after);
  t.pen = Painter::Pen{true, pen_after};
  if (t.cursor_known) {
    // From column 1, so the column is the same whether or not the board
    // sends each LF as CR LF.
    if (t.col != 1) prefix += '\r';
    prefix += std::string(static_cast<std::size_t>(rows - t.row + k), '\n');
  } else {
    prefix += MoveTo(rows, 1) + std::string(static_cast<std::size_t>(k), '\n');
    t.cursor_known = true;
  }
  t.row = rows;
  t.col = 1;
  std::copy(t.cells.begin() + k * kCols, t.cells.end(), t.cells.begin());
  std::fill(t.cells.end() - k * kCols, t.cells.end(), Cell{kBlankGlyph, pen_after});
  return t;
}

// A terminal of `rows` rows just cleared, the pen kept from `pen` where the
// erase allows; `prefix` gets the bytes that clear it.
Painter::Terminal ClearedTerminal(int rows, Painter::Pen pen, std::string& prefix) {
  Painter::Terminal t;
  t.rows = rows;
  t.cells.assign(static_cast<std::size_t>(rows) * kCols, Cell{});
  t.pen = pen;
  // The erase fills with the pen's background, so it must be black.
  if (!t.pen.known || BackgroundOf(t.pen.attr) != 0) {
    prefix += ResetAttributes();
    t.pen = Painter::Pen{true, kPlainAttribute};
  }
  prefix += ClearAll();
  t.cursor_known = true;
  t.row = t.col = 1;
  return t;
}

}  // namespace

std::string Painter::PaintAnsi(const ScreenModel& model, bool sync_pen) {
  const int rows = model.Rows();
  const bool cleared = model.Clears() != clears_seen_;
  std::string best;
  Terminal best_terminal;
  bool have_best = false;
  auto consider = [&](Terminal t, std::string prefix) {
    Encode(t, model, sync_pen, prefix);
    if (!have_best || prefix.size() < best.size()) {
      best = std::move(prefix);
      best_terminal = std::move(t);
      have_best = true;
    }
  };

  const bool may_diff = sent_known_ && (options_.paint_by_difference || !cleared);
  if (may_diff) {
    // Plain difference against what the terminal shows.
    consider(sent_, {});
    // The model scrolled: scroll the terminal the same way, then paint the
    // difference.
    const std::uint64_t scrolled = model.Scrolls() - scrolls_seen_;
    if (scrolled > 0 && scrolled < static_cast<std::uint64_t>(rows)) {
      std::string prefix;
      Terminal t = ScrolledTerminal(sent_, rows, static_cast<int>(scrolled), prefix);
      consider(std::move(t), std::move(prefix));
    }
  }
  // A full clear and a paint of everything that is not blank.
  std::string prefix;
  Terminal t = ClearedTerminal(rows, sent_.pen, prefix);
  consider(std::move(t), std::move(prefix));
  sent_ = std::move(best_terminal);
  return best;
}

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
    out += PenFor(t.pen, model.CurrentAttribute());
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
  erase_bytes += PenForBlank(t.pen, tail_bg, pen_after);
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
        AppendCellBytes(pen, model.At(row, c), options_.charset, way);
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
  AppendCellBytes(t.pen, cell, options_.charset, out);
  t.At(t.row, t.col) = cell;
  // After column 80 terminals differ (wrap at once or wait for the next
  // glyph), so the next move is a full position.
  if (t.col == kCols) {
    t.cursor_known = false;
  } else {
    ++t.col;
  }
}

bool Painter::ChangedSpan(const ScreenModel& model, int r, int& first, int& last) const {
  first = last = 0;
  for (int c = 1; c <= kCols; ++c) {
    if (printed_[(r - 1) * kCols + (c - 1)] != model.At(r, c).glyph) {
      if (first == 0) first = c;
      last = c;
    }
  }
  return first != 0;
}

void Painter::PrintCell(const ScreenModel& model, int r, int c, std::string& out) {
  const std::uint8_t glyph = model.At(r, c).glyph;
  AppendWireGlyph(out, PlainGlyph(glyph), options_.charset);
  printed_[(r - 1) * kCols + (c - 1)] = glyph;
}

void Painter::FollowClearOrScroll(const ScreenModel& model, std::string& out) {
  if (!sent_known_ || model.Clears() != clears_seen_) {
    // A new screen starts on a new line, from the model's top.
    if (tt_col_ != 1) out += "\r\n";
    std::fill(printed_.begin(), printed_.end(), kBlankGlyph);
    tt_row_ = tt_col_ = 1;
  } else if (model.Scrolls() != scrolls_seen_) {
    const std::uint64_t scrolled = model.Scrolls() - scrolls_seen_;
    const int k = static_cast<int>(std::min<std::uint64_t>(scrolled, model.Rows()));
    std::copy(printed_.begin() + k * kCols, printed_.end(), printed_.begin());
    std::fill(printed_.end() - k * kCols, printed_.end(), kBlankGlyph);
    tt_row_ -= k;
    if (tt_row_ < 1) {
      if (tt_col_ != 1) out += "\r\n";
      tt_row_ = tt_col_ = 1;
    }
  }
}

void Painter::ReprintPassedRows(const ScreenModel& model, std::string& out) {
  // Rows the head has already passed cannot be reached again: what changed
  // on them is printed where the head stands, each row's part on a line of
  // its own, and the head then counts as standing on that row behind the
  // part (so an echo of typed keys goes on where the head is).
  for (int r = 1; r < tt_row_; ++r) {
    int first = 0, last = 0;
    if (!ChangedSpan(model, r, first, last)) continue;
    if (tt_col_ != 1) out += "\r\n";
    for (int c = first; c <= last; ++c) PrintCell(model, r, c, out);
    tt_row_ = r;
    tt_col_ = last + 1;
  }
}

void Painter::PrintAhead(const ScreenModel& model, std::string& out) {
  // Forward from the head to the last change, and on to the cursor when it
  // lies ahead.
  const bool cursor_ahead =
      model.Row() > tt_row_ || (model.Row() == tt_row_ && model.Col() >= tt_col_);
  int target = cursor_ahead ? model.Row() : 0;
  for (int r = tt_row_; r <= model.Rows(); ++r) {
    int first = 0, last = 0;
    if (ChangedSpan(model, r, first, last)) target = std::max(target, r);
  }
  for (int r = tt_row_; r <= target; ++r) {
    if (r > tt_row_) {
      out += "\r\n";
      tt_row_ = r;
      tt_col_ = 1;
    }
    int first = 0, last = 0;
    ChangedSpan(model, r, first, last);
    if (cursor_ahead && r == model.Row()) last = std::max(last, model.Col() - 1);
    if (first != 0 && first < tt_col_) {
      if (tt_col_ - first <= kTeletypeBackLimit) {
        out.append(static_cast<std::size_t>(tt_col_ - first), '\b');
        tt_col_ = first;
      } else {
        out += '\r';
        tt_col_ = 1;
      }
    }
    for (int c = tt_col_; c <= last; ++c) {
      PrintCell(model, r, c, out);
      tt_col_ = c + 1;
    }
  }
}

std::string Painter::PaintPlain(const ScreenModel& model) {
  std::string out;
  FollowClearOrScroll(model, out);
  ReprintPassedRows(model, out);
  PrintAhead(model, out);
  // A short step back to the cursor, as line editing leaves it.
  if (model.Row() == tt_row_ && model.Col() < tt_col_ &&
      tt_col_ - model.Col() <= kTeletypeBackLimit) {
    out.append(static_cast<std::size_t>(tt_col_ - model.Col()), '\b');
    tt_col_ = model.Col();
  }
  return out;
}

std::string Painter::Start() {
  Forget();
  if (!options_.ansi) return {};
  sent_.pen = Pen{true, kPlainAttribute};
  return ResetAttributes() + SetScrollRegion(1, sent_.rows);
}

std::string Painter::Finish(const ScreenModel& model) {
  if (!options_.ansi) return tt_col_ != 1 ? "\r\n" : "";
  int last = 0;
  for (int r = 1; r <= model.Rows(); ++r) {
    for (int c = 1; c <= kCols; ++c) {
      if (!LooksSame(model.At(r, c), Cell{})) last = r;
    }
  }
  std::string out = ResetAttributes() + ResetScrollRegion();
  out += last < model.Rows() ? MoveTo(last + 1, 1) : MoveTo(model.Rows(), 1) + "\r\n";
  Forget();
  return out;
}

std::string Painter::StreamPen(Attribute attr) {
  std::string out = PenFor(sent_.pen, attr);
  sent_.pen = Pen{true, attr};
  return out;
}

std::string Painter::StreamGlyph(std::uint8_t glyph, Attribute attr) {
  std::string out;
  if (!options_.ansi) {
    AppendWireGlyph(out, PlainGlyph(glyph), options_.charset);
    return out;
  }
  AppendCellBytes(sent_.pen, Cell{glyph, attr}, options_.charset, out);
  return out;
}

}  // namespace vendaric
