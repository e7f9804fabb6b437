// A small terminal for pictures of the caller's screen.
#include "tools/screen_picture.h"

#include <algorithm>

#include "doorkit/screen/ansi_codes.h"

namespace vendaric {

// A count below 1 still gives one row. Members are initialised in declaration order, so rows_ must
// stay declared ahead of cells_ and bottom_, which are computed from it.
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
        // The comma keeps both assignments under the one condition. Control bytes other than these
        // three change nothing.
        if (b == '\r') col_ = 1, wrap_pending_ = false;
        else if (b == '\n') LineFeed();
        else if (b == '\b') col_ = std::max(1, col_ - 1), wrap_pending_ = false;
        break;
      }
      case EscapeToken::Kind::Csi:
        // Private sequences and those with intermediate bytes are questions
        // to the terminal or modes a picture does not need.
        Sequence(ReadControlSequence(t));
        break;
      case EscapeToken::Kind::Escape:
      case EscapeToken::Kind::Dropped:
        break;
    }
  });
}

void ScreenPicture::Put(std::uint8_t glyph) {
  // A glyph in the last column leaves the cursor there, and only the next glyph moves it on;
  // wrapping at once would scroll the screen whenever its bottom right cell is filled.
  if (wrap_pending_) {
    col_ = 1;
    LineFeed();
  }
  Cell cell;
  cell.glyph = glyph;
  cell.fg = static_cast<std::uint8_t>(pen_.CellForeground());
  cell.bg = static_cast<std::uint8_t>(pen_.CellBackground());
  cell.bright = pen_.bright;
  cell.blink = pen_.blink;
  cells_[Index(row_, col_)] = cell;
  if (col_ == kCols) wrap_pending_ = true;
  else ++col_;
}

// Down one row, keeping the column; at the scroll region's foot the region scrolls.
void ScreenPicture::LineFeed() {
  wrap_pending_ = false;
  // Below the scroll region the cursor also moves down, but it stops at the last row and nothing
  // scrolls.
  if (row_ != bottom_) {
    row_ = std::min(row_ + 1, rows_);
    return;
  }
  auto first = cells_.begin() + static_cast<long>(Index(top_, 1));
  auto last = cells_.begin() + static_cast<long>(Index(bottom_, 1)) + kCols;
  // With a region of rows 2 to 5, rows 3 to 5 move to 2 to 4 and row 5 is then blanked. A region
  // of one row moves nothing and is only blanked.
  std::move(first + kCols, last, first);
  Erase(bottom_, 1, bottom_, kCols);
}

// Erased cells take the pen's background, as terminals fill them.
void ScreenPicture::Erase(int from_row, int from_col, int to_row, int to_col) {
  Cell blank;
  blank.bg = static_cast<std::uint8_t>(pen_.bg);
  // The range runs through the rows in reading order, both ends included: from 3,5 to 4,2 it
  // blanks row 3 from column 5 on and the first two cells of row 4.
  for (std::size_t i = Index(from_row, from_col); i <= Index(to_row, to_col); ++i) cells_[i] = blank;
}

// The sequences a picture follows, as sequence_meaning.h reads them; the
// others are questions to the terminal or modes a picture does not need.
void ScreenPicture::Sequence(const ControlSequence& code) {
  using Kind = ControlSequence::Kind;
  const int count = code.Count();
  switch (code.kind) {
    case Kind::CursorPosition:
      row_ = std::clamp(code.Row(), 1, rows_);
      col_ = std::clamp(code.Column(), 1, kCols);
      break;
    // The region's top stops the cursor only when it starts at or below it: with the top at 5, ten
    // up from row 7 ends at 5, but from row 3 at 1.
    case Kind::CursorUp: row_ = std::max(row_ - count, row_ >= top_ ? top_ : 1); break;
    case Kind::CursorDown: row_ = std::min(row_ + count, row_ <= bottom_ ? bottom_ : rows_); break;
    case Kind::CursorForward: col_ = std::min(col_ + count, kCols); break;
    case Kind::CursorBack: col_ = std::max(col_ - count, 1); break;
    case Kind::EraseInDisplay: {
      const int mode = code.Mode();
      if (mode == 0) Erase(row_, col_, rows_, kCols);
      if (mode == 1) Erase(1, 1, row_, col_);
      if (mode == 2) Erase(1, 1, rows_, kCols);
      break;
    }
    case Kind::EraseInLine: {
      const int mode = code.Mode();
      Erase(row_, mode == 0 ? col_ : 1, row_, mode == 1 ? col_ : kCols);
      break;
    }
    case Kind::Graphics:
      for (int p : code.numbers.values) pen_.Apply(p);
      break;
    case Kind::SaveCursor:
      saved_row_ = row_;
      saved_col_ = col_;
      break;
    case Kind::RestoreCursor:
      row_ = saved_row_;
      col_ = saved_col_;
      break;
    case Kind::ScrollRegion:
      // The top is settled first because it is the lower bound for the bottom: a top of 10 with a
      // bottom of 5 becomes the single row 10.
      top_ = std::clamp(code.Top(), 1, rows_);
      bottom_ = std::clamp(code.Bottom(rows_), top_, rows_);
      row_ = col_ = 1;
      break;
    case Kind::Other: return;
  }
  wrap_pending_ = false;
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
      // A blank on a coloured background counts as showing something; a blank on black does not,
      // whatever its other attributes.
      if (!(At(r, c) == Cell{}) && !(At(r, c).glyph == ' ' && At(r, c).bg == 0)) last = c;
    }
    out += CursorPosition(r, 1);
    for (int c = 1; c <= last; ++c) {
      Cell cell = At(r, c);
      Cell colours = cell;
      // With the pen's glyph borrowed, the comparison below sees only colours and attributes.
      colours.glyph = pen.glyph;
      if (!(colours == pen)) {
        // Starting from 0 switches off a brightness or blink left from the cell before; bright
        // colour 1 on 4 gives 0, 1, 31, 44.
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
