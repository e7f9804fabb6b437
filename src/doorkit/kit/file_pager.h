// Shows a text or ANSI file one screen at a time. After each full screen the
// More prompt waits for a key (Q stops the file); without pauses each
// screenful is set aside for the next write before the next one scrolls it
// away. It knows the screen writer and the key it is handed, not the kit.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "doorkit/input/key_decoder.h"
#include "doorkit/screen/screen_writer.h"

namespace vendaric {

class FilePager {
 public:
  static constexpr char kMorePrompt[] = "-- More -- (any key, Q to stop)";

  /// Waits for the caller's answer to the prompt, as every other wait does.
  using WaitForKey = std::function<InputEvent()>;
  /// Keeps bytes already painted for the next write to the caller.
  using KeepPainted = std::function<void(std::string)>;

  FilePager(ScreenWriter& screen, WaitForKey wait, KeepPainted keep)
      : screen_(screen), wait_(std::move(wait)), keep_(std::move(keep)) {}

  /// Shows a file's bytes up to a DOS end-of-file byte (so a SAUCE record
  /// never shows), pausing after each full screen when `pause` is set.
  void Show(std::string_view content, bool pause);

 private:
  /// The prompt on the row below the screenful; false when the caller
  /// stopped the file.
  bool More();

  ScreenWriter& screen_;
  WaitForKey wait_;
  KeepPainted keep_;
};

}  // namespace vendaric
