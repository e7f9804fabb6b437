// The call's clock: the time the board gave the caller, the idle limit, and
// the two warnings before the end. It knows only the clock; the kit asks it
// at the start of every wait what is due and how long the wait may last.
#pragma once

#include <cstdint>

#include "doorkit/base/clock.h"

namespace vendaric {

class CallTimer {
 public:
  /// The most minutes a call can show: MinutesLeft is a 16-bit count.
  static constexpr long long kMaxMinutes = 32767;
  /// The warnings, in minutes left, latest last.
  static constexpr int kWarningMinutes[] = {5, 1};

  enum class Limit { None, TimeUp, Idle };

  explicit CallTimer(Clock& clock) : clock_(clock) {}

  /// Starts the call now: `seconds` for the call (held to 0..kMaxMinutes
  /// minutes), and an idle limit (0 for none) counted from now.
  void Start(long long seconds, Millis idle_limit);
  /// The minutes left now; a minute begun counts as left.
  std::int16_t MinutesLeft() const;
  /// The caller pressed a key now.
  void KeyPressed() { last_key_ = clock_.Now(); }

  /// The limit reached at `now`, the call's time first. Without `idle` the
  /// idle limit is not looked at (the door's own pauses are no idleness).
  Limit Reached(Millis now, bool idle) const;
  /// The warning due at `now` (its minutes), each one given once; 0 when
  /// none is due. A call that starts short gets only the warnings ahead.
  int TakeDueWarning(Millis now);
  /// How long a wait from `now` may last before a limit or (with
  /// `warnings`) the next warning is due: at most a minute, so a wait wakes
  /// now and then all the same.
  Millis UntilNext(Millis now, bool warnings, bool idle) const;
  /// The call's time left at `now` (zero or less once it is up): the limit of
  /// every write to the caller.
  Millis TimeLeft(Millis now) const { return deadline_ - now; }

 private:
  Clock& clock_;
  Millis deadline_{0};
  Millis idle_limit_{0};
  Millis last_key_{0};
  int warned_at_ = 0;  // the minutes of the last warning given, 0 for none
};

}  // namespace vendaric
