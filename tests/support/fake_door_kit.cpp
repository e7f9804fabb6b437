// The tests' door kit: a call log, a screen grid and a scripted caller.
#include "support/fake_door_kit.h"

#include "doorkit/base/dos_errors.h"

namespace vendaric {

// Stands in for the real kit by logging calls, drawing text into a grid of characters and colours,
// and taking keys from a script. Display and key operations first Record the settings in force,
// then draw through Put, then forget the piece settings. The read-backs take 1-based rows and
// columns.
std::string FakeDoorKit::Row(int r) const {
  std::string row = grid_.at(r - 1);
  row.resize(kCols, ' ');
  return row;
}

std::int16_t FakeDoorKit::ColourAt(int r, int c) const { return colours_.at(r - 1).at(c - 1); }

std::vector<KitCall> FakeDoorKit::CallsOf(const std::string& op) const {
  std::vector<KitCall> out;
  for (const auto& call : calls) {
    if (call.op == op) out.push_back(call);
  }
  return out;
}

KitCall FakeDoorKit::Record(const std::string& op, double number) {
  const DoorVars& v = Vars();
  KitCall call{op, v.DoorText, v.DoorColour, v.DoorRow, v.DoorCol, v.DoorCentre, prepared_, number, {}};
  // Cleared by whichever call is recorded next, so only that one counts as prepared.
  prepared_ = false;
  calls.push_back(call);
  return call;
}

void FakeDoorKit::Put(const std::string& text) {
  for (char c : text) {
    // Scrolling waits for a character to be written: a ShowLine on row 25 leaves the cursor on row
    // 26 with the grid unmoved, and the next text shifts it up.
    if (row_ > kRows) {
      // Scroll up one row, as a terminal does below its last line.
      for (int r = 0; r + 1 < kRows; ++r) {
        grid_[r] = grid_[r + 1];
        colours_[r] = colours_[r + 1];
      }
      grid_[kRows - 1].clear();
      colours_[kRows - 1] = {};
      row_ = kRows;
    }
    // Text past column 80 is not stored and does not wrap, though the column goes on counting.
    if (col_ <= kCols) {
      std::string& line = grid_[row_ - 1];
      if (static_cast<int>(line.size()) < col_) line.resize(col_, ' ');
      line[col_ - 1] = c;
      colours_[row_ - 1][col_ - 1] = Vars().DoorColour;
    }
    ++col_;
  }
}

void FakeDoorKit::DoorStart() {
  Record("DoorStart");
  Vars().RemoteActive = 1;
  file1_.OpenText(config_text);
}

void FakeDoorKit::ClearScreen() {
  Record("ClearScreen");
  ++clears;
  grid_ = {};
  colours_ = {};
  row_ = col_ = 1;
  ForgetPieceSettings();
}

void FakeDoorKit::ShowText() {
  KitCall call = Record("ShowText");
  // A row or column of 0 leaves the cursor where the last output put it.
  if (call.row > 0) row_ = call.row;
  if (call.col > 0) col_ = call.col;
  Put(call.text);
  ForgetPieceSettings();
}

void FakeDoorKit::ShowLine() {
  KitCall call = Record("ShowLine");
  if (call.row > 0) row_ = call.row;
  if (call.col > 0) col_ = call.col;
  // Centring comes after the column setting and so overrides it.
  if (call.centre == 1) col_ = CentredColumn(call.text.size());
  Put(call.text);
  ++row_;
  col_ = 1;
  ForgetPieceSettings();
}

void FakeDoorKit::ReadKey(const std::string& op) {
  KitCall call = Record(op);
  if (!call.text.empty()) Put(call.text);
  ForgetPieceSettings();
  // The read is already logged and its prompt drawn when the script runs out, so a test can see
  // where the call ended.
  if (keys.empty()) throw DoorExited{0, ExitReason::CallEnded};
  Vars().DoorKey = keys.front();
  keys.pop_front();
  // Written to the log entry itself, since `call` is only a copy.
  calls.back().key = Vars().DoorKey;
}

void FakeDoorKit::PressAnyKey() { ReadKey("PressAnyKey"); }
void FakeDoorKit::GetMenuKey() { ReadKey("GetMenuKey"); }
void FakeDoorKit::GetItemKey() { ReadKey("GetItemKey"); }
void FakeDoorKit::InputKind101() { ReadKey("InputKind101"); }
void FakeDoorKit::InputKind104() { ReadKey("InputKind104"); }
void FakeDoorKit::InputKind105() { ReadKey("InputKind105"); }

void FakeDoorKit::InputLine(std::int16_t max_length) {
  ReadKey("InputLine");
  calls.back().number = max_length;
  // A scripted line longer than the limit is cut: "ABCDE" with a limit of 3 leaves "ABC", and the
  // log entry is then set to the cut text.
  if (static_cast<int>(Vars().DoorKey.size()) > max_length) Vars().DoorKey.resize(max_length);
  calls.back().key = Vars().DoorKey;
}

void FakeDoorKit::ShowFile(const std::string& name) {
  Record("ShowFile");
  calls.back().text = name;
  ForgetPieceSettings();
  Step([&] {
    // The expected error and the message are set before the throw, so they are in place when the
    // failure is handled; the message is cleared only if the file is not listed as missing.
    Vars().ExpectedError = kErrFileNotFound;
    Vars().DoorText = "File not found: " + name;
    if (missing_files.count(name) != 0) throw DoorFailure{kErrFileNotFound};
    Vars().DoorText.clear();
  });
}

void FakeDoorKit::Delay(double seconds) {
  Record("Delay", seconds);
  // Moves the manual clock without waiting, in whole milliseconds: 1.5 seconds advances it by
  // 1500.
  clock.Advance(Millis(static_cast<long>(seconds * 1000)));
}

}  // namespace vendaric
