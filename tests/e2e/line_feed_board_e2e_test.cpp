// The built door behind a board that sends every LF the door writes as CR LF
// (ENiGMA's door socket, WWIV's stdio relay, telnet servers that treat a
// door's output as text): a relay between the door's socket and the caller
// rewrites the line feeds, and a whole call must look, screen for screen,
// exactly as the same call on a line that passes the bytes untouched.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/board_harness.h"
#include "support/board_relay.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

std::size_t BareLineFeeds(const std::string& bytes) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) n += bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
  return n;
}

/// The example shop with an LF-only item file whose lines are indented by
/// spaces and a tab, in place of the first modem's.
std::string ShopWithIndentedItem(const TempFolder& folder, const std::string& charset) {
  const std::string config = CopyExampleShopWithCharset(folder, charset);
  folder.Write("items/modem-2400.txt",
               "Heron 2400 External Modem\n"
               "\n"
               "    Hayes-compatible, auto-answer,\n"
               "        and a speaker you can turn off.\n"
               "\tDB-25 connector\n"
               "  \xFE Two-year warranty\n"
               "\n"
               "Catalogue no. HM-2400      Price: $89.00\n");
  return config;
}

/// One call of the door on an inherited socket (DOOR32.SYS, comm type 2, as
/// ENiGMA hands it over), with or without the relay between it and the caller.
struct Call {
  Call(const std::string& charset, bool behind_relay) {
    config = ShopWithIndentedItem(folder, charset);
    const std::string drop =
        folder.Write("DOOR32.SYS", Door32Sys("2", "5", "ENiGMA 0.5.0-beta", "Ada Lovelace", 546));
    LoopbackPair line = MakeLoopbackPair();
    DoorLaunch launch;
    launch.cwd = folder.Path();
    launch.args = {"-D", drop, config};
    launch.handed_fd = line.door.Get();
    const VtermScreen::Wire wire =
        charset == "UTF8" ? VtermScreen::Wire::Utf8 : VtermScreen::Wire::Cp437;
    session = std::make_unique<BoardSession>(launch, wire);
    line.door.Reset();  // the door holds its own copy
    if (!behind_relay) {
      session->AttachCaller(std::move(line.caller));
      return;
    }
    LoopbackPair outer = MakeLoopbackPair();
    session->AttachCaller(std::move(outer.caller));
    relay = std::make_unique<BoardRelay>(std::move(line.caller), std::move(outer.door), LineFeedsAsCrLf,
                                         nullptr);
  }

  TempFolder folder;
  std::string config;
  std::unique_ptr<BoardSession> session;
  std::unique_ptr<BoardRelay> relay;
};

struct Step {
  const char* what;
  std::string keys;   ///< sent before the screen is looked at
  std::string shows;  ///< a text on the screen the keys lead to
};

std::vector<Step> WholeCall() {
  return {
      {"opening screen", "", "Press any key to continue..."},
      {"main menu", " ", "MINLEFT"},
      {"first department", "A", "Null-Modem Cable Kit"},
      {"an item file with indented lines", "A", "Two-year warranty"},
      {"the department again", " ", "Null-Modem Cable Kit"},
      {"main menu again", "Q", "Gifts & Shirts"},
      {"second department", "B", "Lockable Disk File"},
      {"main menu from there", "Q", "Gifts & Shirts"},
      {"the order form's introduction", "1", "Do you want to continue [y/N]?"},
      {"the first question", "y\r", "Your full name for shipping:"},
      {"a short answer", "Al\r", "Daytime telephone number:"},
      {"a middling answer", "555-0100 ext 12\r", "Shipping address (street, city, state and ZIP):"},
      {"a long answer", "12 Main Street, Springfield OR 97477, second floor\r",
       "Catalogue items and quantities you want:"},
      {"another answer", "Two HeronTerm 2.1\r", "Card number (Visa, MasterCard or Discover):"},
      {"the card number", "4111 1111 1111 1111\r", "Card expiry date:"},
      {"the expiry date", "12/27\r", "Do you want to save your answers [y/N]??"},
      {"the closing file", "y\r", "Thank you for your order!"},
      {"main menu after the order", " ", "Gifts & Shirts"},
      {"the support screen", "q", "OTHR = Other BBS Type"},
  };
}

class LineFeedBoardTest : public testing::TestWithParam<const char*> {};

TEST_P(LineFeedBoardTest, EveryScreenOfAWholeCallLooksTheSame) {
  Call plain(GetParam(), false), relayed(GetParam(), true);
  BoardSession& a = *plain.session;
  BoardSession& b = *relayed.session;
  auto same = [&] { return a.Screen().Picture() == b.Screen().Picture(); };
  for (const Step& step : WholeCall()) {
    SCOPED_TRACE(step.what);
    if (!step.keys.empty()) {
      a.Send(step.keys);
      b.Send(step.keys);
    }
    ASSERT_TRUE(a.ReadUntilScreen(step.shows, milliseconds(10000))) << a.ScreenDump();
    ASSERT_TRUE(b.ReadUntilScreen(step.shows, milliseconds(10000))) << b.ScreenDump();
    // The rest of the paint may still be on its way on either line.
    const auto deadline = std::chrono::steady_clock::now() + milliseconds(10000);
    while (!same() && std::chrono::steady_clock::now() < deadline) {
      a.ReadUntil(same, milliseconds(20));
      b.ReadUntil(same, milliseconds(20));
    }
    ASSERT_EQ(b.Screen().Picture(), a.Screen().Picture())
        << "behind the relay:\n" << b.ScreenDump() << "plain line:\n" << a.ScreenDump();
  }
  // The caller behind the relay got no LF without a CR before it.
  ASSERT_NE(b.Wire().find('\n'), std::string::npos);
  EXPECT_EQ(BareLineFeeds(b.Wire()), 0u);
  a.Send(" ");
  b.Send(" ");
  EXPECT_EQ(a.WaitExit(milliseconds(10000)), 0) << a.Stderr();
  EXPECT_EQ(b.WaitExit(milliseconds(10000)), 0) << b.Stderr();
  // The end-of-call lines leave both cursors in the same place.
  a.ReadUntil([] { return false; }, milliseconds(200));
  b.ReadUntil([] { return false; }, milliseconds(200));
  EXPECT_EQ(b.Screen().Picture(), a.Screen().Picture()) << b.ScreenDump();
}

INSTANTIATE_TEST_SUITE_P(Wires, LineFeedBoardTest, testing::Values("CP437", "UTF8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace vendaric
