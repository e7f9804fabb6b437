// Small display helpers for the screens: each piece on screen is one call.
// The kit forgets text, position and centring after every piece, so every
// helper sets again what its piece needs.
#pragma once

#include <cstdint>
#include <string_view>

#include "session/door.h"

namespace vendaric {

/// Whether a piece goes through PrepareText before it is shown.
enum class Prepare : bool { No, Yes };

/// Sets a piece's colour and text, and prepares it if asked; the caller
/// then shows it as text or as a line.
inline void SetPiece(Door& door, std::int16_t colour, std::string_view text, Prepare prepare) {
  door.vars.DoorColour = colour;
  door.vars.DoorText = text;
  if (prepare == Prepare::Yes) door.kit.PrepareText();
}

/// Shows text in a colour where the previous piece ended.
inline void Show(Door& door, std::int16_t colour, std::string_view text,
                 Prepare prepare = Prepare::No) {
  SetPiece(door, colour, text, prepare);
  door.kit.ShowText();
}

/// Shows text in a colour at a 1-based row and column.
inline void ShowAt(Door& door, std::int16_t row, std::int16_t col, std::int16_t colour,
                   std::string_view text, Prepare prepare = Prepare::No) {
  door.vars.DoorRow = row;
  door.vars.DoorCol = col;
  Show(door, colour, text, prepare);
}

/// Shows text in a colour and ends the line.
inline void EndLine(Door& door, std::int16_t colour, std::string_view text,
                    Prepare prepare = Prepare::No) {
  SetPiece(door, colour, text, prepare);
  door.kit.ShowLine();
}

/// Shows text in a colour centred on its own line, and ends the line.
inline void ShowCentred(Door& door, std::int16_t colour, std::string_view text) {
  door.vars.DoorCentre = 1;
  EndLine(door, colour, text);
}

/// An empty line in whatever colour is current.
inline void EmptyLine(Door& door) {
  door.vars.DoorText.clear();
  door.kit.ShowLine();
}

}  // namespace vendaric
