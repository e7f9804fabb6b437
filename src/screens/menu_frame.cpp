// The menu frame as data: every row a list of pieces, drawn left to right
// where the previous piece ended, each row closed by a line end.
#include "screens/menu_frame.h"

#include <cstddef>
#include <initializer_list>

#include "doorkit/base/number_text.h"
#include "errors/locations.h"
#include "session/show.h"

namespace vendaric {

namespace {

constexpr char kDoubleHorizontal = '\xCD';
constexpr char kVertical = '\xB3';
constexpr char kTopLeft = '\xD5';
constexpr char kTopRight = '\xB8';
constexpr char kBottomLeft = '\xD4';
constexpr char kBottomRight = '\xBE';
constexpr char kTeeRight = '\xC6';   // left border of a rule row
constexpr char kTeeLeft = '\xB5';    // right border of a rule row
constexpr char kTeeDown = '\xD1';    // a divider starts below
constexpr char kTeeUp = '\xCF';      // a divider ends above

constexpr std::int16_t kBorderColour = 3;
constexpr std::int16_t kKeyColour = 5;
constexpr std::int16_t kQuitColour = 1;
constexpr std::int16_t kOrderingColour = 4;
constexpr std::int16_t kBoxColour = 6;
constexpr std::int16_t kMinutesColour = 7;

// A run of one glyph.
struct Run {
  char glyph;
  std::size_t count;
};

// A fixed piece of exactly N bytes made of runs; a wrong total does not compile.
template <std::size_t N>
struct RunText {
  char bytes[N] = {};
  constexpr RunText(std::initializer_list<Run> runs) {
    std::size_t at = 0;
    for (const Run& run : runs) {
      for (std::size_t k = 0; k < run.count; ++k) {
        if (at >= N) throw "piece longer than its width";
        bytes[at++] = run.glyph;
      }
    }
    if (at != N) throw "piece shorter than its width";
  }
  constexpr std::string_view View() const { return {bytes, N}; }
};

constexpr RunText<79> kTopRule{{' ', 1}, {kTopLeft, 1}, {kDoubleHorizontal, 76}, {kTopRight, 1}};
constexpr RunText<79> kTitleRowText{{' ', 1}, {kVertical, 1}, {' ', 76}, {kVertical, 1}};
constexpr RunText<79> kHeadRule{{' ', 1}, {kTeeRight, 1}, {kDoubleHorizontal, 3}, {kTeeDown, 1},
                                {kDoubleHorizontal, 72}, {kTeeLeft, 1}};
constexpr RunText<3> kKeyLeft{{' ', 1}, {kVertical, 1}, {' ', 1}};
constexpr RunText<75> kEntryRight{{' ', 1}, {kVertical, 1}, {' ', 72}, {kVertical, 1}};
constexpr RunText<79> kBoxRule{{' ', 1}, {kVertical, 1}, {kDoubleHorizontal, 3}, {kVertical, 1},
                               {kDoubleHorizontal, 63}, {kTeeDown, 1}, {kDoubleHorizontal, 8},
                               {kVertical, 1}};
constexpr RunText<37> kOrderingGap{{' ', 36}, {kVertical, 1}};
constexpr RunText<54> kQuitGap{{' ', 53}, {kVertical, 1}};
constexpr RunText<2> kBoxRight{{' ', 1}, {kVertical, 1}};
constexpr RunText<79> kFootRule{{' ', 1}, {kTeeRight, 1}, {kDoubleHorizontal, 3}, {kTeeUp, 1},
                                {kDoubleHorizontal, 63}, {kTeeUp, 1}, {kDoubleHorizontal, 8},
                                {kTeeLeft, 1}};
constexpr RunText<79> kBottomRule{{' ', 1}, {kBottomLeft, 1}, {kDoubleHorizontal, 76},
                                  {kBottomRight, 1}};

struct FramePiece {
  std::int16_t colour;
  std::string_view text;
  bool prepare;
  bool ends_line;
};

constexpr FramePiece kFrameRows[] = {
    // Rows 1 to 3: top border, title row, rule over the entries.
    {kBorderColour, kTopRule.View(), false, true},
    {kBorderColour, kTitleRowText.View(), false, true},
    {kBorderColour, kHeadRule.View(), false, true},
    // Rows 4 to 13: the ten entry keys.
    {kBorderColour, kKeyLeft.View(), false, false}, {kKeyColour, kEntryKeys[0], false, false},
    {kBorderColour, kEntryRight.View(), false, true},
    {kBorderColour, kKeyLeft.View(), false, false}, {kKeyColour, kEntryKeys[1], false, false},
    {kBorderColour, kEntryRight.View(), false, true},
    {kBorderColour, kKeyLeft.View(), false, false}, {kKeyColour, kEntryKeys[2], false, false},
    {kBorderColour, kEntryRight.View(), false, true},
    {kBorderColour, kKeyLeft.View(), false, false}, {kKeyColour, kEntryKeys[3], false, false},
    {kBorderColour, kEntryRight.View(), false, true},
    {kBorderColour, kKeyLeft.View(), false, false}, {kKeyColour, kEntryKeys[4], false, false},
    {kBorderColour, kEntryRight.View(), false, true},
    {kBorderColour, kKeyLeft.View(), false, false}, {kKeyColour, kEntryKeys[5], false, false},
    {kBorderColour, kEntryRight.View(), false, true},
    {kBorderColour, kKeyLeft.View(), false, false}, {kKeyColour, kEntryKeys[6], false, false},
    {kBorderColour, kEntryRight.View(), false, true},
    {kBorderColour, kKeyLeft.View(), false, false}, {kKeyColour, kEntryKeys[7], false, false},
    {kBorderColour, kEntryRight.View(), false, true},
    {kBorderColour, kKeyLeft.View(), false, false}, {kKeyColour, kEntryKeys[8], false, false},
    {kBorderColour, kEntryRight.View(), false, true},
    {kBorderColour, kKeyLeft.View(), false, false}, {kKeyColour, kEntryKeys[9], false, false},
    {kBorderColour, kEntryRight.View(), false, true},
    // Row 14: rule that opens the minutes box.
    {kBorderColour, kBoxRule.View(), false, true},
    // Row 15: the ordering section and the minutes box.
    {kBorderColour, kKeyLeft.View(), false, false},
    {kKeyColour, "1", false, false},
    {kBorderColour, kKeyLeft.View(), false, false},
    {kOrderingColour, "Ordering Section          ", true, false},
    {kBorderColour, kOrderingGap.View(), false, false},
    {kBoxColour, "[     ]", false, false},
    {kBorderColour, kBoxRight.View(), false, true},
    // Row 16: leaving, and the box's label.
    {kBorderColour, kKeyLeft.View(), false, false},
    {kQuitColour, "Q", false, false},
    {kBorderColour, kKeyLeft.View(), false, false},
    {kQuitColour, "Quit     ", true, false},
    {kBorderColour, kQuitGap.View(), false, false},
    {kBoxColour, "MINLEFT", false, false},
    {kBorderColour, kBoxRight.View(), false, true},
    // Rows 17 and 18: rule that closes the box, bottom border.
    {kBorderColour, kFootRule.View(), false, true},
    {kBorderColour, kBottomRule.View(), false, true},
};

}  // namespace

int EntryNumber(std::string_view key) {
  for (int n = 1; n <= 10; ++n) {
    if (key == kEntryKeys[n - 1]) return n;
  }
  return 0;
}

void DrawMenuFrame(Door& door) {
  LocationScope here(door, kLocMenuFrame);
  // A cleared screen, so a second call never stacks a second frame.
  door.kit.ClearScreen();
  // The 18 rows, each piece where the previous one ended.
  for (const FramePiece& piece : kFrameRows) {
    const Prepare prepare = piece.prepare ? Prepare::Yes : Prepare::No;
    if (piece.ends_line) {
      EndLine(door, piece.colour, piece.text, prepare);
    } else {
      Show(door, piece.colour, piece.text, prepare);
    }
  }
}

void ShowMinutesLeft(Door& door) {
  ShowAt(door, kMinutesRow, kMinutesCol, kMinutesColour, NumberText(door.vars.MinutesLeft));
}

}  // namespace vendaric
