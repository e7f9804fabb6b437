// A failure on a screen is reported with that screen's location number: the
// frame's own, the main menu's, each department's and the support screen's.
#include <gtest/gtest.h>

#include "startup/run_door.h"

#include <string>
#include <utility>

#include "support/screens_fixture.h"

namespace vendaric {
namespace {

// A fake kit whose n-th call of one operation fails with an unannounced port
// error, which the trap does not pass over.
class FailingKit : public FakeDoorKit {
 public:
  FailingKit(DoorVars& vars, std::string op, int nth) : FakeDoorKit(vars), op_(std::move(op)), nth_(nth) {}
  void ClearScreen() override {
    Fail("ClearScreen");
    FakeDoorKit::ClearScreen();
  }
  void ShowText() override {
    Fail("ShowText");
    FakeDoorKit::ShowText();
  }
  void ShowLine() override {
    Fail("ShowLine");
    FakeDoorKit::ShowLine();
  }
  void GetMenuKey() override {
    Fail("GetMenuKey");
    FakeDoorKit::GetMenuKey();
  }
  void GetItemKey() override {
    Fail("GetItemKey");
    FakeDoorKit::GetItemKey();
  }
  void PressAnyKey() override {
    Fail("PressAnyKey");
    FakeDoorKit::PressAnyKey();
  }
  void Delay(double seconds) override {
    Fail("Delay");
    FakeDoorKit::Delay(seconds);
  }

 private:
  void Fail(const std::string& op) {
    if (op != op_ || ++seen_ != nth_) return;
    Step([] { throw DoorFailure{57}; });
  }
  std::string op_;
  int nth_;
  int seen_ = 0;
};

TEST(ScreenLocationsTest, FailureReportNamesTheLocationOfTheFailingStep) {
  struct Case {
    Screen screen;
    int department;
    const char* op;
    int nth;
    const char* report;
  };
  const Case cases[] = {
      {Screen::MainMenu, 0, "ClearScreen", 1, "Error # 57 in line 10."},
      {Screen::MainMenu, 0, "ClearScreen", 2, "Error # 57 in line 10025."},   // the frame's clear
      {Screen::MainMenu, 0, "ShowText", 25, "Error # 57 in line 10025."},     // a frame piece
      {Screen::MainMenu, 0, "ShowText", 33, "Error # 57 in line 10."},        // the title
      {Screen::MainMenu, 0, "GetMenuKey", 1, "Error # 57 in line 10."},
      {Screen::Department, 1, "GetItemKey", 1, "Error # 57 in line 201."},
      {Screen::Department, 1, "ShowLine", 5, "Error # 57 in line 10025."},
      {Screen::Department, 6, "ClearScreen", 3, "Error # 57 in line 206."},  // the item's screen
      {Screen::Department, 10, "PressAnyKey", 1, "Error # 57 in line 210."},
      {Screen::Support, 0, "Delay", 1, "Error # 57 in line 101."},
      {Screen::Support, 0, "PressAnyKey", 1, "Error # 57 in line 101."},
  };
  for (const Case& c : cases) {
    DoorVars vars;
    FailingKit kit(vars, c.op, c.nth);
    CatalogueConfig config;
    AnswerSlots answers;
    Door door{kit, vars, config, answers};
    door.TitleSeparator = "-";
    door.location = 1;
    vars.DoorTitle = "Vendaric";
    vars.RemoteActive = 0;  // the report goes to the local screen
    ErrorTrap trap(door);
    kit.SetFailureHandler(&trap);
    kit.keys = {"A", "any", "any"};
    door.next = c.screen;
    door.next_department = c.department;
    try {
      RunScreen(door);
      ADD_FAILURE() << c.report << ": the failure did not end the door";
    } catch (const DoorExited& exited) {
      EXPECT_EQ(exited.reason, ExitReason::FailureReport) << c.report;
      EXPECT_EQ(exited.exit_code, 57) << c.report;
    }
    ASSERT_EQ(kit.local_lines.size(), 3u) << c.report;
    EXPECT_EQ(kit.local_lines[2], c.report) << c.op << " #" << c.nth;
    EXPECT_EQ(door.location, 1) << "the screen's location is undone on the way out";
  }
}

}  // namespace
}  // namespace vendaric
