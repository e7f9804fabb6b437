// The real kit's display operations as the caller's terminal shows them:
// positioned and centred pieces, inline colour codes with PrepareText, and
// ShowFile with its line ends, end-of-file byte, pauses, ANSI colours and
// missing files under the error trap.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "doorkit/base/dos_errors.h"
#include "support/kit_test.h"

namespace vendaric {
namespace {

using KitDisplay = KitTest;

// Ends the door so that everything drawn has reached the terminal.
const VtermScreen& Finished(KitFixture& kit) {
  // EndOf gives back a value when its step ended the door and none when the door goes on, so
  // DoorExit has to yield one here. Call this once everything is drawn: the door is over
  // afterwards, and only the screen and the recorded output are left to check.
  EXPECT_TRUE(kit.EndOf([&] { kit.Kit().DoorExit(); }).has_value());
  return kit.Screen();
}

// A piece uses up its own settings: ShowText empties DoorText and puts DoorRow and DoorCol back to
// 0, while DoorColour stays as it was set. Without that reset the next piece would jump back to
// row 3 instead of going on at the cursor.
TEST_F(KitDisplay, PiecesGoWhereTheyAreToldAndTheSettingsAreForgotten) {
  KitFixture& kit = Start();
  kit.vars.DoorColour = 2;
  kit.vars.DoorRow = 3;
  kit.vars.DoorCol = 10;
  kit.vars.DoorText = "at 3,10";
  kit.Kit().ShowText();
  EXPECT_EQ(kit.vars.DoorText, "");
  EXPECT_EQ(kit.vars.DoorRow, 0);
  EXPECT_EQ(kit.vars.DoorCol, 0);
  EXPECT_EQ(kit.vars.DoorColour, 2);
  // "at 3,10" fills columns 10 to 16, so this text, with no position of its own, starts at column
  // 17 of the same row. ShowLine then ends the line, which puts the centred piece on row 4.
  kit.vars.DoorText = " then on";
  kit.Kit().ShowLine();
  kit.vars.DoorCentre = 1;
  kit.vars.DoorText = "centred";
  kit.Kit().ShowLine();
  EXPECT_EQ(kit.vars.DoorCentre, 0);
  kit.Kit().ShowLine();  // an empty text only ends the line
  kit.vars.DoorText = "after";
  kit.Kit().ShowLine();
  const VtermScreen& screen = Finished(kit);
  EXPECT_EQ(Trimmed(screen, 3), std::string(9, ' ') + "at 3,10 then on");
  EXPECT_EQ(Trimmed(screen, 4), std::string(36, ' ') + "centred");  // (80 - 7) / 2 + 1 = 37
  EXPECT_EQ(Trimmed(screen, 5), "");
  EXPECT_EQ(Trimmed(screen, 6), "after");
  // The colour number is the same here in the kit and in ANSI, but the kit's colours come out
  // bright, which the terminal holds as bold.
  EXPECT_EQ(screen.ForegroundAt(3, 10), 2);
  EXPECT_TRUE(screen.BoldAt(3, 10));
}

TEST_F(KitDisplay, ClearScreenBlanksItAndPutsTheCursorHome) {
  KitFixture& kit = Start();
  kit.vars.DoorRow = 12;
  kit.vars.DoorText = "old";
  kit.Kit().ShowText();
  // The key read between drawing and clearing brings "old" to the caller's terminal first, so the
  // clear has to wipe it there and not just drop text that was still waiting to go out.
  kit.Type("x");
  kit.Kit().GetMenuKey();
  kit.Kit().ClearScreen();
  kit.vars.DoorText = "new";
  kit.Kit().ShowText();
  const VtermScreen& screen = Finished(kit);
  // Rows count from 1, so RowWith answers 0 when no row holds the text.
  EXPECT_EQ(RowWith(screen, "old"), 0);
  EXPECT_EQ(Trimmed(screen, 1), "new");
}

// The PC colours as the terminal shows them (ANSI indexes: 1 red, 3 yellow,
// 4 blue, 6 cyan, 7 white), with brightness as bold.
TEST_F(KitDisplay, PreparedCodesChangeTheColoursAndNeverShow) {
  // In an @X code the first digit is the background and the second the foreground: 1E is blue
  // (ANSI 4) under bright yellow (14 = 8 + 6, ANSI 3 with bold). Pipe codes up to 15 set the
  // foreground and those from 16 the background, so |20 is 16 + 4, red. The columns fg and bg hold
  // ANSI indexes, not PC ones.
  struct Case {
    const char* what;
    std::string text;
    std::string seen;
    int col;  // a cell of the coloured run
    int fg, bg;
    bool bright;
  } const cases[] = {
      {"@X background then foreground", "@X1EYellow on blue", "Yellow on blue", 1, 3, 4, true},
      {"@x in lower case", "@x4fWhite on red", "White on red", 1, 7, 1, true},
      {"@X in the middle", "Plain @X0BCyan", "Plain Cyan", 7, 6, 0, true},
      {"a pipe foreground", "|12Red", "Red", 1, 1, 0, true},
      {"a dark pipe foreground", "|04Dark red", "Dark red", 1, 1, 0, false},
      {"a pipe background", "|15|17White on blue", "White on blue", 1, 7, 4, true},
      {"codes one after another", "|09|20Blue on red", "Blue on red", 1, 4, 1, true},
      {"a code at the very end", "Ends|12", "Ends", 1, 7, 0, true},
  };
  for (const auto& c : cases) {
    KitFixture& kit = Start();
    // Colour 7 is the bright white that a text starts with. "Ends|12" keeps it, because its code
    // comes after the last character, and "|04" must take the brightness away as well as change
    // the colour.
    kit.vars.DoorColour = 7;
    kit.vars.DoorText = c.text;
    kit.Kit().PrepareText();
    kit.Kit().ShowText();
    const VtermScreen& screen = Finished(kit);
    EXPECT_EQ(Trimmed(screen, 1), c.seen) << c.what;
    EXPECT_EQ(screen.ForegroundAt(1, c.col), c.fg) << c.what;
    EXPECT_EQ(screen.BackgroundAt(1, c.col), c.bg) << c.what;
    EXPECT_EQ(screen.BoldAt(1, c.col), c.bright) << c.what;
  }
}

TEST_F(KitDisplay, TextWithoutCodesShowsExactlyAsItStands) {
  const std::string texts[] = {
      "100% sure | @ home",
      "|24 is no code, nor |1 or |x",
      "@XZZ, @X1 and @X",
      "Price: $19.95 @ 2 for |$35|",
  };
  for (const auto& text : texts) {
    // Each text must come out the same with and without PrepareText: preparing may only take out
    // complete, valid codes. "|24" is one past the last pipe code, and "@X1" lacks its second
    // digit.
    for (bool prepare : {true, false}) {
      KitFixture& kit = Start();
      kit.vars.DoorText = text;
      if (prepare) kit.Kit().PrepareText();
      kit.Kit().ShowText();
      const VtermScreen& screen = Finished(kit);
      EXPECT_EQ(Trimmed(screen, 1), text) << (prepare ? "prepared" : "unprepared");
    }
  }
}

TEST_F(KitDisplay, WithoutPrepareTextTheCodesShowAsText) {
  KitFixture& kit = Start();
  kit.vars.DoorColour = 3;
  kit.vars.DoorText = "@X1EYellow |12Red";
  kit.Kit().ShowLine();
  // PrepareText is for the next piece only.
  kit.vars.DoorText = "|12Red";
  // PrepareText has to be called after the text is set and before it is shown. It covers "|12Red"
  // alone, so the third line, set without a new call, shows its code as plain characters in
  // DoorColour.
  kit.Kit().PrepareText();
  kit.Kit().ShowLine();
  kit.vars.DoorText = "|12Again";
  kit.Kit().ShowLine();
  const VtermScreen& screen = Finished(kit);
  EXPECT_EQ(Trimmed(screen, 1), "@X1EYellow |12Red");
  EXPECT_EQ(screen.ForegroundAt(1, 1), 6);  // DoorColour 3, cyan
  EXPECT_EQ(Trimmed(screen, 2), "Red");
  EXPECT_EQ(screen.ForegroundAt(2, 1), 1);
  EXPECT_EQ(Trimmed(screen, 3), "|12Again");
  EXPECT_EQ(screen.ForegroundAt(3, 1), 6);
}

// The codes must be gone before the width is measured. The raw text is 15 characters and would
// start in column 33; the 8 that show start in column (80 - 8) / 2 + 1 = 37, which leaves 36
// blanks before them.
TEST_F(KitDisplay, APreparedCentredLineIsCentredOnWhatShows) {
  KitFixture& kit = Start();
  kit.vars.DoorCentre = 1;
  kit.vars.DoorText = "@X1EWelcome|07!";  // "Welcome!" is 8 wide
  kit.Kit().PrepareText();
  kit.Kit().ShowLine();
  const VtermScreen& screen = Finished(kit);
  EXPECT_EQ(Trimmed(screen, 1), std::string(36, ' ') + "Welcome!");
}

using KitShowFile = KitTest;

// Both ends are included and the last line gets its line end too, so a file of 23 lines leaves the
// cursor at the start of row 24. The page counts in the tests below rest on this.
std::string Lines(int from, int to, const char* end = "\r\n") {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + end;
  return text;
}

TEST_F(KitShowFile, CrLfAndLfFilesShowTheSame) {
  for (const char* end : {"\r\n", "\n"}) {
    KitFixture& kit = Start();
    kit.Kit().ShowFile(kit.WriteFile("item.txt", Lines(1, 3, end)));
    // The text after the file shows where the cursor was left: column 1 of row 4, with neither a
    // missing carriage return for LF files nor an extra blank line for CR LF files.
    kit.vars.DoorText = "after";
    kit.Kit().ShowText();
    const VtermScreen& screen = Finished(kit);
    EXPECT_EQ(Trimmed(screen, 1), "line 1");
    EXPECT_EQ(Trimmed(screen, 2), "line 2");
    EXPECT_EQ(Trimmed(screen, 3), "line 3");
    EXPECT_EQ(Trimmed(screen, 4), "after");
  }
}

TEST_F(KitShowFile, TheEndOfFileByteEndsItSoASauceRecordNeverShows) {
  KitFixture& kit = Start();
  std::string sauce = "SAUCE00Item picture          Artist";
  // A SAUCE record is 128 bytes long and follows the end-of-file byte, so the file is built the
  // way drawing programs leave it.
  sauce.resize(128, ' ');
  kit.Kit().ShowFile(kit.WriteFile("pic.ans", "Picture\r\n\x1A" + sauce));
  const VtermScreen& screen = Finished(kit);
  EXPECT_EQ(Trimmed(screen, 1), "Picture");
  // The raw output is searched as well as the screen, since text that was sent and then
  // overwritten would be missing from the screen alone.
  EXPECT_EQ(kit.Line().Output().find("SAUCE"), std::string::npos);
  EXPECT_EQ(kit.Line().Output().find("Artist"), std::string::npos);
}

TEST_F(KitShowFile, AnAnsiFilesColoursReachTheTerminal) {
  KitFixture& kit = Start();
  kit.Kit().ShowFile(kit.WriteFile("ad.ans",
                                   "\x1b[1;32mGreen\x1b[0m plain\r\n"
                                   "\x1b[44;33mYellow on blue\x1b[m\r\n"
                                   "\x1b[5;10H\x1b[1;31mAt 5,10\x1b[0m\r\n"));
  const VtermScreen& screen = Finished(kit);
  EXPECT_EQ(Trimmed(screen, 1), "Green plain");
  EXPECT_EQ(screen.ForegroundAt(1, 1), 2);
  EXPECT_TRUE(screen.BoldAt(1, 1));
  // Column 7 is the "p" of "plain", the first letter after the reset: grey and no longer bold.
  EXPECT_EQ(screen.ForegroundAt(1, 7), 7);
  EXPECT_FALSE(screen.BoldAt(1, 7));
  EXPECT_EQ(screen.ForegroundAt(2, 1), 3);
  EXPECT_EQ(screen.BackgroundAt(2, 1), 4);
  EXPECT_FALSE(screen.BoldAt(2, 1));
  // Row gives a string that counts from 0, so position 9 is column 10.
  EXPECT_EQ(screen.Row(5).substr(9, 7), "At 5,10");
  EXPECT_EQ(screen.ForegroundAt(5, 10), 1);
  EXPECT_EQ(Trimmed(screen, 3), "") << "the escape codes never show as text";
}

// Plain text takes the program's colour; an ANSI file's own codes win over
// it, down to a reset to the terminal's plain grey.
TEST_F(KitShowFile, PlainTextShowsInDoorColourAndAnAnsiFilesCodesWin) {
  KitFixture& kit = Start();
  kit.vars.DoorColour = 3;
  kit.Kit().ShowFile(kit.WriteFile("intro.txt", "Welcome\r\n"));
  // The first file ended its line, so this one starts on row 2. DoorColour is still 3, yet the
  // reset inside the file leads to grey (7) and not back to the program's cyan.
  kit.Kit().ShowFile(kit.WriteFile("ad.ans", "\x1b[1;32mGreen\x1b[0m plain\r\n"));
  const VtermScreen& screen = Finished(kit);
  ASSERT_EQ(Trimmed(screen, 1), "Welcome");
  for (int col = 1; col <= 7; ++col) {
    EXPECT_EQ(screen.ForegroundAt(1, col), 6) << col;  // kit colour 3, bright cyan
    EXPECT_TRUE(screen.BoldAt(1, col)) << col;
  }
  ASSERT_EQ(Trimmed(screen, 2), "Green plain");
  EXPECT_EQ(screen.ForegroundAt(2, 1), 2);
  EXPECT_EQ(screen.ForegroundAt(2, 7), 7);
  EXPECT_FALSE(screen.BoldAt(2, 7));
}

constexpr char kMore[] = "-- More --";

TEST_F(KitShowFile, ALongFilePausesAfterAScreenAndQStopsIt) {
  for (const char* stop : {"q", "Q"}) {
    KitFixture& kit = Start();
    // Keys are queued before the call that will take them, because ShowFile reads its answer while
    // it runs.
    kit.Type(stop);
    ASSERT_FALSE(
        kit.EndOf([&] { kit.Kit().ShowFile(kit.WriteFile("long.txt", Lines(1, 60))); })
            .has_value());
    // ScreenBefore(0) is the screen as it stood when the first typed chunk arrived, here during
    // the pause: 23 lines of the file with the prompt on row 24.
    auto paused = kit.ScreenBefore(0);
    EXPECT_EQ(Trimmed(*paused, 1), "line 1");
    EXPECT_EQ(Trimmed(*paused, 23), "line 23");
    EXPECT_NE(paused->Row(24).find(kMore), std::string::npos) << paused->Row(24);
    const VtermScreen& screen = Finished(kit);
    // Stopping means that nothing of the next page is sent at all, so the raw output is searched
    // and not just the last screen.
    EXPECT_EQ(kit.Line().Output().find("line 24"), std::string::npos) << stop;
    EXPECT_EQ(RowWith(screen, kMore), 0) << "the prompt is taken away";
  }
}

TEST_F(KitShowFile, AnyOtherKeyGoesOnPageByPage) {
  KitFixture& kit = Start();
  kit.Type(" ");
  kit.Type("\r");
  kit.Type("after");
  kit.Kit().ShowFile(kit.WriteFile("long.txt", Lines(1, 60)));
  EXPECT_NE(kit.ScreenBefore(1)->Row(24).find(kMore), std::string::npos);
  EXPECT_EQ(Trimmed(*kit.ScreenBefore(1), 23), "line 46");
  kit.Kit().GetMenuKey();
  EXPECT_EQ(kit.vars.DoorKey, "a") << "the pause took more than its key";
  const VtermScreen& screen = Finished(kit);
  EXPECT_NE(RowWith(screen, "line 60"), 0);
  EXPECT_EQ(RowWith(screen, kMore), 0);
}

TEST_F(KitShowFile, TheFilesColourGoesOnAfterThePause) {
  KitFixture& kit = Start();
  kit.Type(" ");
  kit.Kit().ShowFile(kit.WriteFile("long.ans", "\x1b[1;33m" + Lines(1, 30)));
  const VtermScreen& screen = Finished(kit);
  // The row is looked up by its text, as it depends on how far the screen has scrolled after the
  // pause.
  const int row = RowWith(screen, "line 30");
  ASSERT_NE(row, 0);
  EXPECT_EQ(screen.ForegroundAt(row, 1), 3);
  EXPECT_TRUE(screen.BoldAt(row, 1));
  // No line of the file has a dot in it, so a dot anywhere would be left over from taking the
  // prompt away.
  EXPECT_EQ(RowWith(screen, "."), 0) << "no stray glyphs where the prompt was";
}

TEST_F(KitShowFile, ExactlyAScreenfulShowsWithoutAPause) {
  KitFixture& kit = Start();
  ASSERT_FALSE(
      kit.EndOf([&] { kit.Kit().ShowFile(kit.WriteFile("page.txt", Lines(1, 23))); })
          .has_value());
  EXPECT_EQ(kit.Line().Marks().size(), 0u);
  const VtermScreen& screen = Finished(kit);
  EXPECT_EQ(Trimmed(screen, 23), "line 23");
  EXPECT_EQ(kit.Line().Output().find(kMore), std::string::npos);
}

TEST_F(KitShowFile, SettingFiveOneShowsTheWholeFileWithoutPausing) {
  KitFixture& kit = Start();
  kit.vars.KitSetting5 = 1;
  ASSERT_FALSE(
      kit.EndOf([&] { kit.Kit().ShowFile(kit.WriteFile("long.txt", Lines(1, 60))); })
          .has_value());
  EXPECT_EQ(kit.Line().Marks().size(), 0u);
  const VtermScreen& screen = Finished(kit);
  EXPECT_EQ(kit.Line().Output().find(kMore), std::string::npos);
  // After 60 lines the cursor stands on row 24 and the 23 rows above it hold the last lines: 60 -
  // 23 + 1 = 38 is the first of them.
  EXPECT_EQ(Trimmed(screen, 1), "line 38");
  EXPECT_EQ(Trimmed(screen, 23), "line 60");
  // The screens before the last were sent too, though in one write: the
  // first screenful went out as it stood before it scrolled away.
  for (int n = 1; n <= 23; ++n) {
    EXPECT_NE(kit.Line().Output().find("line " + std::to_string(n) + "\r\n"), std::string::npos) << n;
  }
}

TEST_F(KitShowFile, AMissingFileShowsAShortLineAndTheDoorGoesOn) {
  // A folder or a pipe where the file should be cannot be shown either; the
  // pipe would hang a plain read.
  for (const char* name : {"nope.txt", "items/nope.txt", "nope.txt/", "dir/nope.txt"}) {
    KitFixture& kit = Start();
    std::string folder = kit.Kit().ResolveFileName("x");  // the configuration's folder
    // Taking the "x" off the resolved name leaves the folder with its closing slash, ready for
    // names to be added.
    folder.pop_back();
    ::mkdir((folder + "dir").c_str(), 0700);
    ::mkdir((folder + "dir/nope.txt").c_str(), 0700);
    ::mkfifo((folder + "nope.txt").c_str(), 0600);
    ASSERT_FALSE(kit.EndOf([&] { kit.Kit().ShowFile(name); }).has_value()) << name;
    EXPECT_NE(kit.vars.ExpectedError, kErrFileNotFound) << "the announcement is withdrawn";
    EXPECT_EQ(kit.vars.DoorText, "");
    kit.vars.DoorText = "still here";
    kit.Kit().ShowLine();
    // A later failure that nobody announced is not passed over.
    auto ended = kit.EndOf(
        [&] { RunStep(kit.Kit().Failures(), [] { throw DoorFailure{kErrFileNotFound}; }); });
    ASSERT_TRUE(ended.has_value()) << name;
    EXPECT_EQ(ended->exit_code, kErrFileNotFound);
    EXPECT_EQ(ended->reason, ExitReason::FailureReport);
    // The failure has already ended the door, so the screen is read directly; Finished would try
    // to end it again.
    const VtermScreen& screen = kit.Screen();
    // All four names give the same message: only the last part of the path is shown to the caller,
    // and a closing slash is dropped.
    EXPECT_EQ(Trimmed(screen, 1), "Sorry, the file nope.txt is not available.") << name;
    EXPECT_EQ(Trimmed(screen, 2), "still here");
  }
}

// A device or a file too large to be a picture is not shown either: the door
// reads nothing of it and goes on.
TEST_F(KitShowFile, ADeviceOrAHugeFileIsNotAvailable) {
  for (const char* name : {"zero.txt", "huge.txt"}) {
    KitFixture& kit = Start();
    // Both files are laid out in each round and the name picks the one to show. The link leads to
    // a device that gives zeros without end, so reading up to its end would not return.
    ASSERT_EQ(::symlink("/dev/zero", kit.Kit().ResolveFileName("zero.txt").c_str()), 0);
    const std::string huge = kit.Kit().ResolveFileName(kit.WriteFile("huge.txt", ""));
    // This sets the size to 2 MiB (2 << 20 = 2,097,152 bytes) without writing any data.
    ASSERT_EQ(::truncate(huge.c_str(), 2 << 20), 0);
    ASSERT_FALSE(kit.EndOf([&] { kit.Kit().ShowFile(name); }).has_value()) << name;
    const VtermScreen& screen = Finished(kit);
    EXPECT_EQ(Trimmed(screen, 1), std::string("Sorry, the file ") + name + " is not available.");
  }
}

// The message is worded without the name, so that an empty one does not leave two blanks in a row.
TEST_F(KitShowFile, AnItemWithoutAFileNameGetsALineWithoutAName) {
  KitFixture& kit = Start();
  ASSERT_FALSE(kit.EndOf([&] { kit.Kit().ShowFile(""); }).has_value());
  EXPECT_EQ(Trimmed(Finished(kit), 1), "Sorry, the file is not available.");
}

TEST_F(KitShowFile, AMissingFileWithoutTheTrapEndsTheDoorWithItsNumber) {
  KitSetup setup;
  // With the trap off, the same missing file is not turned into a line for the caller: the door
  // ends, and its exit code is the error's number.
  setup.trap = false;
  KitFixture& kit = Start(setup);
  auto ended = kit.EndOf([&] { kit.Kit().ShowFile("nope.txt"); });
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exit_code, kErrFileNotFound);
}

}  // namespace
}  // namespace vendaric
