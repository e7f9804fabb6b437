// The Luhn check of a typed card number and the entry that records its verdict.
#include "ordering/card_number.h"

#include "errors/locations.h"

namespace vendaric {

bool PassesLuhnCheck(std::string_view text) {
  // Walk from the right: the check digit is taken once, the digit left of it
  // doubled, and so on alternately, whatever the number of digits.
  int sum = 0;
  bool doubled = false;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    if (*it < '0' || *it > '9') continue;
    int value = *it - '0';
    if (doubled) {
      value *= 2;
      if (value > 9) value -= 9;
    }
    sum += value;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

CardAnswer EnterCardNumber(Door& door, std::int16_t max_length) {
  LocationScope here(door, kLocCardNumber);
  door.kit.InputLine(max_length);
  std::string& key = door.vars.DoorKey;
  CardAnswer card{key, PassesLuhnCheck(key)};
  key += CardVerdict(card.passed);
  return card;
}

}  // namespace vendaric
