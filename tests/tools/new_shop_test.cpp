// `vendaric new`: the shop it writes is clean for `vendaric check`, the built
// door runs it from the opening screen to a saved order, and a folder that is
// not empty is refused untouched.
#include "tools/new_shop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/pty_session.h"
#include "support/temp_folder.h"
#include "support/vterm_screen.h"
#include "tools/check_config.h"

namespace vendaric {
namespace {

// Tries a newly made shop in three ways: the configuration check must find nothing wrong with it,
// a folder or file in the way must be left as it was, and the built door must sell from it. New()
// calls RunNew() in the test's own process and joins both output streams, so a test can look for
// words without caring which stream had them. The last test sends keys through a PtySession, feeds
// what comes back to a VtermScreen, and waits for words on that screen before it sends the next
// key.
int New(const std::string& dir, std::string* said = nullptr) {
  std::ostringstream out, err;
  const int status = RunNew({dir}, out, err);
  if (said != nullptr) *said = out.str() + err.str();
  return status;
}

TEST(NewShop, CheckFindsNothingToWarnOf) {
  TempFolder folder;
  const std::string dir = folder.File("shop");
  std::string said;
  ASSERT_EQ(New(dir, &said), 0) << said;
  EXPECT_NE(said.find("vendaric check " + dir + "/vendaric.cfg"), std::string::npos) << said;
  const CheckReport report = CheckConfiguration(dir + "/vendaric.cfg");
  std::ostringstream listing;
  PrintCheckReport(report, listing);
  EXPECT_EQ(report.Status(), 0) << listing.str();
  // Two departments, a few items, one of them ANSI, and questions of the common kinds.
  const CatalogueConfig& c = report.config;
  EXPECT_EQ(c.Departments[1].Disabled, 0);
  EXPECT_EQ(c.Departments[2].Disabled, 0);
  // Departments count from 1. The eight that are not used must be switched off, not just left
  // empty.
  for (int d = 3; d <= 10; ++d) EXPECT_EQ(c.Departments[d].Disabled, 1) << d;
  EXPECT_EQ(c.Departments[2].Items[1].File, "items/t-shirt.ans");
  EXPECT_NE(ReadFileBytes(dir + "/items/t-shirt.ans").find("\x1B["), std::string::npos);
  std::string types;
  // The answer types joined in order, so one comparison checks their number, values and sequence.
  // The fifth, 107, is the Luhn-checked card number that the order below fills in.
  for (int q = 1; q <= c.QuestionCount; ++q) types += c.Questions[q].AnswerType + " ";
  EXPECT_EQ(types, "101 104 70 101 107 105 ");
}

// Something that stands in the way of a new shop.
struct Refusal {
  std::string what;
  bool make_file_inside;  ///< else the path itself is a file
};

class NewShopRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(NewShopRefuses, AndTouchesNothing) {
  TempFolder folder;
  const std::string dir = folder.File("shop");
  std::string kept_path;
  if (GetParam().make_file_inside) {
    std::filesystem::create_directory(dir);
    kept_path = dir + "/vendaric.cfg";
  } else {
    // Here the path meant for the shop is itself the file to be kept.
    kept_path = dir;
  }
  WriteFileBytes(kept_path, "the sysop's own file\r\n");
  std::string said;
  EXPECT_EQ(New(dir, &said), 1);
  EXPECT_NE(said.find(GetParam().make_file_inside ? "is not empty" : "is not a folder"), std::string::npos) << said;
  EXPECT_EQ(ReadFileBytes(kept_path), "the sysop's own file\r\n");
  if (GetParam().make_file_inside) {
    // With no items folder there, the refusal came before anything was written, not halfway
    // through.
    EXPECT_FALSE(std::filesystem::exists(dir + "/items"));
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, NewShopRefuses,
                         testing::Values(Refusal{"a folder with a file in it", true},
                                         Refusal{"a file where the folder belongs", false}),
                         [](const testing::TestParamInfo<Refusal>& info) {
                           return CaseName(info.index, info.param.what);
                         });

// What a shell command writes on standard output.
std::string Output(const std::string& command) {
  std::string out;
  // If the shell cannot be started the result is empty, and a caller that looks for text in it
  // fails.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

// The text must stand within one row; words that wrap onto the next are not found.
bool Shows(const VtermScreen& term, const std::string& text) {
  for (int r = 1; r <= term.Rows(); ++r) {
    if (term.Row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

// The built door on the new shop: its menus, the ANSI item, and an order
// saved to the log the configuration names.
TEST(NewShop, TheDoorRunsIt) {
  TempFolder folder;
  const std::string dir = folder.File("shop");
  ASSERT_EQ(New(dir), 0);
  PtySession pty({"-L", dir + "/vendaric.cfg"}, folder.Path());
  VtermScreen term(24, 80, VtermScreen::Wire::Cp437);
  std::size_t fed = 0;
  auto wait_for = [&](const std::string& text) {
    const bool seen = pty.ReadUntil([&](const std::string& out) {
      // `out` is all the output so far, so only the part after `fed` is new. Feeding the whole
      // again would play old output over the screen a second time.
      term.Feed(std::string_view(out).substr(fed));
      fed = out.size();
      // Looks at the screen, not the stream: words cut up by cursor moves or colour changes are
      // still found, and words already wiped are not.
      return Shows(term, text);
    });
    return seen ? testing::AssertionSuccess() : testing::AssertionFailure() << "never showed " << text;
  };
  ASSERT_TRUE(wait_for("Press any key to continue..."));
  pty.Send(" ");
  ASSERT_TRUE(wait_for("Gifts & Shirts"));
  EXPECT_TRUE(Shows(term, "My First Shop"));
  pty.Send("B");
  ASSERT_TRUE(wait_for("Shop T-Shirt"));
  pty.Send("A");
  ASSERT_TRUE(wait_for("100% cotton, sizes S to XXL"));
  pty.Send(" ");
  ASSERT_TRUE(wait_for("Coffee Mug"));
  pty.Send("Q");
  ASSERT_TRUE(wait_for("Books & Manuals"));
  pty.Send("1");
  ASSERT_TRUE(wait_for("Do you want to continue [y/N]? "));
  pty.Send("y\r");
  const char* answers[][2] = {{"Your full name:", "Ada Lovelace"},
                              {"Daytime telephone number:", "5550100"},
                              {"Shipping address", "12 Main Street, Springfield"},
                              {"What would you like to order?", "One T-shirt, size L"},
                              {"Card number:", "4111 1111 1111 1111"},
                              {"Card expiry date:", "12/28"}};
  // The answers must be in the order of the shop's questions, since each one waits for its own
  // prompt before it is typed.
  for (const auto& [prompt, answer] : answers) {
    ASSERT_TRUE(wait_for(prompt));
    pty.Send(std::string(answer) + "\r");
  }
  ASSERT_TRUE(wait_for("Do you want to save your answers [y/N]??"));
  pty.Send("y\r");
  ASSERT_TRUE(wait_for("Thank you for your order!"));
  const std::string log = ReadFileBytes(dir + "/orders.log");
  // The number passes the Luhn check: every second digit from the right is doubled, giving 14 for
  // seven ones and 8 for the 4, and the other eight ones make 30, a multiple of ten. The log keeps
  // it whole, with the result after it.
  EXPECT_NE(log.find("Card number:\r\n4111 1111 1111 1111!!! - OK\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("One T-shirt, size L\r\n"), std::string::npos) << log;
  pty.HangUp();
  // The door has ended before another process reads the shop's log.
  pty.WaitExit();
  // The sysop reads the order back with the binary's own tool, from the shop's folder.
  const std::string listed = Output("cd " + dir + " && " VENDARIC_BINARY " orders");
  EXPECT_NE(listed.find(", Sysop, no phone: saved, card check passed"), std::string::npos) << listed;
  EXPECT_NE(listed.find("**** **** **** 1111"), std::string::npos) << listed;
  // The log holds the whole number, but the listing must show its last four digits alone. No other
  // answer contains 4111, so finding it would mean the card number.
  EXPECT_EQ(listed.find("4111"), std::string::npos) << listed;
}

}  // namespace
}  // namespace vendaric
