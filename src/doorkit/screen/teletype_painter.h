// The teletype: renders the screen model as plain lines for a caller without
// ANSI. It can only print ahead of its head, go back a few columns with
// backspaces, return to column 1 and start a new line; so what changed on
// rows it has passed is printed again on a line of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "doorkit/screen/glyphs.h"
#include "doorkit/screen/screen_model.h"

namespace vendaric {

class TeletypePainter {
 public:
  explicit TeletypePainter(Charset charset = Charset::Cp437, int rows = 24);

  /// Nothing printed is known any more (a new charset or number of rows,
  /// the start of the call): the next Paint starts on a fresh line. Where
  /// the head stands is kept, so that fresh line is only begun when needed.
  void Forget(Charset charset, int rows);

  /// The plain lines that show what changed in `model` since the last Paint,
  /// and remembers the model as printed. Box glyphs go out as their plain
  /// characters; no escape sequence and no line feed without its CR.
  std::string Paint(const ScreenModel& model);

  /// For the end of the call: the head on a fresh line.
  std::string Finish() const { return col_ != 1 ? "\r\n" : ""; }

  /// One glyph printed where the head stands, outside the model.
  std::string StreamGlyph(std::uint8_t glyph) const;

 private:
  /// Whether row r holds glyphs the teletype has not printed; the first and
  /// last column of them.
  bool ChangedSpan(const ScreenModel& model, int r, int& first, int& last) const;
  /// Prints the model's glyph at (r, c) where the head stands.
  void PrintCell(const ScreenModel& model, int r, int c, std::string& out);
  /// A cleared model starts on a fresh line; a scrolled one moves what was
  /// printed up with it.
  void FollowClearOrScroll(const ScreenModel& model, std::string& out);
  void ReprintPassedRows(const ScreenModel& model, std::string& out);
  void PrintAhead(const ScreenModel& model, std::string& out);

  Charset charset_;
  bool known_ = false;
  std::uint64_t clears_seen_ = 0;
  std::uint64_t scrolls_seen_ = 0;
  // The glyphs it has printed, in model positions, and where its print head
  // stands.
  std::vector<std::uint8_t> printed_;
  int row_ = 1, col_ = 1;
};

}  // namespace vendaric
