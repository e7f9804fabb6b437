// The ANSI painter: keeps what the terminal was last sent, and of a clear, a
// scroll or neither, sends whichever brings it to the model in the fewest
// bytes (the rows themselves are encoded in painter_encoder.cpp). A caller
// without ANSI is handed to the teletype.
#include "doorkit/screen/painter.h"

#include <algorithm>

#include "doorkit/screen/ansi_codes.h"

namespace vendaric {

namespace {

constexpr int kCols = ScreenModel::kCols;

}  // namespace

std::string Painter::Pen::ChangeFor(Attribute to) const {
  return known ? ChangeAttribute(attr, to) : SetAttribute(to);
}

std::string Painter::Pen::ChangeForBlank(int bg, Attribute& new_attr) const {
  if (known && BackgroundOf(attr) == bg) {
    new_attr = attr;
    return {};
  }
  const Attribute plain_on_bg = MakeAttribute(ForegroundOf(kPlainAttribute), bg, false, false);
  new_attr = plain_on_bg;
  std::string best = ChangeFor(plain_on_bg);
  if (known) {
    const Attribute kept = static_cast<Attribute>((attr & ~0x70) | (bg << 4));
    std::string change = ChangeAttribute(attr, kept);
    if (change.size() < best.size()) {
      best = std::move(change);
      new_attr = kept;
    }
  }
  return best;
}

void Painter::Pen::AppendCell(Cell cell, Charset charset, std::string& out) {
  Attribute next = cell.attr;
  out += cell.glyph == kBlankGlyph ? ChangeForBlank(BackgroundOf(cell.attr), next)
                                   : ChangeFor(cell.attr);
  *this = Pen{true, next};
  AppendWireGlyph(out, cell.glyph, charset);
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
  teletype_.Forget(options_.charset, sent_.rows);
}

std::string Painter::Paint(const ScreenModel& model, bool sync_pen) {
  if (model.Rows() != sent_.rows) {
    options_.rows = model.Rows();
    Forget();
  }
  if (!options_.ansi) return teletype_.Paint(model);
  std::string out = PaintAnsi(model, sync_pen);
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
  prefix += t.pen.ChangeForBlank(0, pen_after);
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

std::string Painter::Start() {
  Forget();
  if (!options_.ansi) return {};
  sent_.pen = Pen{true, kPlainAttribute};
  return ResetAttributes() + SetScrollRegion(1, sent_.rows);
}

std::string Painter::Finish(const ScreenModel& model) {
  if (!options_.ansi) return teletype_.Finish();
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
  std::string out = sent_.pen.ChangeFor(attr);
  sent_.pen = Pen{true, attr};
  return out;
}

std::string Painter::StreamGlyph(std::uint8_t glyph, Attribute attr) {
  std::string out;
  if (!options_.ansi) return teletype_.StreamGlyph(glyph);
  sent_.pen.AppendCell(Cell{glyph, attr}, options_.charset, out);
  return out;
}

}  // namespace vendaric
