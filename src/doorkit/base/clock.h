// The kit's one view of time: every wait, delay, limit and date stamp goes
// through a Clock, so tests run whole sessions without sleeping.
#pragma once

#include <chrono>

namespace vendaric {

using Millis = std::chrono::milliseconds;

struct LocalDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  /// Milliseconds on a monotonic scale (only differences mean anything).
  virtual Millis Now() = 0;
  /// The computer's local date and time, for order stamps.
  virtual LocalDateTime LocalNow() = 0;
};

class SystemClock : public Clock {
 public:
  Millis Now() override;
  LocalDateTime LocalNow() override;
};

/// A clock for tests: time moves only when the test (or a line waiting on it) says so.
class FakeClock : public Clock {
 public:
  Millis Now() override { return now_; }
  LocalDateTime LocalNow() override;
  void Advance(Millis by) { now_ += by; }
  void SetLocal(LocalDateTime start) { start_ = start; }

 private:
  Millis now_{0};
  LocalDateTime start_{2026, 12, 22, 9, 30, 0};
};

}  // namespace vendaric
