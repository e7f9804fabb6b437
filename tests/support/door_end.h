// How a step of the door ended, for tests that run one step at a time.
#pragma once

#include <optional>
#include <utility>

#include "doorkit/base/failure.h"

namespace vendaric {

/// Runs the step; the DoorExited that ended the door, or nothing when it went on.
template <typename Step>
std::optional<DoorExited> EndOf(Step&& step) {
  try {
    std::forward<Step>(step)();
  } catch (const DoorExited& exited) {
    return exited;
  }
  return std::nullopt;
}

}  // namespace vendaric
