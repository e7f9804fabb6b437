// The scripted line, in memory: the caller's input is a script of chunks, each
// due after a delay on a ManualClock, and every write is kept. The sysop's
// `show` runs the door to one screen on it; the tests and the benchmark run
// whole calls on it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "doorkit/base/clock.h"
#include "doorkit/line/line.h"

namespace vendaric {

class ScriptedLine : public Line {
 public:
  explicit ScriptedLine(ManualClock& clock) : clock_(clock) {}

  /// Queues a chunk of input that arrives `delay` after the previous chunk was
  /// taken (or after the start). Each Read hands over at most one chunk.
  void AddInput(std::string bytes, Millis delay = Millis{0});
  /// Queues a chunk that is on the line already when the door starts: typed
  /// before the door's first screen. Only such chunks are taken by a read that
  /// does not wait (a timeout of zero); every other chunk is the caller's
  /// answer to a wait, and such a read finds nothing (not even a hang-up).
  void AddWaitingInput(std::string bytes);
  /// When the script is used up, Read throws CarrierLost instead of waiting.
  void HangUpWhenDone(bool hang_up = true) { hang_up_when_done_ = hang_up; }
  /// The caller goes at once: every later Read and WriteAll throws CarrierLost.
  void HangUpNow() { hung_up_ = true; }
  /// Once the script is used up the caller takes no more output: each later
  /// WriteAll waits out its limit or the stall limit, whichever comes first,
  /// on the manual clock, and then throws CarrierLost, as a real line does.
  void StallWhenDone(bool stall = true) { stall_when_done_ = stall; }
  /// Every later WriteAll fails as a device error (DoorFailure{57}) without sending.
  void FailWrites(bool fail = true) { fail_writes_ = fail; }

  /// Every byte written, in order.
  const std::string& Output() const { return output_; }
  /// The bytes of each WriteAll call that had bytes, one entry per call.
  const std::vector<std::string>& Writes() const { return writes_; }
  /// True when every chunk of the script has been read.
  bool InputDone() const { return script_.empty(); }

  /// Hands over the next chunk (or what fits of it) once its delay has passed,
  /// advancing the clock by the delay; with nothing due within `timeout` it
  /// advances the clock by `timeout` and returns 0, so nothing ever sleeps.
  std::size_t Read(char* buffer, std::size_t size, Millis timeout) override;
  void WriteAll(std::string_view bytes, Millis limit = kNoWriteLimit) override;
  long WriteCalls() const override { return static_cast<long>(writes_.size()); }

 private:
  struct Chunk {
    std::string bytes;
    Millis delay;
    bool waiting;  ///< on the line before the door read at all
  };

  ManualClock& clock_;
  std::deque<Chunk> script_;
  bool hang_up_when_done_ = false;
  bool hung_up_ = false;
  bool fail_writes_ = false;
  bool stall_when_done_ = false;
  std::string output_;
  std::vector<std::string> writes_;
};

}  // namespace vendaric
