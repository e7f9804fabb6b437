// The kit's command line and the words of its head.
#include "doorkit/options/kit_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace vendaric {
namespace {

TEST(CommandLine, OptionsAndTheConfigurationFile) {
  // Each option stands apart from its value here. -T takes none, so the -M after it is read as an
  // option of its own and 45 goes to max_minutes.
  auto cl = ParseCommandLine({"-D", "/bbs/node3", "-N", "3", "-S", "7", "-T", "-M", "45", "shop.cfg"});
  EXPECT_EQ(cl.error, "");
  EXPECT_EQ(cl.drop_file, "/bbs/node3");
  EXPECT_EQ(cl.node, 3);
  EXPECT_EQ(cl.socket, 7);
  EXPECT_TRUE(cl.telnet);
  EXPECT_EQ(cl.max_minutes, 45);
  EXPECT_EQ(cl.config_path, "shop.cfg");
  EXPECT_FALSE(cl.local);

  // An empty argument list is no mistake: the configuration falls back to vendaric.cfg. The socket
  // is optional, so "not given" stays distinct from any descriptor number.
  auto bare = ParseCommandLine({});
  EXPECT_EQ(bare.config_path, "vendaric.cfg");
  EXPECT_FALSE(bare.socket.has_value());

  // Of two file names the later one stands, even with an option between them, and neither is
  // reported as an error.
  auto last_wins = ParseCommandLine({"a.cfg", "-L", "b.cfg"});
  EXPECT_EQ(last_wins.config_path, "b.cfg");
  EXPECT_TRUE(last_wins.local);
  // The value of -C comes back as text, so a number such as 4000 and a path such as /tmp/door.sock
  // fit the same field.
  EXPECT_EQ(ParseCommandLine({"-C", "4000"}).connect, "4000");
}

// The same settings however they are written: attached values, long forms
// with = or a blank, grouped flags, options after the file, and -- before a
// file whose name starts with a dash.
TEST(CommandLine, EveryConventionalFormReadsTheSame) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // The default lets a row leave the file name out; only the row with -- expects another one.
    std::string config = "shop.cfg";
  };
  // Every row must give the same settings, so a new row needs the same drop file, node 3, 45
  // minutes and both switches. In -TL the first letter takes no value, so L is read as a second
  // switch, while in -N3 the rest of the word is the value.
  const Case cases[] = {
      {"separate values", {"-D", "/bbs/node3/DOOR.SYS", "-N", "3", "-M", "45", "-T", "-L", "shop.cfg"}},
      {"attached values", {"-D/bbs/node3/DOOR.SYS", "-N3", "-M45", "-TL", "shop.cfg"}},
      {"long forms with =", {"--dropfile=/bbs/node3/DOOR.SYS", "--node=3", "--minutes=45", "--telnet",
                             "--local", "shop.cfg"}},
      {"long forms with a blank", {"--dropfile", "/bbs/node3/DOOR.SYS", "--node", "3", "--minutes", "45",
                                   "--telnet", "--local", "shop.cfg"}},
      {"options after the file", {"shop.cfg", "-D", "/bbs/node3/DOOR.SYS", "-N", "3", "-M", "45", "-T", "-L"}},
      {"-- ends the options", {"-D/bbs/node3/DOOR.SYS", "-N3", "-M45", "-T", "-L", "--", "-shop.cfg"}, "-shop.cfg"},
  };
  for (const Case& c : cases) {
    // The loop's expectations are the same for each row, so the trace is what tells which form
    // failed.
    SCOPED_TRACE(c.what);
    const CommandLine cl = ParseCommandLine(c.args);
    EXPECT_EQ(cl.error, "");
    EXPECT_EQ(cl.drop_file, "/bbs/node3/DOOR.SYS");
    EXPECT_EQ(cl.node, 3);
    EXPECT_EQ(cl.max_minutes, 45);
    EXPECT_TRUE(cl.telnet);
    EXPECT_TRUE(cl.local);
    EXPECT_EQ(cl.config_path, c.config);
  }
  EXPECT_EQ(ParseCommandLine({"--socket=7"}).socket, 7);
  EXPECT_EQ(ParseCommandLine({"--connect", "/tmp/door.sock"}).connect, "/tmp/door.sock");
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"-h"}).help);
  EXPECT_TRUE(ParseCommandLine({"--version"}).version);
  EXPECT_FALSE(ParseCommandLine({"--version"}).help);
}

