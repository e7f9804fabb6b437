// A small terminal for pictures of the caller's screen.
#include "tools/screen_picture.h"

#include <algorithm>

#include "doorkit/screen/ansi_codes.h"

namespace vendaric {

// Keeps a grid of character cells and applies terminal output to it, so that the screen can be
// read back as text or as fresh ANSI codes. Feed splits the bytes into tokens: text goes to Put,
// and control sequences to Sequence, which moves the cursor, erases, scrolls or changes the pen
// that Put writes with. Rows and columns count from 1. A height below 1 becomes one row, and the
// scroll region starts as the whole screen.
ScreenPicture::ScreenPicture(int rows)
    : rows_(std::max(rows, 1)), cells_(static_cast<std::size_t>(rows_) * kCols), bottom_(rows_) {}

void ScreenPicture::Feed(std::string_view bytes) {
  tokens_.Feed(bytes, [this](const EscapeToken& t) {
    switch (t.kind) {
      case EscapeToken::Kind::Text:
        for (char ch : t.bytes) Put(static_cast<std::uint8_t>(ch));
        break;
      case EscapeToken::Kind::Control: {
        const char b = t.bytes[0];
        if (b == '\r') col_ = 1, wrap_pending_ = false;
        else if (b == '\n') LineFeed();
        else if (b == '\b') col_ = std::max(1, col_ - 1), wrap_pending_ = false;
        break;
      }
      case EscapeToken::Kind::Csi:
        // Private sequences and those with intermediate bytes are questions
        // to the terminal or modes a picture does not need.
        if (t.intermediates.empty()) Sequence(t.parameters, t.final_byte);
        break;
      case EscapeToken::Kind::Escape:
      case EscapeToken::Kind::Dropped:
        break;
    }
  });
}

void ScreenPicture::Put(std::uint8_t glyph) {
  // A glyph in the last column leaves the cursor there, and the move to the next row waits for the
  // next glyph. A line that exactly fills the width and ends in CR LF therefore takes one row, not
  // two.
  if (wrap_pending_) {
    col_ = 1;
    LineFeed();
  }
  Cell cell = pen_;
  cell.glyph = glyph;
  cells_[Index(row_, col_)] = cell;
  if (col_ == kCols) wrap_pending_ = true;
  else ++col_;
}

// Down one row, keeping the column; at the scroll region's foot the region scrolls.
void ScreenPicture::LineFeed() {
  wrap_pending_ = false;
  // Below the scroll region the cursor also steps down, but stops at the last row without
  // scrolling.
  if (row_ != bottom_) {
    row_ = std::min(row_ + 1, rows_);
    return;
  }
  auto first = cells_.begin() + static_cast<long>(Index(top_, 1));
  auto last = cells_.begin() + static_cast<long>(Index(bottom_, 1)) + kCols;
  // With a region of rows 2 to 5, rows 3 to 5 move up to 2 to 4 and row 5 is blanked. Rows outside
  // the region stay put.
  std::move(first + kCols, last, first);
  Erase(bottom_, 1, bottom_, kCols);
}

// Erased cells take the pen's background, as terminals fill them.
void ScreenPicture::Erase(int from_row, int from_col, int to_row, int to_col) {
  Cell blank;
  blank.bg = pen_.bg;
  // Cells lie row after row, so one inclusive run of indexes can cross rows; the end must not come
  // before the start.
  for (std::size_t i = Index(from_row, from_col); i <= Index(to_row, to_col); ++i) cells_[i] = blank;
}

void ScreenPicture::Sequence(std::string_view params, char final_byte) {
  CsiNumbers numbers;
  if (!ReadCsiNumbers(params, numbers)) return;  // private sequences
  const std::vector<int>& n = numbers.values;
  const int count = numbers.At(0, 1);
  switch (final_byte) {
    case 'H':
    case 'f':
      row_ = std::clamp(numbers.At(0, 1), 1, rows_);
      col_ = std::clamp(numbers.At(1, 1), 1, kCols);
      break;
    // The region's top stops the cursor only if it started at or below it; from above, it can go
    // up to row 1. The next case mirrors this at the bottom.
    case 'A': row_ = std::max(row_ - count, row_ >= top_ ? top_ : 1); break;
    case 'B': row_ = std::min(row_ + count, row_ <= bottom_ ? bottom_ : rows_); break;
    case 'C': col_ = std::min(col_ + count, kCols); break;
    case 'D': col_ = std::max(col_ - count, 1); break;
    case 'J': {
      const int mode = std::max(n[0], 0);
      if (mode == 0) Erase(row_, col_, rows_, kCols);
      if (mode == 1) Erase(1, 1, row_, col_);
      if (mode == 2) Erase(1, 1, rows_, kCols);
      break;
    }
    case 'K': {
      const int mode = std::max(n[0], 0);
      // Mode 0 erases from the cursor to the row's end, mode 1 from its start through the cursor,
      // and other modes the whole row.
      Erase(row_, mode == 0 ? col_ : 1, row_, mode == 1 ? col_ : kCols);
      break;
    }
    case 'm': Colours(n); break;
    case 'r':
      top_ = std::clamp(numbers.At(0, 1), 1, rows_);
      // The bottom is held at or below the top, so LineFeed and Erase never get a reversed range.
      bottom_ = std::clamp(numbers.At(1, rows_), top_, rows_);
      row_ = col_ = 1;
      break;
    // Returning here skips the reset below, so an ignored sequence leaves a waiting wrap in place.
    default: return;  // a question to the terminal, or a sequence a picture does not need
  }
  wrap_pending_ = false;
}

void ScreenPicture::Colours(const std::vector<int>& params) {
  for (int p : params) {
    if (p <= 0) pen_ = Cell{};
    else if (p == 1) pen_.bright = true;
    else if (p == 5) pen_.blink = true;
    else if (p == 22) pen_.bright = false;
    else if (p == 25) pen_.blink = false;
    else if (p >= 30 && p <= 37) pen_.fg = static_cast<std::uint8_t>(p - 30);
    else if (p == 39) pen_.fg = 7;
    else if (p >= 40 && p <= 47) pen_.bg = static_cast<std::uint8_t>(p - 40);
    else if (p == 49) pen_.bg = 0;
  }
}

std::string ScreenPicture::RowText(int row) const {
  std::string text;
  for (int c = 1; c <= kCols; ++c) text.push_back(static_cast<char>(At(row, c).glyph));
  return text;
}

std::string ScreenPicture::PlainAnsi() const {
  std::string out = GraphicRendition({0});
  Cell pen;
  for (int r = 1; r <= rows_; ++r) {
    int last = 1;
    for (int c = 1; c <= kCols; ++c) {
      // Finds the last cell that would show. Plain spaces on background 0 after it are not
      // written, but column 1 always is.
      if (!(At(r, c) == Cell{}) && !(At(r, c).glyph == ' ' && At(r, c).bg == 0)) last = c;
    }
    out += CursorPosition(r, 1);
    for (int c = 1; c <= last; ++c) {
      Cell cell = At(r, c);
      Cell colours = cell;
      // With the glyphs made equal, the comparison sees only colours and attributes, and a run of
      // one colour needs a single code.
      colours.glyph = pen.glyph;
      if (!(colours == pen)) {
        // Starting from 0 drops bright and blink left by the cell before. A bright cell with fg 4
        // and bg 0 gives 0, 1, 34, 40.
        std::vector<int> numbers = {0};
        if (cell.bright) numbers.push_back(1);
        if (cell.blink) numbers.push_back(5);
        numbers.push_back(30 + cell.fg);
        numbers.push_back(40 + cell.bg);
        out += GraphicRendition(numbers);
        pen = colours;
      }
      out.push_back(static_cast<char>(cell.glyph));
    }
  }
  return out;
}

}  // namespace vendaric
