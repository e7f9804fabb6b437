// A whole call of the door on the real kit over the scripted line and a manual
// clock: the configuration, screens and order form as a caller meets them,
// with every byte and write call on the wire kept per wait. Used by the tests
// and by the benchmark, so it needs no test framework.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "doorkit/kit/door_kit.h"
#include "session/door.h"
#include "support/metered_line.h"

namespace vendaric {

class KitSession {
 public:
  /// `args` is the door's command line (for example {"-L", "shop/vendaric.cfg"}).
  explicit KitSession(std::vector<std::string> args, bool full_repaint = false);
  /// Queues keys; each string arrives as one chunk at its own wait, so each
  /// should be one key (or one typed line ending in CR). The first comes a
  /// caller's reading time after the first screen, when a door without a
  /// probe takes keys as the caller's again.
  void Keys(const std::vector<std::string>& keys);
  /// Runs the call until the door ends (the script running out is a hang-up).
  int Run();

  MeteredLine& Line() { return *line_; }
  /// The bytes sent while the door waited for key k (0 = before the first key);
  /// after the last key read, what was sent until the door ended.
  std::string PaintBefore(std::size_t k) const;
  /// Write calls made while the door waited for key k.
  long WritesBefore(std::size_t k) const;

  ManualClock clock;
  DoorVars vars;
  CatalogueConfig config;
  AnswerSlots answers;

 private:
  MeteredLine* line_ = nullptr;
  std::unique_ptr<DoorKit> kit_;
  std::unique_ptr<Door> door_;
};

}  // namespace vendaric