// A board that runs doors with POSIXLY_CORRECT set still gets its options
// read after the configuration's name, as the door always has.
TEST(CommandLine, OptionsAfterTheFileReadTheSameUnderPosixlyCorrect) {
  // The variable changes how some parsers read: GNU getopt, for one, then stops at the first word
  // that is no option, which here would leave -L and -N3 unread behind shop.cfg.
  setenv("POSIXLY_CORRECT", "1", 1);
  const CommandLine cl = ParseCommandLine({"shop.cfg", "-L", "-N3"});
  // The environment belongs to the whole process, so the variable goes as soon as the parse is
  // done, before later tests run in the same process.
  unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(cl.error, "");
  EXPECT_EQ(cl.config_path, "shop.cfg");
  EXPECT_TRUE(cl.local);
  EXPECT_EQ(cl.node, 3);
}

// Each mistake names the option as it was typed.
TEST(CommandLine, MistakesSayWhatWasWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // The message names only the option at fault: -LQ gives -Q, since L is known, and --socket=abc
  // gives --socket with abc as the value. The word after -S is taken as its value even with a dash
  // in front, so -1 is refused as a descriptor, not as an option. 9999999999 is above 2147483647,
  // the largest 32-bit int, and must be refused, not cut down. A switch given a value, as in
  // --local=yes, counts as unknown.
  const Case cases[] = {
      {{"-S"}, "option -S needs a socket descriptor"},
      {{"--socket"}, "option --socket needs a socket descriptor"},
      {{"-S", "abc"}, "option -S needs a socket descriptor, not 'abc'"},
      {{"--socket=abc"}, "option --socket needs a socket descriptor, not 'abc'"},
      {{"-S", "-1"}, "option -S needs a socket descriptor, not '-1'"},
      {{"-Nx"}, "option -N needs a node number, not 'x'"},
      {{"-M", "9999999999"}, "option -M needs a number of minutes, not '9999999999'"},
      {{"-D"}, "option -D needs a drop file"},
      {{"-Q"}, "unknown option -Q"},
      {{"-LQ"}, "unknown option -Q"},
      {{"--dropfiles=x"}, "unknown option --dropfiles"},
      {{"--local=yes"}, "unknown option --local"},
      {{"-V"}, "unknown option -V"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << testing::PrintToString(c.args);
  }
}

// The arguments of each command line the board guide gives: the quick
// reference's rows, the lines after the program's path (a shell line
// continued with a backslash included) and ENiGMA's args lists, with the
// boards' placeholders filled in as a board would.
std::vector<std::vector<std::string>> BoardGuideCommandLines() {
  // The path is built on the source directory, so the test doesn't depend on where it is run. A
  // guide that can't be opened leaves the text empty and the result without lines, which the
  // caller's count catches.
  std::ifstream in(std::string(VENDARIC_SOURCE_DIR) + "/docs/boards.md");
  std::stringstream whole;
  whole << in.rdbuf();
  // Joining continued lines comes first, because the command line pattern below stops at the end
  // of a line: a backslash, the line break and the next line's indent become one blank.
  std::string text = std::regex_replace(whole.str(), std::regex(R"(\\\n\s*)"), " ");
  // Applied in this order to every line. The last entry deletes double quotes, as no shell is
  // there to strip them.
  const std::vector<std::pair<std::string, std::string>> placeholders = {
      {"%f", "/bbs/node1/DOOR.SYS"}, {"%#", "1"}, {"%h", "5"}, {"%P", "/bbs/temp1"},
      {"%N", "1"}, {"%E", "/bbs/temp1/door32.sys"}, {"%R", "/bbs/temp1/door.sys"}, {"%H", "5"},
      {"%Z", "4000"}, {"{dropFilePath}", "/bbs/node1/DOOR32.SYS"}, {"{node}", "1"},
      {"{srvPort}", "4000"}, {"$talisman", "/opt/talisman"}, {"$node", "1"}, {"$PWD", "/home/sysop"},
      {"\"", ""}};
  // Fills in the placeholders, then splits at blanks: "-D %f" becomes -D and /bbs/node1/DOOR.SYS.
  // Since quotes are gone by then, an argument in the guide with a blank inside would come out as
  // two.
  auto words = [&](std::string line) {
    for (const auto& [from, to] : placeholders) {
      // The search goes on behind the text just put in, so a replacement is never searched again
      // for the same placeholder and the loop ends.
      for (auto at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size())) {
        line.replace(at, from.size(), to);
      }
    }
    std::vector<std::string> args;
    std::istringstream split(line);
    for (std::string word; split >> word;) args.push_back(word);
    return args;
  };
  std::vector<std::vector<std::string>> lines;
  // In each pattern group 1 holds the arguments alone, which the loop below relies on. The first
  // needs multiline so that ^ matches at each table row and not only at the start of the text.
  const std::regex forms[] = {
      std::regex(R"(^\|[^|\n]*\| `(-[^`]*)` \|)", std::regex::ECMAScript | std::regex::multiline),  // the quick reference
      std::regex(R"(/usr/bin/vendaric ([^\n]*))"),         // a command line
      std::regex(R"(args: \[ ([^\]]*) \])"),               // ENiGMA
  };
  for (const std::regex& form : forms) {
    for (std::sregex_iterator it(text.begin(), text.end(), form), end; it != end; ++it) {
      std::string args = (*it)[1].str();
      // ENiGMA's lists part their arguments with commas, so these become blanks before the split:
      // "-D", "{dropFilePath}" ends as -D and /bbs/node1/DOOR32.SYS. It is done for all three
      // forms, so a comma inside a value would split it too.
      std::replace(args.begin(), args.end(), ',', ' ');
      lines.push_back(words(args));
    }
  }
  return lines;
}

