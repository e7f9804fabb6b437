// The scripted line that marks each wait's paint and counts its write calls.
#include "support/metered_line.h"

#include <algorithm>

namespace vendaric {

std::size_t MeteredLine::Read(char* buffer, std::size_t size, Millis timeout) {
  most_ = std::max(most_, WriteCalls() - writes_at_last_read_);
  writes_at_last_read_ = WriteCalls();
  const std::size_t n = ScriptedLine::Read(buffer, size, timeout);
  if (n > 0) marks_.push_back({Output().size(), WriteCalls()});
  return n;
}

long MeteredLine::MostWritesBetweenReads() const {
  return std::max(most_, WriteCalls() - writes_at_last_read_);
}

}  // namespace vendaric
