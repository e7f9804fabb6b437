// The support screen: the support boards with their numbers, software and
// roles, the legend of the software codes, a pause, a key and the door's end.
#include "screens/support_screen.h"

#include "errors/locations.h"
#include "session/show.h"

namespace vendaric {

namespace {

constexpr std::int16_t kHeadingColour = 4;
constexpr std::int16_t kSupportWordColour = 5;
constexpr std::int16_t kUnderlineColour = 7;
constexpr std::int16_t kColumnHeadColour = 1;
constexpr std::int16_t kRuleColour = 3;
constexpr std::int16_t kNameColour = 7;
constexpr std::int16_t kNumberColour = 6;
constexpr std::int16_t kSoftwareColour = 5;
constexpr std::int16_t kRoleColour = 3;

constexpr char kOrganisation[] = "Lanternfish Software";
constexpr char kUnderline[] =
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD";
constexpr char kColumnHeads[] =
    " Name                                  Number         Sftwre       Type";
constexpr char kRule[] =
    "---------------------------------- ---------------- --------- --------------";

struct SupportBoard {
  std::string_view name;
  std::string_view number;
  std::string_view software;  // a code of the legend
  std::string_view role;
};

constexpr SupportBoard kBoards[] = {
    {"Lanternfish Headquarters BBS", "(503) 555-0147", "PCB14", "Headquarters"},
    {"The Tidewater Exchange", "(207) 555-0182", "WC!3", "Beta Site"},
    {"Copper Kettle Data Line", "(612) 555-0119", "SPF3", "Distribution"},
};

struct LegendLine {
  std::int16_t colour;
  std::string_view text;
};

constexpr LegendLine kLegend[] = {
    {3, "WC!2 = Wildcat! 2.x     WC!3 = Wildcat! 3.x    PCB14 = PCBoard 14.x"},
    {2, "SPF3 = Spitfire 3.x     GAP5 = GAP 5.x         RBSPC = RBBS-PC 17.x"},
    {1, "OTHR = Other BBS Type"},
};

constexpr double kPauseSeconds = 3;

void ShowBoardRow(Door& door, const SupportBoard& board) {
  Show(door, kNameColour, SupportField(0, board.name, 34), Prepare::Yes);
  Show(door, kNumberColour, SupportField(2, board.number, 17, 1), Prepare::Yes);
  Show(door, kSoftwareColour, SupportField(2, board.software, 8));
  EndLine(door, kRoleColour, SupportField(4, board.role, 16));
}

}  // namespace

std::string SupportField(std::size_t lead, std::string_view text, std::size_t width,
                         std::size_t min_trailing) {
  std::string field(lead, ' ');
  const std::size_t room = width > lead + min_trailing ? width - lead - min_trailing : 0;
  field += text.substr(0, room);
  field.resize(width, ' ');
  return field;
}

void SupportScreen(Door& door) {
  LocationScope here(door, kLocSupportScreen);
  // A cleared screen and one empty line.
  door.kit.ClearScreen();
  EmptyLine(door);
  // Heading and its underline.
  Show(door, kHeadingColour, std::string(" ") + kOrganisation);
  EndLine(door, kSupportWordColour, " Support:");
  EndLine(door, kUnderlineColour, kUnderline);
  // Column headings and their rule.
  EmptyLine(door);
  EndLine(door, kColumnHeadColour, kColumnHeads);
  EndLine(door, kRuleColour, kRule);
  // One row per support board.
  for (const SupportBoard& board : kBoards) ShowBoardRow(door, board);
  // The legend of the software codes.
  for (int k = 0; k < 3; ++k) EmptyLine(door);
  for (const LegendLine& line : kLegend) EndLine(door, line.colour, line.text);
  // A pause with the legend on screen before the key is read.
  door.vars.PauseLength = kPauseSeconds;
  door.kit.Delay(door.vars.PauseLength);
  // One empty line, a key, and the door ends.
  EmptyLine(door);
  door.kit.PressAnyKey();
  door.kit.DoorExit();
}

}  // namespace vendaric