TEST(CommandLine, EveryFormTheBoardGuideUsesReads) {
  const auto lines = BoardGuideCommandLines();
  // Without this floor the loop below would pass on an empty list, for instance after a change in
  // the guide's layout that the patterns no longer match.
  ASSERT_GE(lines.size(), 15u) << "the guide's command lines were not found: " << lines.size();
  for (const auto& args : lines) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CommandLine cl = ParseCommandLine(args);
    EXPECT_EQ(cl.error, "");
    // A line that names no file passes as well, since the default is vendaric.cfg; a path in front
    // of that name is allowed.
    EXPECT_TRUE(cl.config_path.ends_with("vendaric.cfg") || cl.config_path == "shop.cfg")
        << cl.config_path;
    EXPECT_FALSE(cl.drop_file.empty());
  }
}

TEST(KitHead, Words) {
  EXPECT_EQ(ConnectionFromText("stdio"), Connection::Stdio);
  EXPECT_EQ(ConnectionFromText("SOCKET"), Connection::Socket);
  EXPECT_EQ(ConnectionFromText("Local"), Connection::Local);
  EXPECT_EQ(ConnectionFromText("AUTO"), Connection::Auto);
  // Empty text gives each setting its own default: Auto for the connection, but Cp437 and not Auto
  // for the character set.
  EXPECT_EQ(ConnectionFromText(""), Connection::Auto);
  EXPECT_EQ(CharsetFromText("utf8"), CharsetChoice::Utf8);
  EXPECT_EQ(CharsetFromText("UTF-8"), CharsetChoice::Utf8);
  EXPECT_EQ(CharsetFromText("auto"), CharsetChoice::Auto);
  EXPECT_EQ(CharsetFromText("CP437"), CharsetChoice::Cp437);
  EXPECT_EQ(CharsetFromText(""), CharsetChoice::Cp437);
}

// A misspelt word is no reading at all, never a guess at the default.
TEST(KitHead, WordsThatAreNoneOfTheKnownOnes) {
  // STDIO2 and, below, UTF show that the whole word must match: neither a known word with more
  // behind it nor the beginning of one will do.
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
  // An empty argument is still a value: it fills the field with "" and doesn't take shop.cfg in
  // its place. Only a missing option leaves the field without a value.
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
  // The word keeps its case and loses the blanks behind it, while the setting's name is found in
  // either case. The log's path runs on over blanks, so "vendaric activity.log" stays whole.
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
  // The two functions work as a pair: the unsplit field matches no known word, so a slip in a
  // setting isn't taken for plain AUTO.
  EXPECT_FALSE(ConnectionFromText(SplitConnectionField("AUTO extra").word).has_value());
}

