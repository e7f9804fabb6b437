// The menu frame shared by the main menu and the department menus: its
// drawing, the places the menus write into, and the entry keys A to J.
#pragma once

#include <cstdint>
#include <string_view>

#include "session/door.h"

namespace vendaric {

/// The keys of the ten entries, A for entry 1 to J for entry 10.
inline constexpr std::string_view kEntryKeys[10] = {"A", "B", "C", "D", "E",
                                                    "F", "G", "H", "I", "J"};

/// The places inside the frame that the menus fill after drawing it.
inline constexpr std::int16_t kTitleRow = 2;
inline constexpr std::int16_t kTitleCol = 4;
inline constexpr std::int16_t kEntryCol = 8;
inline constexpr std::int16_t kMinutesRow = 15;
inline constexpr std::int16_t kMinutesCol = 72;  ///< first column inside "[     ]"

/// Entry n (1..10) stands on row 3 + n, beside its key letter.
constexpr std::int16_t EntryRow(int n) { return static_cast<std::int16_t>(3 + n); }

/// The entry number 1..10 of an upper-case key "A".."J" as a whole text, 0 for any other text.
int EntryNumber(std::string_view key);

/// Clears the screen and draws the 18-row frame from row 1, column 1.
void DrawMenuFrame(Door& door);

/// The caller's minutes left inside the frame's minutes box, in colour 7,
/// with its leading blank or minus sign. Leaves the cursor just behind it.
void ShowMinutesLeft(Door& door);

}  // namespace vendaric
