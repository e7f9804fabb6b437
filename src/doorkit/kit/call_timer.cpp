// The call's deadline, idle limit and warnings.
#include "doorkit/kit/call_timer.h"

#include <algorithm>

namespace vendaric {

namespace {
constexpr Millis kLongestWait{60'000};
Millis Minutes(long long n) { return Millis(n * 60'000); }
}  // namespace

void CallTimer::Start(long long seconds, Millis idle_limit) {
  const Millis now = clock_.Now();
  // Clamped before the multiplication, so a huge value cannot overflow the milliseconds; a
  // negative one puts the deadline at now, and Reached reports TimeUp at once.
  seconds = std::clamp<long long>(seconds, 0, kMaxMinutes * 60);
  deadline_ = now + Millis(seconds * 1000);
  idle_limit_ = std::max(idle_limit, Millis(0));
  last_key_ = now;
  warned_at_ = 0;
}

std::int16_t CallTimer::MinutesLeft() const {
  const long long left_ms = std::max<long long>(0, (deadline_ - clock_.Now()).count());
  // Both divisions round up: 60,001 ms gives 61 seconds and so 2 minutes, and 0 shows only once
  // the deadline has come.
  const long long seconds = (left_ms + 999) / 1000;
  return static_cast<std::int16_t>(std::min((seconds + 59) / 60, kMaxMinutes));
}

CallTimer::Limit CallTimer::Reached(Millis now, bool idle) const {
  if (now >= deadline_) return Limit::TimeUp;
  if (idle && idle_limit_.count() > 0 && now - last_key_ >= idle_limit_) return Limit::Idle;
  return Limit::None;
}

int CallTimer::TakeDueWarning(Millis now) {
  const Millis left = deadline_ - now;
  // The latest warning due wins: a call that starts with 59 seconds left is
  // told of the last minute, not of the last five.
  for (auto it = std::rbegin(kWarningMinutes); it != std::rend(kWarningMinutes); ++it) {
    const int mark = *it;
    // A mark given silences itself and the longer ones: after 1, the 5 can no longer come.
    if (left <= Minutes(mark) && (warned_at_ == 0 || warned_at_ > mark)) {
      warned_at_ = mark;
      return mark;
    }
  }
  return 0;
}

Millis CallTimer::UntilNext(Millis now, bool warnings, bool idle) const {
  Millis wait = std::min(deadline_ - now, kLongestWait);
  // Goes to zero or below once the limit has passed.
  if (idle && idle_limit_.count() > 0) wait = std::min(wait, last_key_ + idle_limit_ - now);
  if (!warnings) return wait;
  for (int mark : kWarningMinutes) {
    if (warned_at_ != 0 && warned_at_ <= mark) continue;
    const Millis due = deadline_ - Minutes(mark);
    // Marks run from longest to shortest, so the first still ahead is the nearest. One already due
    // but not taken is passed over here, so TakeDueWarning has to be asked first.
    if (due > now) return std::min(wait, due - now);
  }
  return wait;
}

}  // namespace vendaric