TEST(KitHead, TheConnectionFieldMayNameTheNotificationProgramAndTheSealKeyBesideTheLog) {
  struct Case {
    std::string field, word, log, program;
    // The defaults let a row stop at what it tests. The values go by position, so a row with a
    // seal key must spell out both switches first.
    bool all = false, full = false;
    std::string seal = "";
  };
  // ALL and FULL may stand in either order, with blanks or tabs between, but each only once: a
  // second ALL turns the whole field into one unknown word, with nothing set. In "n.sh NOTIFYING
  // LOG=a.log" the value ends only at LOG=, the next real setting.
  const Case cases[] = {
      {"AUTO NOTIFY=notify/mail.sh", "AUTO", "", "notify/mail.sh"},
      {"AUTO LOG=logs/door.log NOTIFY=notify/mail.sh", "AUTO", "logs/door.log", "notify/mail.sh"},
      {"AUTO NOTIFY=notify/mail.sh LOG=logs/door.log", "AUTO", "logs/door.log", "notify/mail.sh"},
      // A value runs to the blank before the next setting, blanks inside it kept.
      {"STDIO notify=/opt/bbs tools/tell sysop.sh  log=my logs/door.log", "STDIO", "my logs/door.log",
       "/opt/bbs tools/tell sysop.sh"},
      {"AUTO NOTIFY ALL=n.sh", "AUTO", "", "n.sh", true, false},
      {"AUTO Notify Full=n.sh", "AUTO", "", "n.sh", false, true},
      {"AUTO NOTIFY  ALL\tFULL=n.sh LOG=a.log", "AUTO", "a.log", "n.sh", true, true},
      {"AUTO NOTIFY FULL ALL=n.sh", "AUTO", "", "n.sh", true, true},
      {"AUTO NOTIFY=", "AUTO", "", ""},
      // A word in a value that only looks like a setting's name stays in the value.
      {"AUTO NOTIFY=n.sh NOTIFYING LOG=a.log", "AUTO", "a.log", "n.sh NOTIFYING"},
      // The later of two settings of the same name wins.
      {"AUTO NOTIFY=a.sh NOTIFY ALL=b.sh", "AUTO", "", "b.sh", true, false},
      // Anything else after the word keeps the field one unknown word, reported as such.
      {"AUTO NOTIFY ALL FULL ALL=n.sh", "AUTO NOTIFY ALL FULL ALL=n.sh", "", ""},
      {"AUTO NOTIFY SOME=n.sh", "AUTO NOTIFY SOME=n.sh", "", ""},
      {"AUTO NOTIFYALL=n.sh", "AUTO NOTIFYALL=n.sh", "", ""},
      // The key card numbers are sealed to, in any place among the others.
      {"AUTO SEAL=shop.key.pub", "AUTO", "", "", false, false, "shop.key.pub"},
      {"AUTO LOG=a.log seal=keys/my shop.pub NOTIFY FULL=n.sh", "AUTO", "a.log", "n.sh", false, true,
       "keys/my shop.pub"},
      {"AUTO NOTIFY=n.sh SEAL=k.pub", "AUTO", "", "n.sh", false, false, "k.pub"},
      {"AUTO SEALED=k.pub", "AUTO SEALED=k.pub", "", ""},
  };
  for (const auto& c : cases) {
    const ConnectionField field = SplitConnectionField(c.field);
    EXPECT_EQ(field.word, c.word) << c.field;
    EXPECT_EQ(field.activity_log, c.log) << c.field;
    EXPECT_EQ(field.notify.program, c.program) << c.field;
    EXPECT_EQ(field.notify.all, c.all) << c.field;
    EXPECT_EQ(field.notify.full_cards, c.full) << c.field;
    EXPECT_EQ(field.seal_key, c.seal) << c.field;
  }
}

TEST(CommandLine, TheNotificationProgramAndItsTwoSwitches) {
  const auto cl = ParseCommandLine({"--notify", "notify/mail.sh", "--notify-all", "shop.cfg"});
  EXPECT_EQ(cl.error, "");
  EXPECT_EQ(cl.notify, "notify/mail.sh");
  EXPECT_TRUE(cl.notify_all);
  // The two switches are independent: asking for all leaves full off.
  EXPECT_FALSE(cl.notify_full);
  EXPECT_EQ(cl.config_path, "shop.cfg");
  EXPECT_TRUE(ParseCommandLine({"--notify-full"}).notify_full);
  // An equals sign with nothing behind it gives an empty value, where the bare --notify at the end
  // of the line is a mistake.
  const auto none = ParseCommandLine({"--notify=", "shop.cfg"});
  ASSERT_TRUE(none.notify.has_value());
  EXPECT_EQ(*none.notify, "");
  EXPECT_FALSE(ParseCommandLine({"shop.cfg"}).notify.has_value());
  EXPECT_EQ(ParseCommandLine({"--notify"}).error, "option --notify needs a program");
  EXPECT_EQ(ParseCommandLine({"--notify-all=yes"}).error, "unknown option --notify-all");
}

TEST(CommandLine, TheSealKeyOrNone) {
  EXPECT_EQ(ParseCommandLine({"--seal", "shop.key.pub", "shop.cfg"}).seal, "shop.key.pub");
  // Comparing with an optional that holds "" checks two things at once: that a value is there and
  // that it is empty. A missing value would not be equal.
  EXPECT_EQ(ParseCommandLine({"--seal=", "shop.cfg"}).seal, std::optional<std::string>(""));
  EXPECT_FALSE(ParseCommandLine({"shop.cfg"}).seal.has_value());
  EXPECT_EQ(ParseCommandLine({"--seal"}).error, "option --seal needs a public key file");
}

}  // namespace
}  // namespace vendaric
