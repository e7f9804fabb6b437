// A picture of the caller's screen in the PC's own font, through libansilove.
#pragma once

#include <string>
#include <string_view>

#include "doorkit/screen/screen_model.h"

namespace vendaric {

/// The pixel size of one character cell of the PC font the picture uses.
inline constexpr int kPngCellWidth = 9;
inline constexpr int kPngCellHeight = 16;
/// The picture holds the caller's whole screen: 80 columns of 24 rows.
inline constexpr int kPngRows = 24;
inline constexpr int kPngCols = kScreenColumns;

/// Renders what a terminal of 80 columns and 24 rows shows after the CP437
/// ANSI bytes into a PNG picture of kPngCols x kPngRows cells, in `png`.
/// Returns "" when rendered, else what went wrong.
std::string RenderScreenPng(std::string_view cp437_bytes, std::string& png);

}  // namespace vendaric
