// The real kit driven through a scripted call.
#include "support/kit_session.h"

#include "doorkit/kit/ansi_door_kit.h"
#include "startup/run_door.h"

namespace vendaric {

// Plays a whole door call in memory. Keys queues the caller's input, Run drives the door to its
// end, and the marks the line left at each key then cut its output and write count into one slice
// per wait.
KitSession::KitSession(std::vector<std::string> args, bool full_repaint) {
  auto line = std::make_unique<MeteredLine>(clock);
  // The environment takes ownership below, so this plain pointer stays behind for Keys and the
  // read-backs.
  line_ = line.get();
  line_->HangUpWhenDone();
  KitEnvironment environment;
  environment.clock = &clock;
  environment.line = std::move(line);
  environment.full_repaint = full_repaint;
  kit_ = MakeAnsiDoorKit(vars, std::move(args), std::move(environment));
  door_ = std::make_unique<Door>(*kit_, vars, config, answers);
}

void KitSession::Keys(const std::vector<std::string>& keys) {
  constexpr Millis kReadingTheFirstScreen{300};
  for (const auto& key : keys) line_->AddInput(key, line_->InputDone() ? kReadingTheFirstScreen : Millis{0});
}

int KitSession::Run() { return RunDoor(*door_); }

std::string KitSession::PaintBefore(std::size_t k) const {
  const auto& marks = line_->Marks();
  const std::size_t all = line_->Output().size();
  std::size_t end = k < marks.size() ? marks[k].output_bytes : all;
  // With marks at 100 and 250 bytes and 400 sent, k = 1 gives bytes 100 to 250, k = 2 gives 250 to
  // 400, and k = 3 is empty.
  std::size_t start = k == 0 ? 0 : (k - 1 < marks.size() ? marks[k - 1].output_bytes : all);
  return line_->Output().substr(start, end - start);
}

long KitSession::WritesBefore(std::size_t k) const {
  const auto& marks = line_->Marks();
  const long all = line_->WriteCalls();
  long end = k < marks.size() ? marks[k].write_calls : all;
  long start = k == 0 ? 0 : (k - 1 < marks.size() ? marks[k - 1].write_calls : all);
  return end - start;
}

}  // namespace vendaric
