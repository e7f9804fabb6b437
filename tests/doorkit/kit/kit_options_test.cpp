// The kit's command line, the words of its head, and the sysop's colour codes.
#include "doorkit/kit/kit_options.h"

#include <gtest/gtest.h>

#include "doorkit/kit/colour_codes.h"

namespace vendaric {
namespace {

// The arguments come without the program name. A bare word is the configuration file wherever it
// stands among the options, and the default name is used when there is none.
TEST(CommandLine, OptionsAndTheConfigurationFile) {
  auto cl = ParseCommandLine({"-D", "/bbs/node3", "-N", "3", "-S", "7", "-T", "-M", "45", "shop.cfg"});
  EXPECT_EQ(cl.error, "");
  EXPECT_EQ(cl.drop_file, "/bbs/node3");
  EXPECT_EQ(cl.node, 3);
  EXPECT_EQ(cl.socket, 7);
  EXPECT_TRUE(cl.telnet);
  EXPECT_EQ(cl.max_minutes, 45);
  EXPECT_EQ(cl.config_path, "shop.cfg");
  EXPECT_FALSE(cl.local);

  auto bare = ParseCommandLine({});
  EXPECT_EQ(bare.config_path, "vendaric.cfg");
  // Left unset, so a missing -S can be told from a socket number.
  EXPECT_FALSE(bare.socket.has_value());

  auto last_wins = ParseCommandLine({"a.cfg", "-L", "b.cfg"});
  EXPECT_EQ(last_wins.config_path, "b.cfg");
  EXPECT_TRUE(last_wins.local);
  EXPECT_EQ(ParseCommandLine({"-C", "4000"}).connect, "4000");
}

TEST(CommandLine, Mistakes) {
  // These cover a value that is missing, not a number, negative for a socket or too large for a
  // 32-bit int, and an option that is not known. A mistake is reported as text in the result, not
  // thrown.
  const std::vector<std::vector<std::string>> bad = {
      {"-S"}, {"-S", "abc"}, {"-S", "-1"}, {"-N", "x"}, {"-Q"}, {"-D"}, {"-M", "9999999999"}};
  for (const auto& args : bad) {
    EXPECT_NE(ParseCommandLine(args).error, "") << args[0] << (args.size() > 1 ? " " + args[1] : "");
  }
}

// Letter case does not matter. An empty field takes a default that differs by field: Auto for the
// connection, Cp437 for the charset.
TEST(KitHead, Words) {
  EXPECT_EQ(ConnectionFromText("stdio"), Connection::Stdio);
  EXPECT_EQ(ConnectionFromText("SOCKET"), Connection::Socket);
  EXPECT_EQ(ConnectionFromText("Local"), Connection::Local);
  EXPECT_EQ(ConnectionFromText("AUTO"), Connection::Auto);
  EXPECT_EQ(ConnectionFromText(""), Connection::Auto);
  EXPECT_EQ(CharsetFromText("utf8"), CharsetChoice::Utf8);
  EXPECT_EQ(CharsetFromText("UTF-8"), CharsetChoice::Utf8);
  EXPECT_EQ(CharsetFromText("auto"), CharsetChoice::Auto);
  EXPECT_EQ(CharsetFromText("CP437"), CharsetChoice::Cp437);
  EXPECT_EQ(CharsetFromText(""), CharsetChoice::Cp437);
}

// A misspelt word is no reading at all, never a guess at the default.
TEST(KitHead, WordsThatAreNoneOfTheKnownOnes) {
  // The whole word must match: STDIO2 begins with a known word and is still refused.
  for (const char* word : {"SOCKT", "modem", "STDIO2"}) {
    EXPECT_FALSE(ConnectionFromText(word).has_value()) << word;
  }
  for (const char* word : {"UFT8", "UTF", "cp850", "ASCII"}) {
    EXPECT_FALSE(CharsetFromText(word).has_value()) << word;
  }
}

TEST(CommandLine, TheActivityLogByEitherNameAndEmptyForNone) {
  EXPECT_EQ(ParseCommandLine({"-A", "logs/door.log", "shop.cfg"}).activity_log, "logs/door.log");
  EXPECT_EQ(ParseCommandLine({"--log", "door.log"}).activity_log, "door.log");
  // An empty name is a setting of its own, set but empty, while a missing option leaves nothing
  // set. The empty argument is still used up as the value, so shop.cfg is read as the
  // configuration file.
  const auto none = ParseCommandLine({"--log", "", "shop.cfg"});
  ASSERT_TRUE(none.activity_log.has_value());
  EXPECT_EQ(*none.activity_log, "");
  EXPECT_EQ(none.config_path, "shop.cfg");
  EXPECT_FALSE(ParseCommandLine({"shop.cfg"}).activity_log.has_value());
  EXPECT_NE(ParseCommandLine({"-A"}).error, "");
}

TEST(KitHead, TheConnectionFieldMayNameTheActivityLog) {
  struct Case {
    std::string field, word, log;
  };
  // The log's name is split off only when LOG=, in capitals or small letters, follows the word
  // after spaces or a tab. The name then runs to the end of the field, so the space in "vendaric
  // activity.log" stays in it.
  const Case cases[] = {
      {"AUTO", "AUTO", ""},
      {"", "", ""},
      {"STDIO LOG=door.log", "STDIO", "door.log"},
      {"local  log=/var/log/bbs/vendaric activity.log", "local", "/var/log/bbs/vendaric activity.log"},
      {"AUTO\tLOG=a.log", "AUTO", "a.log"},
      {"AUTO ", "AUTO", ""},
      // Anything else after the word keeps the field one unknown word, reported as such.
      {"AUTO LOGFILE=a.log", "AUTO LOGFILE=a.log", ""},
      {"AUTO extra", "AUTO extra", ""},
  };
  for (const auto& c : cases) {
    const ConnectionField field = SplitConnectionField(c.field);
    EXPECT_EQ(field.word, c.word) << c.field;
    EXPECT_EQ(field.activity_log, c.log) << c.field;
  }
  EXPECT_FALSE(ConnectionFromText(SplitConnectionField("AUTO extra").word).has_value());
}

TEST(ColourCodes, TextWithoutCodesStandsAsItIs) {
  // None of these holds a complete code: ZZ is not hexadecimal, |2 lacks its second digit and 99
  // is no colour. The text must stay in one unchanged run, and even empty text gives one.
  for (const char* text : {"Ordering Section          ", "Quit     ", "50% off | today", "me@example",
                           "@X", "@XZZ sale", "|99 bottles", "|2", ""}) {
    auto runs = SplitColourCodes(text);
    ASSERT_EQ(runs.size(), 1u) << text;
    EXPECT_EQ(runs[0].change, ColouredRun::Change::None);
    EXPECT_EQ(runs[0].text, text);
  }
}

TEST(ColourCodes, CodesBecomeColourChanges) {
  auto runs = SplitColourCodes("Big @X1ESALE@X07 now |12red|17|15!");
  // Each code opens a run that carries the text up to the next code. @X1E gives attribute 0x1E
  // with "SALE", and |12 gives foreground 12 with "red". |17 is a background, 17 - 16 = 1, and its
  // text is empty because |15 follows at once; the change must still be kept.
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs[0].text, "Big ");
  EXPECT_EQ(runs[1].change, ColouredRun::Change::Attribute);
  EXPECT_EQ(runs[1].value, 0x1E);
  EXPECT_EQ(runs[1].text, "SALE");
  EXPECT_EQ(runs[2].value, 0x07);
  EXPECT_EQ(runs[2].text, " now ");
  EXPECT_EQ(runs[3].change, ColouredRun::Change::Foreground);
  EXPECT_EQ(runs[3].value, 12);
  EXPECT_EQ(runs[4].change, ColouredRun::Change::Background);
  EXPECT_EQ(runs[4].value, 1);
  EXPECT_EQ(runs[4].text, "");
  EXPECT_EQ(runs[5].value, 15);
  EXPECT_EQ(runs[5].text, "!");
  EXPECT_EQ(WithoutColourCodes("Big @X1ESALE@X07 now |12red|17|15!"), "Big SALE now red!");
}

}  // namespace
}  // namespace vendaric
