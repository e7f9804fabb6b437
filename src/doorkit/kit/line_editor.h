// Line input as the caller types it: printable keys the input kind accepts
// go in up to its length and show (or show as '*'), Backspace takes the last
// one away, Enter ends the line. The kit's wait hands it one key at a time,
// as it does the file pager's; it knows the screen writer, not the kit.
#pragma once

#include <cstddef>
#include <string>

#include "doorkit/input/key_decoder.h"
#include "doorkit/screen/screen_writer.h"

namespace vendaric {

/// A character that may stand in a key's text or an answer: no control byte,
/// no DEL, no 0xFF.
bool IsPrintable(char c);
/// Digits and what a phone number is written with.
bool IsPhoneCharacter(char c);
/// Digits and the separators of a date.
bool IsDateCharacter(char c);

class LineEditor {
 public:
  /// The longest line any input takes.
  static constexpr std::size_t kMaxLength = 255;
  using Accepts = bool (*)(char);

  /// A line of at most `max_length` characters (held to kMaxLength) that
  /// `accepts` lets in; `masked` shows each as '*'.
  LineEditor(ScreenWriter& screen, std::size_t max_length, Accepts accepts, bool masked);

  /// Takes one key; true once Enter has ended the line (on the screen as well).
  bool Take(const InputEvent& ev);
  /// The line typed so far.
  const std::string& Text() const { return text_; }

 private:
  ScreenWriter& screen_;
  std::size_t max_length_;
  Accepts accepts_;
  bool masked_;
  std::string text_;
};

}  // namespace vendaric
