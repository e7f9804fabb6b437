// The kit's display facade: every display operation goes into the screen
// model; TakeOutput hands the painter's bytes for one write at each wait.
// Text and ANSI files are interpreted here so the model stays known.
#pragma once

#include <string>
#include <string_view>

#include "doorkit/screen/painter.h"
#include "doorkit/screen/screen_model.h"

namespace vendaric {

class ScreenWriter {
 public:
  explicit ScreenWriter(TerminalOptions options = {});

  /// New options (e.g. after the kit detects a UTF-8 terminal); the caller's
  /// screen becomes unknown, so the next output repaints it in full. A new
  /// number of rows starts from a blank model.
  void SetOptions(TerminalOptions options);
  const TerminalOptions& Options() const { return options_; }

  /// All blank, cursor at row 1, column 1.
  void Clear();
  /// 1-based, clamped to the screen.
  void MoveTo(int row, int col);
  /// A kit colour: 1 to 7 the PC's bright colours, anything else light grey.
  void SetColour(int kit_colour);
  /// A PC attribute byte as it stands, for the sysop's inline colour codes.
  void SetAttribute(Attribute attr) { model_.SetAttribute(attr); }
  Attribute CurrentAttribute() const { return model_.CurrentAttribute(); }
  /// Glyphs at the cursor in the current colour; after column 80 the text
  /// goes on at the next row, and below the last row the screen scrolls.
  /// Every byte is a glyph, control bytes included: none reaches the wire
  /// raw (CP437 callers see '.', UTF-8 callers the PC's picture), so a
  /// configured text can never move the cursor or start an escape sequence.
  void Write(std::string_view cp437);
  /// Column 1 of the next row, scrolling at the bottom.
  void NewLine();
  /// One column left and that cell blank (line-input editing).
  void Backspace();
  /// A text or ANSI file's content. CR, LF (a new line, so that files with
  /// bare LF endings do not run down the screen in steps), TAB, BS and the
  /// common ANSI-BBS codes (cursor moves A B C D H f, erases J K, s u, and
  /// SGR 0 1 5 7 22 25 27 30-37 39 40-47 49) are followed in the model; other
  /// control bytes are glyphs. A code that is not followed goes to an ANSI
  /// caller raw and leaves the caller's screen unknown until the next Clear;
  /// a plain caller never gets it. An unfinished code at the end is dropped,
  /// and so is an ESC before a byte that cannot follow it (a control or a
  /// high byte), which is then read as text: only ASCII codes pass raw.
  void ShowFileBytes(std::string_view bytes);

  int Row() const { return model_.Row(); }
  int Col() const { return model_.Col(); }
  const ScreenModel& Model() const { return model_; }

  /// The caller's screen is unknown (e.g. after a reconnect or raw output):
  /// the next output is a full clear and a full paint.
  void Invalidate() { painter_.Forget(); }

  /// The bytes that bring the caller's terminal from what it was last sent
  /// to the model (empty when nothing changed), and remembers the model as
  /// sent. The kit writes them in one write at every wait.
  std::string TakeOutput();

  /// For the start of the call: plain attributes and a scroll region of the
  /// model's rows, so a 24- and a 25-row terminal scroll the same.
  std::string StartBytes();
  /// For the end of the call: what has not been taken yet, then plain
  /// attributes, the whole screen as scroll region and the cursor on a
  /// fresh line below the picture.
  std::string FinishBytes();

 private:
  class FileReader;

  void PassRaw(std::string_view code);
  void StreamCursor();

  TerminalOptions options_;
  ScreenModel model_;
  Painter painter_;
  // Bytes already due on the wire ahead of the next paint.
  std::string pending_;
  // After a code the model did not follow, output is streamed as it comes
  // instead of painted by difference, until the next Clear.
  bool streaming_ = false;
  int saved_row_ = 1, saved_col_ = 1;
};

}  // namespace vendaric
