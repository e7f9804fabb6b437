// Whole calls of the built door on a pty with SEAL= in the configuration's
// head: after a normal save, a save that went to the node's side file, and a
// hang-up in the form, no file of the shop's folder (the log's, with its side
// files and the activity log) holds a run of twelve digits or more, the
// notification program that asked for whole cards gets the sealed text, and
// `vendaric orders --full --key` gives every card back. A SEAL= key that
// cannot be used stops the order before its first question.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "ordering/order_form.h"
#include "support/notify_programs.h"
#include "support/sweep_door.h"
#include "support/temp_folder.h"
#include "support/board_harness.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

const char* const kAnswers[] = {"Ada Lovelace", "555-0100", "12 Main Street", "HT x1", "5555 5555 5555 4444",
                                "12/27"};


// Twelve digits or more in a run, or in groups split by single blanks or
// dashes as a caller types a card.
std::vector<std::string> FilesWithCardRuns(const std::string& folder) {
  static const std::regex card("([0-9][ -]?){11}[0-9]");
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = ReadFileBytes(entry.path().string());
    std::smatch m;
    if (std::regex_search(bytes, m, card)) found.push_back(entry.path().string() + ": " + m.str());
  }
  return found;
}

// The shop of the sweeps with SEAL= after the connection word; the secret key
// stays in a folder of its own, as it stays off the board machine.
// The notification program hears of every record with whole cards asked
// for, and keeps what it got in a folder of its own.
struct SealedShop {
  TempFolder shop, keys, scratch, heard;
  std::string secret = keys.File("shop.key");

  SealedShop() {
    SweepShop(shop);
    EXPECT_EQ(RunTool(scratch.Path(), {"keygen", secret}).status, 0);
    shop.Write("seal.pub", ReadFileBytes(secret + ".pub"));
    WriteRecorder(shop, "notify.sh", heard.Path());
    std::string config = shop.Read("vendaric.cfg");
    const std::size_t second = config.find("\r\n") + 2;
    const std::size_t end = config.find("\r\n", second);
    config.replace(second, end - second, "AUTO SEAL=seal.pub NOTIFY ALL FULL=notify.sh");
    shop.Write("vendaric.cfg", config);
  }
};

