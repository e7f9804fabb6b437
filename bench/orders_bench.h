// The speed and peak memory of `vendaric orders` on a generated order log.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vendaric {

struct OrdersRun {
  std::string what;
  std::size_t bytes = 0;  ///< the log's size
  double seconds = 0;
  long peak_kib = 0;      ///< the tool's largest resident set
  double MegabytesPerSecond() const { return seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0; }
};

/// Runs the built tool (text, CSV and JSON) on a log of about `log_bytes` of
/// records as the door writes them, and on one of empty lines.
std::vector<OrdersRun> MeasureOrdersTool(std::size_t log_bytes);

}  // namespace vendaric
