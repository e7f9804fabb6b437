// What sealing card numbers costs the door: the time to seal one order's card
// and the bytes it adds to the record.
#pragma once

#include <cstddef>

namespace vendaric {

struct SealingCost {
  double microseconds_per_order = 0;  ///< sealing one order's card, on this machine
  std::size_t added_bytes = 0;        ///< what the sealed record holds more than the clear one
  std::size_t clear_bytes = 0;        ///< the clear record's size
};

/// Builds the example shop's saved record (one card question) many times,
/// sealed and in the clear, and compares them.
SealingCost MeasureSealing();

}  // namespace vendaric
