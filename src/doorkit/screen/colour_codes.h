// The sysop's inline colour codes in configured texts: PCBoard's @X codes
// (@X followed by two hex digits, background then foreground) and pipe codes
// (|00 to |15 foreground, |16 to |23 background). PrepareText turns them into
// colour changes; a text without codes shows exactly as it stands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vendaric {

/// A run of text and the colour change that comes before it.
struct ColouredRun {
  enum class Change { None, Attribute, Foreground, Background } change = Change::None;
  std::uint8_t value = 0;  ///< a PC attribute byte, or a colour 0..15 / 0..7
  std::string text;
};

std::vector<ColouredRun> SplitColourCodes(std::string_view text);

/// The text as the caller sees it, without its codes (for centring).
std::string WithoutColourCodes(std::string_view text);

}  // namespace vendaric
