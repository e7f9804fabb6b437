// What the screen tests share: whether a terminal shows the model, the
// menu frame as the menus draw it, and a random session of display
// operations as the kit and its files make them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "doorkit/screen/screen_writer.h"
#include "support/vterm_screen.h"

namespace vendaric {

/// The libvterm wire that reads what a painter sends on `charset`.
VtermScreen::Wire WireOf(Charset charset);

/// Whether the terminal shows what the model holds: glyphs, and for glyphs
/// their colour, brightness and blinking; for blanks only the background;
/// and the cursor where the model has it.
testing::AssertionResult ShowsModel(const VtermScreen& term, const ScreenModel& model);

/// The menu frame's double rule and single bar.
inline constexpr char kRuleGlyph = '\xCD';
inline constexpr char kBarGlyph = '\xB3';

/// Draws the menu frame as the menus do (a rule, a title row, ten key rows, a
/// rule, the ordering and quit rows with the minutes box, two rules) with
/// `title` and ten `names`, after two clears.
void DrawMenu(ScreenWriter& w, const std::string& title, const std::array<std::string, 10>& names);
/// The main menu's ten departments and a department's ten items.
extern const std::array<std::string, 10> kDepartments;
extern const std::array<std::string, 10> kItems;

// Random display operations, as the kit and its files would make them.
class RandomSession {
 public:
  explicit RandomSession(unsigned seed) : rng_(seed) {}

  // Applies one operation; true when it is a wait (the output is taken).
  bool Step(ScreenWriter& w);

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  std::string Text(int length);
  std::string Number();
  // Only codes the reader follows, so the model stays known.
  std::string FileBytes();

  std::mt19937 rng_;
};

}  // namespace vendaric
