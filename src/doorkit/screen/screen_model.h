// The kit's model of the caller's screen: 80 columns of cells, each a CP437
// glyph and a PC attribute byte, with the cursor and the count of scrolls and clears.
#pragma once

#include <cstdint>
#include <vector>

namespace vendaric {

/// A PC attribute byte: bits 0-2 foreground, bit 3 bright, bits 4-6
/// background, bit 7 blink. Colour numbers are the PC's (1 blue, 2 green,
/// 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey).
using Attribute = std::uint8_t;

/// Light grey on black: the terminal's state after a reset.
constexpr Attribute kPlainAttribute = 0x07;
constexpr Attribute kBrightBit = 0x08;
constexpr Attribute kBlinkBit = 0x80;

constexpr int ForegroundOf(Attribute a) { return a & 0x07; }
constexpr int BackgroundOf(Attribute a) { return (a >> 4) & 0x07; }
constexpr bool IsBright(Attribute a) { return (a & kBrightBit) != 0; }
constexpr bool IsBlinking(Attribute a) { return (a & kBlinkBit) != 0; }
constexpr Attribute MakeAttribute(int fg, int bg, bool bright, bool blink) {
  return static_cast<Attribute>((fg & 7) | ((bg & 7) << 4) | (bright ? kBrightBit : 0) |
                                (blink ? kBlinkBit : 0));
}

/// The attribute of a kit colour: 1 to 7 are the PC's bright colours of the
/// same number (1 bright blue ... 6 yellow, 7 bright white); anything else is
/// plain light grey.
constexpr Attribute KitColourAttribute(int kit_colour) {
  return kit_colour >= 1 && kit_colour <= 7 ? static_cast<Attribute>(kBrightBit | kit_colour)
                                            : kPlainAttribute;
}

constexpr std::uint8_t kBlankGlyph = ' ';

struct Cell {
  std::uint8_t glyph = kBlankGlyph;
  Attribute attr = kPlainAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

/// True when two cells look the same to the caller: a blank shows only its
/// background, so its foreground, brightness and blinking do not count.
constexpr bool LooksSame(Cell a, Cell b) {
  if (a.glyph != b.glyph) return false;
  if (a.glyph == kBlankGlyph) return BackgroundOf(a.attr) == BackgroundOf(b.attr);
  return a.attr == b.attr;
}

/// The caller's screen is this many columns wide on every terminal the door
/// draws for; the kit, the painters and the sysop's pictures all count to it.
inline constexpr int kScreenColumns = 80;

class ScreenModel {
 public:
  static constexpr int kCols = kScreenColumns;

  /// A blank screen of `rows` rows (at least 1), cursor at row 1, column 1.
  explicit ScreenModel(int rows = 24);

  int Rows() const { return rows_; }
  /// The cell at a 1-based row and column (both must lie on the screen).
  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  int Row() const { return row_; }
  int Col() const { return col_; }
  /// A glyph was just written in column 80: the next one goes to the next row.
  bool WrapPending() const { return wrap_pending_; }

  Attribute CurrentAttribute() const { return attr_; }
  void SetAttribute(Attribute attr) { attr_ = attr; }

  /// All blank in plain light grey, cursor home. Counted in Clears().
  void Clear();
  /// 1-based, clamped to the screen.
  void MoveTo(int row, int col);
  /// Moves by whole rows and columns, stopping at the screen's edges.
  void MoveBy(int rows, int cols);
  /// Writes a glyph at the cursor in the current attribute. A glyph after
  /// column 80 goes to column 1 of the next row; below the last row the
  /// screen scrolls. Byte 0 is stored as a blank.
  void Put(std::uint8_t glyph);
  void CarriageReturn();
  /// One row down in the same column, scrolling at the last row.
  void LineFeed();
  /// One column left, at most to column 1; the cell keeps its glyph.
  void CursorLeft();
  /// One column left and that cell blank (in the current attribute's background).
  void EraseLeft();
  /// To the next tab stop (every 8 columns: 9, 17, ...), at most column 80.
  void Tab();
  /// 0: cursor to the end, 1: start to the cursor, 2: the whole screen (the
  /// cursor goes home, as on the PC). Erased cells take the current attribute.
  void EraseInDisplay(int mode);
  /// 0: cursor to the row's end, 1: row's start to the cursor, 2: the whole row.
  void EraseInLine(int mode);

  /// Rows scrolled off the top since the model was made.
  std::uint64_t Scrolls() const { return scrolls_; }
  /// Clears since the model was made.
  std::uint64_t Clears() const { return clears_; }

 private:
  int Index(int row, int col) const { return (row - 1) * kCols + (col - 1); }
  void ScrollUp();
  void Fill(int from_index, int to_index, Attribute attr);

  int rows_;
  std::vector<Cell> cells_;
  int row_ = 1, col_ = 1;
  bool wrap_pending_ = false;
  Attribute attr_ = kPlainAttribute;
  std::uint64_t scrolls_ = 0;
  std::uint64_t clears_ = 0;
};

}  // namespace vendaric
