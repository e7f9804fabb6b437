// The screen model's cursor rules: clamping, wrapping after column 80 and
// scrolling at the last row.
#include "doorkit/screen/screen_model.h"

#include <algorithm>

namespace vendaric {

// The row count is clamped before it sizes the cells, so 0 rows still gives one row of 80 blanks.
ScreenModel::ScreenModel(int rows)
    : rows_(std::max(rows, 1)), cells_(static_cast<std::size_t>(rows_) * kCols) {}

// The current attribute survives; the painter notices a clear by comparing the count.
void ScreenModel::Clear() {
  std::fill(cells_.begin(), cells_.end(), Cell{});
  row_ = col_ = 1;
  wrap_pending_ = false;
  ++clears_;
}

void ScreenModel::MoveTo(int row, int col) {
  row_ = std::clamp(row, 1, rows_);
  col_ = std::clamp(col, 1, kCols);
  wrap_pending_ = false;
}

void ScreenModel::MoveBy(int rows, int cols) {
  // Adding in 64 bits keeps a huge count from a file from overflowing.
  auto clamp_add = [](int at, int by, int last) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(at) + by, 1, last));
  };
  row_ = clamp_add(row_, rows, rows_);
  col_ = clamp_add(col_, cols, kCols);
  wrap_pending_ = false;
}

void ScreenModel::Put(std::uint8_t glyph) {
  // The wrap waits for the next glyph, so filling column 80 of the last row does not scroll by
  // itself.
  if (wrap_pending_) {
    wrap_pending_ = false;
    col_ = 1;
    LineFeed();
  }
  cells_[Index(row_, col_)] = Cell{glyph == 0 ? kBlankGlyph : glyph, attr_};
  if (col_ == kCols) {
    wrap_pending_ = true;
  } else {
    ++col_;
  }
}

void ScreenModel::CarriageReturn() {
  col_ = 1;
  wrap_pending_ = false;
}

void ScreenModel::LineFeed() {
  // Dropping the pending wrap keeps a line feed after column 80 from moving down twice once the
  // next glyph comes.
  wrap_pending_ = false;
  if (row_ == rows_) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void ScreenModel::CursorLeft() {
  if (wrap_pending_) {
    wrap_pending_ = false;
  } else if (col_ > 1) {
    --col_;
  }
}

void ScreenModel::EraseLeft() {
  // After a glyph in column 80 the cursor still stands on that glyph.
  if (!wrap_pending_) {
    if (col_ == 1) return;
    --col_;
  }
  wrap_pending_ = false;
  cells_[Index(row_, col_)] = Cell{kBlankGlyph, attr_};
}

void ScreenModel::Tab() {
  // Columns 1 to 8 give 9; from column 73 on the sum is 81, which is cut to 80.
  col_ = std::min(((col_ - 1) / 8 + 1) * 8 + 1, kCols);
  wrap_pending_ = false;
}

void ScreenModel::EraseInDisplay(int mode) {
  const int here = Index(row_, col_);
  const int end = rows_ * kCols;
  if (mode == 0) {
    Fill(here, end, attr_);
  } else if (mode == 1) {
    // Fill stops before its end index, so the + 1 takes in the cursor's own cell.
    Fill(0, here + 1, attr_);
  } else if (mode == 2) {
    // Unlike Clear, this keeps the current background and leaves the clear count alone.
    Fill(0, end, attr_);
    row_ = col_ = 1;
    wrap_pending_ = false;
  }
}

void ScreenModel::EraseInLine(int mode) {
  const int start = Index(row_, 1);
  const int here = Index(row_, col_);
  if (mode == 0) {
    Fill(here, start + kCols, attr_);
  } else if (mode == 1) {
    Fill(start, here + 1, attr_);
  } else if (mode == 2) {
    Fill(start, start + kCols, attr_);
  }
}

void ScreenModel::ScrollUp() {
  // Copying forwards is sound on overlapping rows because the target lies before the source. The
  // new bottom row is plain whatever the current attribute.
  std::copy(cells_.begin() + kCols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kCols, cells_.end(), Cell{});
  ++scrolls_;
}

void ScreenModel::Fill(int from_index, int to_index, Attribute attr) {
  std::fill(cells_.begin() + from_index, cells_.begin() + to_index, Cell{kBlankGlyph, attr});
}

}  // namespace vendaric
