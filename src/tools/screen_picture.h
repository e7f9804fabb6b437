// The caller's screen as a terminal would hold it after the door's bytes: a
// grid of glyphs and colours, read from the ANSI the painter sends (cursor
// moves, erases, colours, a scroll region, line feeds that keep the column,
// the wrap at column 80). A picture is drawn from the grid, not from the
// stream, so that every renderer reads the same simple form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/screen/escape_tokenizer.h"
#include "doorkit/screen/screen_model.h"
#include "doorkit/screen/sequence_meaning.h"

namespace vendaric {

class ScreenPicture {
 public:
  static constexpr int kCols = kScreenColumns;

  struct Cell {
    std::uint8_t glyph = ' ';
    std::uint8_t fg = 7;  ///< ANSI colour index 0..7
    std::uint8_t bg = 0;
    bool bright = false;
    bool blink = false;
    bool operator==(const Cell&) const = default;
  };

  explicit ScreenPicture(int rows = 24);

  /// Reads code page 437 bytes: one glyph per byte from 0x20 (0x7F excepted).
  void Feed(std::string_view bytes);

  int Rows() const { return rows_; }
  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  /// Row r (1-based) as its 80 glyphs.
  std::string RowText(int row) const;
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }

  /// The grid as plain ANSI: from plain colours, each row placed with a
  /// cursor position, its cells up to the last one that shows anything, and
  /// at least one cell in every row, so a renderer draws all the rows.
  std::string PlainAnsi() const;

 private:
  std::size_t Index(int row, int col) const {
    return static_cast<std::size_t>((row - 1) * kCols + (col - 1));
  }
  void Put(std::uint8_t glyph);
  void LineFeed();
  void Erase(int from_row, int from_col, int to_row, int to_col);
  void Sequence(const ControlSequence& code);

  int rows_;
  std::vector<Cell> cells_;
  SgrPen pen_;
  int row_ = 1, col_ = 1;
  int saved_row_ = 1, saved_col_ = 1;
  bool wrap_pending_ = false;
  int top_ = 1, bottom_;
  // Pieces of the door's output may end inside a sequence.
  EscapeTokenizer tokens_;
};

}  // namespace vendaric
