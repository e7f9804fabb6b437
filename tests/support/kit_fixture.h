// The real kit over a tiny configuration of its own head, an in-memory line and
// a manual clock, for tests that call the kit's operations one by one and read
// what the caller sees back through an independent terminal.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doorkit/kit/door_kit.h"
#include "errors/error_trap.h"
#include "session/door.h"
#include "support/door_end.h"
#include "support/metered_line.h"
#include "support/temp_folder.h"
#include "support/vterm_screen.h"

namespace vendaric {

/// How the kit is set up: its command line (the configuration file's path is
/// added at the end) and the head of its configuration file.
struct KitSetup {
  std::vector<std::string> args = {"-L"};
  std::string connection = "LOCAL";
  int idle_minutes = 0;
  std::string charset = "CP437";
  /// Install the error trap before DoorStart, as the door does.
  bool trap = true;
  /// When set, written next to the configuration under drop_file_name and
  /// named with -D ahead of the other options.
  std::string drop_file;
  std::string drop_file_name = "DOOR.SYS";
};

class KitFixture {
 public:
  explicit KitFixture(KitSetup setup = {});
  ~KitFixture();
  KitFixture(const KitFixture&) = delete;
  KitFixture& operator=(const KitFixture&) = delete;

  /// Sets the door's own kit settings (0, 0, 1, 0, 0) and calls DoorStart.
  void Start();

  DoorKit& Kit() { return *kit_; }
  MeteredLine& Line() { return *line_; }
  /// Queues input that arrives `delay` after the previous chunk was taken.
  void Type(std::string bytes, Millis delay = Millis{0}) {
    line_->AddInput(std::move(bytes), delay);
  }
  /// The terminal fed with everything sent so far.
  const VtermScreen& Screen();
  /// A terminal fed with what had been sent when chunk k of the input was
  /// taken: the caller's screen while the kit waited for it.
  std::unique_ptr<VtermScreen> ScreenBefore(std::size_t k) const;
  /// The bytes sent while the kit waited for chunk k (0 = the first).
  std::string SentBefore(std::size_t k) const;
  /// What the kit wrote on the sysop's local screen.
  std::string LocalOutput() const;
  /// Writes a file next to the configuration and returns its name there.
  std::string WriteFile(const std::string& name, const std::string& contents) const;

  /// Runs the kit's step; returns how the door ended, or nothing when it went on.
  template <typename Action>
  std::optional<DoorExited> EndOf(Action&& action) {
    return vendaric::EndOf(std::forward<Action>(action));
  }

  ManualClock clock;
  DoorVars vars;
  CatalogueConfig config;
  AnswerSlots answers;

 private:
  TempFolder folder_;
  KitSetup setup_;
  int local_fd_ = -1;
  MeteredLine* line_ = nullptr;
  std::unique_ptr<DoorKit> kit_;
  std::unique_ptr<Door> door_;
  std::unique_ptr<ErrorTrap> trap_;
  VtermScreen screen_;
  std::size_t fed_ = 0;
};

}  // namespace vendaric
