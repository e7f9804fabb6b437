// A door kit with no display of its own, for tests of the kit's parts that
// take a DoorKit for its variables, trap, activity log and local screen (the
// start, the caller's line): every operation of the running call is empty,
// and local lines are kept.
#pragma once

#include <string>
#include <vector>

#include "doorkit/kit/door_kit.h"

namespace vendaric {

class BareKit : public DoorKit {
 public:
  explicit BareKit(DoorVars& vars) : DoorKit(vars) {}

  std::vector<std::string> local_lines;
  ManualClock clock;

  void DoorStart() override {}
  FieldFile& ConfigFile() override { return file1_; }
  void CloseConfigFile() override { file1_.Close(); }
  void ClearScreen() override {}
  void ShowText() override {}
  void ShowLine() override {}
  void PrepareText() override {}
  void PressAnyKey() override {}
  void GetMenuKey() override {}
  void GetItemKey() override {}
  void ShowFile(const std::string&) override {}
  using DoorKit::InputLine;
  void InputLine(std::int16_t) override {}
  void InputKind101() override {}
  void InputKind104() override {}
  void InputKind105() override {}
  void Delay(double) override {}
  void WriteLocalLine(std::string_view line) override { local_lines.emplace_back(line); }
  Clock& Time() override { return clock; }
  int NodeNumber() const override { return 0; }

 protected:
  void FinishDoor() override {}

 private:
  FieldFile file1_;
};

/// An activity sink that keeps every event.
class KeptActivity : public ActivitySink {
 public:
  std::vector<std::string> events;
  void Record(std::string_view event) override { events.emplace_back(event); }
};

}  // namespace vendaric
