/*
 * Builds one line of input from key events, keeping the stored text and the screen in step. Take
 * handles one event per call and returns true only for Enter, after which Text holds the answer.
 * Keys that are unprintable, refused by the filter or beyond the length limit change neither text
 * nor screen.
 */
#include "doorkit/kit/line_editor.h"

#include <algorithm>

namespace vendaric {

bool IsPrintable(char c) {
  auto b = static_cast<unsigned char>(c);
  return (b >= 0x20 && b < 0x7F) || (b >= 0x80 && b < 0xFF);
}

bool IsPhoneCharacter(char c) {
  return (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '(' || c == ')' || c == '+' ||
         c == '.' || c == 'x' || c == 'X' || c == '/';
}

bool IsDateCharacter(char c) { return (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.'; }

LineEditor::LineEditor(ScreenWriter& screen, std::size_t max_length, Accepts accepts, bool masked)
    : screen_(screen), max_length_(std::min(max_length, kMaxLength)), accepts_(accepts), masked_(masked) {}

bool LineEditor::Take(const InputEvent& ev) {
  if (ev.kind == InputEvent::Kind::Enter) {
    // Enter ends the caller's line on the screen as well.
    screen_.NewLine();
    return true;
  }
  if (ev.kind == InputEvent::Kind::Backspace) {
    // With nothing typed, Backspace leaves the screen alone, so it cannot eat into what stands
    // before the answer.
    if (!text_.empty()) {
      text_.pop_back();
      if (screen_.Col() == 1 && screen_.Row() > 1) {
        // The answer ran past column 80: its last character ends the row above.
        const int row = screen_.Row() - 1, last_col = ScreenModel::kCols;
        screen_.MoveTo(row, last_col);
        screen_.Write(" ");
        screen_.MoveTo(row, last_col);
      } else {
        screen_.Backspace();
      }
    }
    return false;
  }
  if (ev.kind == InputEvent::Kind::Key && IsPrintable(ev.key) && accepts_(ev.key) &&
      text_.size() < max_length_) {
    // Masking affects only the echo; the text keeps the real key.
    text_.push_back(ev.key);
    screen_.Write(masked_ ? std::string(1, '*') : std::string(1, ev.key));
  }
  return false;
}

}  // namespace vendaric
