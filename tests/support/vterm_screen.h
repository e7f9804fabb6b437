// An independent terminal for tests: libvterm fed with the bytes the kit
// sent, read back as CP437 rows, colours and the cursor.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace vendaric {

class VtermScreen {
 public:
  enum class Wire { Cp437, Utf8, Latin1 };

  /// A terminal of `rows` by `cols`. On a CP437 wire, bytes from 0x80 are
  /// turned into their Unicode glyphs before libvterm sees them, as a board's
  /// translation would. On a Latin1 wire the terminal is an 8-bit one that
  /// follows ECMA-48: bytes 0x80 to 0x9F are C1 controls (fed as their 7-bit
  /// forms, ESC and the byte less 0x40: 0x9B is CSI, 0x90 DCS, 0x9D OSC) and
  /// bytes from 0xA0 are ISO 8859-1 glyphs. Row() reads such a glyph back
  /// as its CP437 byte where it has one.
  explicit VtermScreen(int rows = 24, int cols = 80, Wire wire = Wire::Cp437);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  /// What the terminal has answered so far (its replies to cursor-position
  /// requests), taken away.
  std::string TakeAnswers();
  /// Plays a terminal that does not know REP (CSI n b): it is dropped
  /// unseen, as such a terminal ignores an unknown control sequence.
  void IgnoreRepeat() { ignore_repeat_ = true; }

  int Rows() const { return rows_; }
  /// Row r (1-based) as CP437 text, every column; '?' where a glyph has no
  /// CP437 byte.
  std::string Row(int r) const;
  /// The glyph at a cell as a CP437 byte.
  int GlyphAt(int r, int c) const;
  /// The glyph at a cell as libvterm holds it, a code point (blank: ' ').
  char32_t CodePointAt(int r, int c) const;
  /// ANSI colour index 0..7; the default foreground reads as 7, the default
  /// background as 0.
  int ForegroundAt(int r, int c) const;
  int BackgroundAt(int r, int c) const;
  bool BoldAt(int r, int c) const;
  bool BlinkAt(int r, int c) const;
  bool ReverseAt(int r, int c) const;
  int CursorRow() const;
  int CursorCol() const;
  /// Every row, the colours and attributes of every cell that shows
  /// something, and the cursor, as one text: two screens look the same to a
  /// caller when their pictures are equal.
  std::string Picture() const;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
  Wire wire_;
  bool ignore_repeat_ = false;
  std::string held_;  ///< an escape sequence not yet complete, when REP is ignored
};

/// The bytes as a board that sends every LF as CR LF passes them on (ENiGMA,
/// WWIV's stdio relay, telnet servers that treat the door's output as text).
std::string LineFeedsAsCrLf(std::string_view bytes);

/// Where the first byte from 0x80 to 0x9F (a C1 control to an 8-bit
/// terminal) stands in the bytes from `from` on, or npos.
std::size_t FindC1Byte(std::string_view bytes, std::size_t from = 0);

/// Where the first REP (CSI n b) stands in the bytes from `from` on, or npos.
std::size_t FindRepeat(std::string_view bytes, std::size_t from = 0);

}  // namespace vendaric
