// A door kit for tests of the screens and the order form: it records every
// call with the display settings in force, keeps a grid of what the caller
// would see, and answers key and line reads from a script. When the script
// runs out the caller has hung up.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "doorkit/kit/door_kit.h"

namespace vendaric {

struct KitCall {
  std::string op;        ///< operation name: "ShowText", "GetItemKey", "ShowFile", ...
  std::string text;      ///< DoorText at the call (ShowFile: the file name)
  std::int16_t colour = 0;
  std::int16_t row = 0;
  std::int16_t col = 0;
  std::int16_t centre = 0;
  bool prepared = false; ///< PrepareText came directly before
  double number = 0;     ///< InputLine's length, Delay's seconds
  std::string key;       ///< what a key or line read left in DoorKey
};

class FakeDoorKit : public DoorKit {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  explicit FakeDoorKit(DoorVars& vars) : DoorKit(vars) {}

  // What the test arranges.
  std::deque<std::string> keys;        ///< each entry: one key, or one typed line
  std::set<std::string> missing_files; ///< ShowFile of these fails as a missing file
  std::string config_text;             ///< file 1's contents for DoorStart
  int node = 0;                        ///< the node the call runs on

  // What the test reads back.
  std::vector<KitCall> calls;
  std::vector<std::string> local_lines;
  int clears = 0;
  ManualClock clock;

  /// Row r (1-based) of the grid as text, 80 characters.
  std::string Row(int r) const;
  /// Colour of the cell at row r, column c (1-based).
  std::int16_t ColourAt(int r, int c) const;
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  /// Calls with the given operation name, in order.
  std::vector<KitCall> CallsOf(const std::string& op) const;

  void DoorStart() override;
  FieldFile& ConfigFile() override { return file1_; }
  void CloseConfigFile() override { file1_.Close(); }
  void ClearScreen() override;
  void ShowText() override;
  void ShowLine() override;
  void PrepareText() override { prepared_ = true; }
  void PressAnyKey() override;
  void GetMenuKey() override;
  void GetItemKey() override;
  void ShowFile(const std::string& name) override;
  using DoorKit::InputLine;
  void InputLine(std::int16_t max_length) override;
  void InputKind101() override;
  void InputKind104() override;
  void InputKind105() override;
  void Delay(double seconds) override;
  void WriteLocalLine(std::string_view line) override { local_lines.emplace_back(line); }
  Clock& Time() override { return clock; }
  int NodeNumber() const override { return node; }

 protected:
  void FinishDoor() override { Record("DoorExit"); }

 private:
  KitCall Record(const std::string& op, double number = 0);
  void Put(const std::string& text);
  void ReadKey(const std::string& op);

  std::array<std::string, kRows> grid_{};
  std::array<std::array<std::int16_t, kCols>, kRows> colours_{};
  int row_ = 1, col_ = 1;
  bool prepared_ = false;
  FieldFile file1_;
};

}  // namespace vendaric
