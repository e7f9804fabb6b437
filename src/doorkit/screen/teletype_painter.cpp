// The teletype's steps: follow a clear or a scroll, reprint what changed on
// passed rows, print ahead to the last change and the cursor.
#include "doorkit/screen/teletype_painter.h"

#include <algorithm>

namespace vendaric {

namespace {

constexpr int kCols = ScreenModel::kCols;
// Backspacing the head further than this reprints the row instead.
constexpr int kBackLimit = 4;

}  // namespace

TeletypePainter::TeletypePainter(Charset charset, int rows) : charset_(charset) {
  Forget(charset, rows);
}

void TeletypePainter::Forget(Charset charset, int rows) {
  charset_ = charset;
  known_ = false;
  printed_.assign(static_cast<std::size_t>(std::max(rows, 1)) * kCols, kBlankGlyph);
}

std::string TeletypePainter::StreamGlyph(std::uint8_t glyph) const {
  std::string out;
  AppendWireGlyph(out, PlainGlyph(glyph), charset_);
  return out;
}

bool TeletypePainter::ChangedSpan(const ScreenModel& model, int r, int& first, int& last) const {
  first = last = 0;
  for (int c = 1; c <= kCols; ++c) {
    if (printed_[(r - 1) * kCols + (c - 1)] != model.At(r, c).glyph) {
      if (first == 0) first = c;
      last = c;
    }
  }
  return first != 0;
}

void TeletypePainter::PrintCell(const ScreenModel& model, int r, int c, std::string& out) {
  const std::uint8_t glyph = model.At(r, c).glyph;
  AppendWireGlyph(out, PlainGlyph(glyph), charset_);
  printed_[(r - 1) * kCols + (c - 1)] = glyph;
}

void TeletypePainter::FollowClearOrScroll(const ScreenModel& model, std::string& out) {
  if (!known_ || model.Clears() != clears_seen_) {
    // A new screen starts on a new line, from the model's top.
    if (col_ != 1) out += "\r\n";
    std::fill(printed_.begin(), printed_.end(), kBlankGlyph);
    row_ = col_ = 1;
  } else if (model.Scrolls() != scrolls_seen_) {
    const std::uint64_t scrolled = model.Scrolls() - scrolls_seen_;
    const int k = static_cast<int>(std::min<std::uint64_t>(scrolled, model.Rows()));
    std::copy(printed_.begin() + k * kCols, printed_.end(), printed_.begin());
    std::fill(printed_.end() - k * kCols, printed_.end(), kBlankGlyph);
    row_ -= k;
    if (row_ < 1) {
      if (col_ != 1) out += "\r\n";
      row_ = col_ = 1;
    }
  }
}

void TeletypePainter::ReprintPassedRows(const ScreenModel& model, std::string& out) {
  // Rows the head has already passed cannot be reached again: what changed
  // on them is printed where the head stands, each row's part on a line of
  // its own, and the head then counts as standing on that row behind the
  // part (so an echo of typed keys goes on where the head is).
  for (int r = 1; r < row_; ++r) {
    int first = 0, last = 0;
    if (!ChangedSpan(model, r, first, last)) continue;
    if (col_ != 1) out += "\r\n";
    for (int c = first; c <= last; ++c) PrintCell(model, r, c, out);
    row_ = r;
    col_ = last + 1;
  }
}

void TeletypePainter::PrintAhead(const ScreenModel& model, std::string& out) {
  // Forward from the head to the last change, and on to the cursor when it
  // lies ahead.
  const bool cursor_ahead = model.Row() > row_ || (model.Row() == row_ && model.Col() >= col_);
  int target = cursor_ahead ? model.Row() : 0;
  for (int r = row_; r <= model.Rows(); ++r) {
    int first = 0, last = 0;
    if (ChangedSpan(model, r, first, last)) target = std::max(target, r);
  }
  for (int r = row_; r <= target; ++r) {
    if (r > row_) {
      out += "\r\n";
      row_ = r;
      col_ = 1;
    }
    int first = 0, last = 0;
    ChangedSpan(model, r, first, last);
    if (cursor_ahead && r == model.Row()) last = std::max(last, model.Col() - 1);
    if (first != 0 && first < col_) {
      if (col_ - first <= kBackLimit) {
        out.append(static_cast<std::size_t>(col_ - first), '\b');
        col_ = first;
      } else {
        out += '\r';
        col_ = 1;
      }
    }
    for (int c = col_; c <= last; ++c) {
      PrintCell(model, r, c, out);
      col_ = c + 1;
    }
  }
}

std::string TeletypePainter::Paint(const ScreenModel& model) {
  std::string out;
  FollowClearOrScroll(model, out);
  ReprintPassedRows(model, out);
  PrintAhead(model, out);
  // A short step back to the cursor, as line editing leaves it.
  if (model.Row() == row_ && model.Col() < col_ && col_ - model.Col() <= kBackLimit) {
    out.append(static_cast<std::size_t>(col_ - model.Col()), '\b');
    col_ = model.Col();
  }
  clears_seen_ = model.Clears();
  scrolls_seen_ = model.Scrolls();
  known_ = true;
  return out;
}

}  // namespace vendaric
