// Small pure builders of the ANSI escape sequences the painter sends, and the
// colour numbering between the PC's attributes and ANSI's SGR codes.
#pragma once

#include <string>
#include <vector>

#include "doorkit/screen/screen_model.h"

namespace vendaric {

/// ANSI numbers colours red-green-yellow-blue where the PC numbers them
/// blue-green-cyan-red; the mapping swaps 1 with 4 and 3 with 6 both ways.
constexpr int AnsiColourIndex(int pc_colour) {
  constexpr int kSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kSwap[pc_colour & 7];
}
constexpr int PcColourIndex(int ansi_colour) { return AnsiColourIndex(ansi_colour); }

/// Cursor position, 1-based; the shortest form ("\x1b[H" for home, no column
/// for column 1).
std::string MoveTo(int row, int col);
/// Relative moves of n >= 1 cells ("\x1b[A" for one).
std::string CursorUp(int n);
std::string CursorDown(int n);
std::string CursorForward(int n);
std::string CursorBack(int n);
/// REP: the glyph just written n >= 1 more times ("\x1b[b" for one). Only
/// for terminals that have shown they honour it.
std::string Repeat(int n);
/// Home, then erase the screen: every terminal ends with the cursor at home,
/// whether its erase homes the cursor (the PC's) or leaves it (VT100's).
std::string ClearAll();
/// Erases from the cursor to the end of its row, in the current background.
std::string EraseToLineEnd();
/// The shortest SGR sequence that takes the terminal's pen from `from` to
/// `to`: only the attributes that change, or a reset and what differs from
/// plain. Empty when they are the same.
std::string ChangeAttribute(Attribute from, Attribute to);
/// The SGR sequence that sets `to` from an unknown pen (reset first).
std::string SetAttribute(Attribute to);
/// SetAttribute of a kit colour.
std::string SetColour(int kit_colour);
/// "\x1b[m": every attribute back to plain.
std::string ResetAttributes();
/// Scroll region from row `top` to row `bottom`; the cursor goes home.
std::string SetScrollRegion(int top, int bottom);
/// Cursor position with the row and column both written ("\x1b[19;1H"),
/// for readers that may not take the shortened forms.
std::string CursorPosition(int row, int col);
/// An SGR sequence of the given numbers as they stand ({0, 1, 33} is
/// "\x1b[0;1;33m"), for readers that may not take the shortened forms.
std::string GraphicRendition(const std::vector<int>& numbers);
/// The question a terminal answers with where its cursor stands.
std::string CursorPositionQuestion();
/// A terminal's answer to it: the cursor at (row, col), 1-based.
std::string CursorPositionReport(int row, int col);
/// Scroll region back to the whole screen; the cursor goes home.
std::string ResetScrollRegion();

/// The shortest bytes that move a cursor known to stand at (from_row,
/// from_col) to (to_row, to_col): CR, LF, backspaces, relative moves or a
/// full position, whichever is shortest. Moves stay inside the screen, so a
/// line feed never scrolls. A line feed is sent only from column 1 (after a
/// CR where needed), so the move lands the same whether the board passes LF
/// as it is or turns it into CR LF.
std::string CheapestMove(int from_row, int from_col, int to_row, int to_col);

}  // namespace vendaric
