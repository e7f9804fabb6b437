// The kit's one view of time: every wait, delay, limit and date stamp goes
// through a Clock: the system's for a call, or a manual one on which the
// sysop's `show`, the tests and the benchmark run whole calls without sleeping.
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

/// A clock whose time moves only when it is told to: by its owner, or by the
/// scripted line a wait goes to (`show`'s run of the door to one screen, the
/// tests, the benchmark).
class ManualClock : public Clock {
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
