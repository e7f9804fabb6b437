// An everyday order through the built binary.
#include "support/orders_runs.h"

#include <gtest/gtest.h>

#include "support/board_harness.h"
#include "support/sweep_door.h"

namespace vendaric {

// The pairs must stand in the order the door asks its questions, because OrderThroughTheDoor waits
// for each prompt in turn before it types the answer.
Answers EverydayAnswers() {
  return {{"Your full name for shipping:", "Ada Lovelace"},
          {"Daytime telephone number:", "555-0100"},
          {"Shipping address (street, city, state and ZIP):", "12 Main St"},
          {"Catalogue items and quantities you want:", "HT x1"},
          {kExampleCardPrompt, "4111111111111111"},
          {"Card expiry date:", "12/27"}};
}

// Each key goes out only after the screen it answers has been seen. A failed ASSERT returns from
// this function alone, so the calling test goes on unless it checks for a fatal failure itself.
void OrderThroughTheDoor(const TempFolder& folder, const Answers& answers, const std::vector<std::string>& options) {
  SweepDoor door(Transport::Pty, folder, options);
  BoardSession& s = door.Session();
  ASSERT_TRUE(s.ReadUntilScreen("Press any key to continue...")) << s.ScreenDump();
  s.Send(" ");
  ASSERT_TRUE(s.ReadUntilScreen("MINLEFT"));
  s.Send("1");
  ASSERT_TRUE(s.ReadUntilScreen("Do you want to continue [y/N]?"));
  s.Send("y\r");
  for (const auto& [prompt, answer] : answers) {
    ASSERT_TRUE(s.ReadUntilScreen(prompt)) << s.ScreenDump();
    s.Send(answer + "\r");
  }
  ASSERT_TRUE(s.ReadUntilScreen("Do you want to save your answers [y/N]??")) << s.ScreenDump();
  s.Send("y\r");
  ASSERT_TRUE(s.ReadUntilScreen("Thank you for your order!")) << s.ScreenDump();
  // The caller leaves only after the thank-you screen, and the door must still end with status 0.
  s.HangUp();
  EXPECT_EQ(s.WaitExit(), 0);
}

}  // namespace vendaric
