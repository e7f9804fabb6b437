// The block of variables that the program shares with the door kit.
// Display settings (text, position, centring) apply to one operation only:
// the kit empties or resets them after use.
#pragma once

#include <cstdint>
#include <string>

namespace vendaric {

struct DoorVars {
  std::string DoorText;            ///< CP437 text for the next display operation
  std::int16_t DoorColour = 0;     ///< kit colour 1..7; kept until the program changes it
  std::int16_t DoorRow = 0;        ///< 1-based row for the next operation, 0 = at the cursor
  std::int16_t DoorCol = 0;        ///< 1-based column for the next operation, 0 = at the cursor
  std::int16_t DoorCentre = 0;     ///< 1 = centre the next line on the 80-column screen
  std::string DoorKey;             ///< key or line read
  std::int16_t MinutesLeft = 0;    ///< caller's minutes left, counted down by the kit
  std::int16_t RemoteActive = 0;   ///< 1 once the kit's display works
  std::string CallerName;
  std::string CallerPhone;
  std::int16_t ExpectedError = 0;  ///< error number the kit announces for its next step
  std::int16_t ErrorRetries = 0;   ///< retries and pass-overs so far; -1 after a failure report
  std::string DoorTitle;
  std::string DoorId;
  std::string DoorVersion;
  std::int16_t KitSetting1 = 0;    ///< 0: paint by difference, only what changed is sent; 1: full repaint at every clear
  std::int16_t KitSetting2 = 0;    ///< 0: line input echoes what is typed; 1: echoes '*'
  std::int16_t KitSetting3 = 0;    ///< 0: PressAnyKey waits silently; 1: shows its prompt while it waits
  std::int16_t KitSetting4 = 0;    ///< 0: warnings at five minutes and at one minute left; 1: no warnings
  std::int16_t KitSetting5 = 0;    ///< 0: ShowFile pauses after each full screen; 1: shows the whole file
  double PauseLength = 0;          ///< seconds, for Delay
};

// The kit's five settings, read by what they mean. The program sets each to
// 0 or 1; the sense is fixed here once: 0 is the first column of the table in
// docs/kit.md, any other value the second.
inline bool KitSettingOn(std::int16_t setting) { return setting != 0; }
/// KitSetting1: only what changed is sent (0), or every clear repaints in full.
inline bool PaintsByDifference(const DoorVars& v) { return !KitSettingOn(v.KitSetting1); }
/// KitSetting2: line input echoes '*' for every character instead of the character.
inline bool EchoesStars(const DoorVars& v) { return KitSettingOn(v.KitSetting2); }
/// KitSetting3: PressAnyKey shows its prompt while it waits.
inline bool PromptsForAnyKey(const DoorVars& v) { return KitSettingOn(v.KitSetting3); }
/// KitSetting4: the warnings at five minutes and at one minute left are shown (0).
inline bool WarnsOfTimeLeft(const DoorVars& v) { return !KitSettingOn(v.KitSetting4); }
/// KitSetting5: ShowFile pauses after each full screen (0).
inline bool PausesShownFiles(const DoorVars& v) { return !KitSettingOn(v.KitSetting5); }

}  // namespace vendaric