testing::AssertionResult Reach(BoardSession& s, const std::string& text) {
  if (s.ReadUntilScreen(text, milliseconds(15000))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "never showed " << text << "\n" << s.ScreenDump();
}


enum class Ending { Saved, SavedAside, HungUp };

struct CallCase {
  const char* what;
  Ending ending;
};

class SealedCall : public ::testing::TestWithParam<CallCase> {};

TEST_P(SealedCall, LeavesNoCardInTheClearAndTheKeyGivesItBack) {
  const CallCase& c = GetParam();
  SealedShop t;
  const std::string log = t.shop.File("orders.log");
  int held = -1;
  if (c.ending == Ending::SavedAside) {
    held = HoldFileLock(log);
    ASSERT_GE(held, 0);
  }
  SweepDoor door(Transport::Pty, t.shop, {"-N", "3", "--log", t.shop.File("activity.log")});
  BoardSession& s = door.Session();
  ASSERT_TRUE(OpenExampleOrderForm(s));
  for (int q = 0; q < 6; ++q) {
    ASSERT_TRUE(Reach(s, kExampleShopPrompts[q]));
    if (c.ending == Ending::HungUp && q == 5) break;
    s.Send(std::string(kAnswers[q]) + "\r");
  }
  if (c.ending == Ending::HungUp) {
    s.HangUp();
  } else {
    ASSERT_TRUE(Reach(s, "Do you want to save your answers [y/N]??"));
    s.Send("y\r");
  }
  if (c.ending == Ending::Saved) {
    ASSERT_TRUE(Reach(s, "Press any key"));
    s.Send(" ");
    ASSERT_TRUE(Reach(s, "MINLEFT"));
    s.Send("Q");
    ASSERT_TRUE(Reach(s, "Press any key"));
    s.Send(" ");
  }
  if (c.ending == Ending::SavedAside) {
    ASSERT_TRUE(Reach(s, "Error # 70 in line 9795."));
  }
  s.WaitExit(milliseconds(20000));
  if (held >= 0) close(held);

  EXPECT_EQ(FilesWithCardRuns(t.shop.Path()), std::vector<std::string>{});
  // The notification program, whole cards asked for, gets the sealed text.
  ASSERT_TRUE(WaitFor([&] { return !FilesEndingIn(t.heard.Path(), ".json").empty(); }, milliseconds(15000)));
  const std::string heard = FilesEndingIn(t.heard.Path(), ".json")[0];
  if (c.ending != Ending::HungUp) {
    EXPECT_NE(heard.find("\"answer\": \"SEALED "), std::string::npos) << heard;
    EXPECT_NE(heard.find(" ending 4444\", \"card_check\": \"passed\""), std::string::npos) << heard;
  }
  EXPECT_EQ(heard.find("5555 5555 5555"), std::string::npos) << heard;
  EXPECT_EQ(s.Stderr().find("5555 5555 5555 4444"), std::string::npos) << s.Stderr();

  const ToolRun masked = RunTool(t.scratch.Path(), {"orders", log});
  const ToolRun full = RunTool(t.scratch.Path(), {"orders", "--json", "--full", "--key", t.secret, log});
  EXPECT_EQ(full.err, "");
  if (c.ending == Ending::HungUp) {
    EXPECT_NE(masked.out.find(": call ended"), std::string::npos) << masked.out;
    return;
  }
  EXPECT_EQ(masked.status, 0) << masked.err;
  EXPECT_NE(masked.out.find("sealed, ending 4444  (card check passed)"), std::string::npos) << masked.out;
  EXPECT_NE(full.out.find("\"answer\": \"5555 5555 5555 4444\", \"card_check\": \"passed\""), std::string::npos)
      << full.out;
  if (c.ending == Ending::SavedAside) {
    EXPECT_NE(full.out.find("\"file\": \"orders.log.node3\""), std::string::npos) << full.out;
  }
  // Without the key --full shows what it can and says why.
  const ToolRun keyless = RunTool(t.scratch.Path(), {"orders", "--full", log});
  EXPECT_NE(keyless.out.find(" ending 4444"), std::string::npos) << keyless.out;
  EXPECT_NE(keyless.err.find("sealed card numbers show only their last four digits"), std::string::npos)
      << keyless.err;
}

const CallCase kCalls[] = {
    {"a normal save", Ending::Saved},
    {"a save that went to the side file", Ending::SavedAside},
    {"a hang-up in the form", Ending::HungUp},
};

INSTANTIATE_TEST_SUITE_P(Calls, SealedCall, ::testing::ValuesIn(kCalls),
                         [](const auto& info) { return CaseName(info.index, info.param.what); });

TEST(SealedCallKey, AMissingKeyStopsTheOrderBeforeItsFirstQuestion) {
  SealedShop t;
  ASSERT_EQ(unlink(t.shop.File("seal.pub").c_str()), 0);
  SweepDoor door(Transport::Pty, t.shop);
  BoardSession& s = door.Session();
  ASSERT_TRUE(Reach(s, "Press any key to continue..."));
  s.Send(" ");
  ASSERT_TRUE(Reach(s, "MINLEFT"));
  s.Send("1");
  ASSERT_TRUE(Reach(s, "Error # 53 in line 210."));
  EXPECT_EQ(s.WaitExit(milliseconds(10000)), 53);
  const std::string err = s.Stderr();
  EXPECT_NE(err.find("vendaric: the key to seal card numbers to, " + t.shop.File("seal.pub") + ": "), std::string::npos)
      << err;
  EXPECT_EQ(access(t.shop.File("orders.log").c_str(), F_OK), -1) << "the log was created";
  // check names the key and why.
  const ToolRun check = RunTool(t.scratch.Path(), {"check", t.shop.File("vendaric.cfg")});
  EXPECT_NE(check.out.find("the key to seal card numbers to \"" + t.shop.File("seal.pub") + "\" cannot be used (No such file"), std::string::npos)
      << check.out;
}

}  // namespace
}  // namespace vendaric
