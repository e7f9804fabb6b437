// Whole numbers as the door shows them: one leading blank for zero or more,
// a minus sign for a negative number (45 is " 45", -3 is "-3").
#pragma once

#include <string>

namespace vendaric {

inline std::string NumberText(long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

}  // namespace vendaric
