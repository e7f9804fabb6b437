// The scripted line: the caller's input from a script on a manual clock, every write kept.
#include "doorkit/line/scripted_line.h"

#include <algorithm>
#include <cstring>

#include "doorkit/base/dos_errors.h"
#include "doorkit/base/failure.h"

namespace vendaric {

void ScriptedLine::AddInput(std::string bytes, Millis delay) {
  script_.push_back({std::move(bytes), std::max(delay, Millis{0}), false});
}

void ScriptedLine::AddWaitingInput(std::string bytes) {
  script_.push_back({std::move(bytes), Millis{0}, true});
}

std::size_t ScriptedLine::Read(char* buffer, std::size_t size, Millis timeout) {
  if (hung_up_) throw CarrierLost{};
  timeout = std::max(timeout, Millis{0});
  // A read that does not wait finds only what was on the line before the door
  // read at all; the rest of the script comes while the door waits.
  if (timeout == Millis{0} && (script_.empty() || !script_.front().waiting)) return 0;
  // Empty chunks carry only a delay; they pass unseen once it has run out.
  while (!script_.empty() && script_.front().bytes.empty() && script_.front().delay <= timeout) {
    clock_.Advance(script_.front().delay);
    timeout -= script_.front().delay;
    script_.pop_front();
  }
  if (script_.empty()) {
    if (hang_up_when_done_) throw CarrierLost{};
    clock_.Advance(timeout);
    return 0;
  }
  Chunk& next = script_.front();
  if (next.delay > timeout) {
    clock_.Advance(timeout);
    next.delay -= timeout;
    return 0;
  }
  clock_.Advance(next.delay);
  next.delay = Millis{0};
  if (size == 0) return 0;
  const std::size_t count = std::min(size, next.bytes.size());
  std::memcpy(buffer, next.bytes.data(), count);
  next.bytes.erase(0, count);
  if (next.bytes.empty()) script_.pop_front();
  return count;
}

void ScriptedLine::WriteAll(std::string_view bytes, Millis limit) {
  if (bytes.empty()) return;
  if (hung_up_) throw CarrierLost{};
  if (stall_when_done_ && script_.empty()) {
    clock_.Advance(std::clamp(limit, Millis{0}, kOutputStallLimit));
    throw CarrierLost{};
  }
  if (fail_writes_) throw DoorFailure{kErrDeviceIo};
  writes_.emplace_back(bytes);
  output_.append(bytes);
}

}  // namespace vendaric
