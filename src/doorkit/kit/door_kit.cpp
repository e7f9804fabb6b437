// What every door kit shares: the limit of a line input handed a text, the
// column of a centred piece, the piece settings forgotten after each piece.
#include "doorkit/kit/door_kit.h"

#include "doorkit/screen/screen_model.h"

namespace vendaric {

std::int16_t DoorKit::LineLimitFromText(std::string_view text) {
  if (text.empty() || text.size() > 2) return kOrdinaryLineLength;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return kOrdinaryLineLength;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kLongestLineLimit) return kOrdinaryLineLength;
  return static_cast<std::int16_t>(value);
}

int DoorKit::CentredColumn(std::size_t width) {
  constexpr std::size_t kColumns = kScreenColumns;
  return width >= kColumns ? 1 : static_cast<int>(kColumns - width) / 2 + 1;
}

void DoorKit::ForgetPieceSettings() {
  vars_.DoorText.clear();
  vars_.DoorRow = 0;
  vars_.DoorCol = 0;
  vars_.DoorCentre = 0;
}

}  // namespace vendaric
