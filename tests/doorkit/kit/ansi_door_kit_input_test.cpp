// The real kit's keyboard: what the key reads hand over, Enter in all its
// forms, swallowed key sequences, and line input with its limit, echo,
// editing, prompt and the three answer kinds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "doorkit/kit/answer_types.h"
#include "support/kit_test.h"

namespace vendaric {
namespace {

using namespace std::chrono_literals;

using KitKeys = KitTest;

// Each chunk is typed at its own wait; the key reads hand over one key each.
TEST_F(KitKeys, KeyReadsHandOverPrintableKeysAndTheEmptyTextForTheRest) {
  struct Case {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<std::string> menu_keys;  // GetMenuKey, one per entry
    std::vector<std::string> item_keys;  // GetItemKey on the same input
    // The full second between chunks keeps a lone Escape apart from the x typed after it. The
    // split cursor key shortens it to 20ms so that both halves are read as one key.
    Millis gap = 1s;                     // between two chunks
  } const cases[] = {
      {"letters and digits", {"a", "Q", "1", "z"}, {"a", "Q", "1", "z"}, {"A", "Q", "1", "Z"}},
      {"CP437 letters are not folded", {"\x82", "\x84"}, {"\x82", "\x84"}, {"\x82", "\x84"}},
      {"CR", {"\r", "x"}, {"", "x"}, {"", "X"}},
      {"LF", {"\n", "x"}, {"", "x"}, {"", "X"}},
      {"CR LF is one Enter", {"\r\n", "x"}, {"", "x"}, {"", "X"}},
      {"CR NUL is one Enter", {std::string("\r\0", 2), "x"}, {"", "x"}, {"", "X"}},
      {"CR and LF in two chunks", {"\r", "\n", "x"}, {"", "x"}, {"", "X"}},
      {"two Enters", {"\r\r", "x"}, {"", "", "x"}, {"", "", "X"}},
      {"Backspace and Delete", {"\x08", "\x7f", "x"}, {"", "", "x"}, {"", "", "X"}},
      {"control keys", {"\x01", "\t", "\x1a", "x"}, {"", "", "", "x"}, {"", "", "", "X"}},
      {"a lone Escape", {"\x1b", "x"}, {"", "x"}, {"", "X"}},
      {"cursor keys", {"\x1b[A\x1b[B\x1b[C\x1b[D", "x"}, {"x"}, {"X"}},
      {"function and editing keys", {"\x1bOP\x1b[11~\x1b[[A\x1b[2~\x1b[24~", "x"}, {"x"}, {"X"}},
      {"a key sequence split over two chunks", {"\x1b[", "A", "x"}, {"x"}, {"X"}, 20ms},
      {"an unasked cursor report", {"\x1b[12;40R", "x"}, {"x"}, {"X"}},
  };
  // Each row runs twice, once per kind of key read, with its input typed anew because the first
  // pass uses it up. Menu keys keep their case, while item keys turn a into A; the CP437 letters
  // come back unchanged from both.
  for (const auto& c : cases) {
    for (bool item : {false, true}) {
      KitFixture& kit = Start();
      for (const auto& chunk : c.chunks) kit.Type(chunk, c.gap);
      const auto& want = item ? c.item_keys : c.menu_keys;
      for (std::size_t k = 0; k < want.size(); ++k) {
        // A planted value shows that an empty result was really stored. Without it, a read that
        // left DoorKey alone could pass as a key with no text.
        kit.vars.DoorKey = "stale";
        // EndOf gives a value when the call ends the door, so having none means that the read
        // returned normally.
        ASSERT_FALSE(
            kit.EndOf([&] { item ? kit.Kit().GetItemKey() : kit.Kit().GetMenuKey(); }).has_value())
            << c.what;
        // Going through the expected keys in order also catches leftovers. For CR LF followed by
        // x, a second Enter would make the next read return the empty text where x is wanted.
        EXPECT_EQ(kit.vars.DoorKey, want[k])
            << c.what << (item ? ", item key " : ", menu key ") << k;
      }
      // Nothing may stay unread, so a swallowed sequence has to be consumed whole and leave no
      // tail for a later read.
      EXPECT_TRUE(kit.Line().InputDone()) << c.what;
    }
  }
}

TEST_F(KitKeys, GetItemKeyWaitsAtDoorRowAndDoorColAndForgetsThemAfterwards) {
  KitFixture& kit = Start();
  kit.Kit().ClearScreen();
  kit.vars.DoorText = "Your choice: ";
  kit.Kit().ShowText();
  kit.vars.DoorRow = 17;
  kit.vars.DoorCol = 42;
  kit.vars.DoorColour = 5;
  // Input is queued before the call that waits for it, since the read takes what has already been
  // typed.
  kit.Type("b");
  kit.Kit().GetItemKey();
  EXPECT_EQ(kit.vars.DoorKey, "B");
  // ScreenBefore counts typed chunks from 0 and gives the caller's screen as it stood just before
  // that chunk arrived. Index 0 is therefore the screen during the first wait.
  auto waiting = kit.ScreenBefore(0);
  EXPECT_EQ(waiting->CursorRow(), 17);
  EXPECT_EQ(waiting->CursorCol(), 42);
  // Row and column serve one read and go back to 0, so the next output is not pulled to the same
  // place. The colour checked below them stays.
  EXPECT_EQ(kit.vars.DoorRow, 0);
  EXPECT_EQ(kit.vars.DoorCol, 0);
  EXPECT_EQ(kit.vars.DoorColour, 5);
  // The key read's colour is the pen for what follows at the cursor.
  kit.vars.DoorText = "ok";
  kit.Kit().ShowText();
  // Text drawn after the last wait is still held back by the kit. DoorExit sends it, so the final
  // screen can be examined only after this call.
  ASSERT_TRUE(kit.EndOf([&] { kit.Kit().DoorExit(); }).has_value());
  const VtermScreen& screen = kit.Screen();
  // Screen rows and columns count from 1 but the row's text is indexed from 0, so column 42 is
  // index 41.
  EXPECT_EQ(screen.Row(17).substr(41, 2), "ok");
  EXPECT_EQ(screen.ForegroundAt(17, 42), 5);  // magenta
  EXPECT_TRUE(screen.BoldAt(17, 42));
}

TEST_F(KitKeys, GetMenuKeyWaitsWhereTheCursorIs) {
  KitFixture& kit = Start();
  // The position is used up by the prompt and not by the key read, which stays where the text
  // ended.
  kit.vars.DoorRow = 6;
  kit.vars.DoorCol = 10;
  kit.vars.DoorText = "Choice: ";
  kit.Kit().ShowText();
  kit.Type("q");
  kit.Kit().GetMenuKey();
  EXPECT_EQ(kit.vars.DoorKey, "q");
  EXPECT_EQ(kit.ScreenBefore(0)->CursorRow(), 6);
  // The prompt starts in column 10 and is 8 characters long with its blank, so the cursor waits in
  // column 18.
  EXPECT_EQ(kit.ScreenBefore(0)->CursorCol(), 18);
}

TEST_F(KitKeys, PressAnyKeyShowsItsPromptWhileItWaitsAndTakesItAwayAfter) {
  KitFixture& kit = Start();
  kit.vars.DoorRow = 20;
  kit.vars.DoorText = "The picture";
  kit.Kit().ShowLine();
  kit.Type("\r");
  kit.Kit().PressAnyKey();
  auto waiting = kit.ScreenBefore(0);
  // ShowLine drew on row 20 and moved on, which puts the prompt on row 21.
  EXPECT_EQ(Trimmed(*waiting, 21), "Press any key to continue...");
  ASSERT_TRUE(kit.EndOf([&] { kit.Kit().DoorExit(); }).has_value());
  const VtermScreen& after = kit.Screen();
  // RowWith gives the row number counted from 1, and 0 when no row holds the text.
  EXPECT_EQ(RowWith(after, "Press any key"), 0);
  EXPECT_EQ(Trimmed(after, 20), "The picture");
  EXPECT_TRUE(kit.Line().InputDone());
}

TEST_F(KitKeys, PressAnyKeyWithSettingThreeZeroWaitsSilently) {
  KitFixture& kit = Start();
  kit.vars.KitSetting3 = 0;
  kit.vars.DoorText = "The picture";
  kit.Kit().ShowLine();
  kit.Type("x");
  kit.Kit().PressAnyKey();
  // The search goes through the raw bytes sent and not the final screen, because a prompt that was
  // shown and then erased would be missing from the screen.
  EXPECT_EQ(kit.Line().Output().find("Press any key"), std::string::npos);
  EXPECT_TRUE(kit.Line().InputDone());
}

using KitLineInput = KitTest;

// Line input over typed bytes: what DoorKey holds and what the caller's row shows.
TEST_F(KitLineInput, TakesPrintableCharactersUpToTheLimitWithEditing) {
  struct Case {
    const char* what;
    std::int16_t limit;
    // Some literals are split after a hex escape. C++ takes every hex digit that follows, so \x08
    // directly before c would become one escape instead of Backspace and the letter c.
    std::vector<std::string> chunks;
    // The limit holds for the line as it stands, not for the keys typed. With limit 3, abc fills
    // the line, Backspace leaves ab, d fits again and e is refused, giving abd.
    std::string answer;
  } const cases[] = {
      {"a plain answer", 20, {"Jane Doe\r"}, "Jane Doe"},
      {"cut at the limit", 3, {"abcdef\r"}, "abc"},
      {"one character for y/N", 1, {"yes\r"}, "y"},
      {"Backspace edits",
       20,
       {"ab\x08"
        "c\r"},
       "ac"},
      {"Delete edits too",
       20,
       {"ab\x7f\x7f"
        "cd\r"},
       "cd"},
      {"Backspace frees room under the limit",
       3,
       {"abc\x08"
        "de\r"},
       "abd"},
      {"Backspace on an empty line",
       20,
       {"\x08\x08"
        "a\r"},
       "a"},
      {"control keys are not taken",
       20,
       {"a\x01"
        "b\tc\x1a"
        "d\r"},
       "abcd"},
      {"key sequences are swallowed", 20, {"a\x1b[D\x1b[3~\x1bOPb\r"}, "ab"},
      {"CP437 letters are printable", 20, {"Jos\x82\r"}, "Jos\x82"},
      {"Enter as LF", 20, {"ab\n"}, "ab"},
      {"Enter as CR LF leaves no Enter behind", 20, {"ab\r\n"}, "ab"},
      {"keys in many chunks", 20, {"J", "o", "\x08", "a", "\r"}, "Ja"},
      {"an empty answer", 20, {"\r"}, ""},
      {"a cursor report is no key", 20, {"a\x1b[5;7Rb\r"}, "ab"},
  };
  for (const auto& c : cases) {
    KitFixture& kit = Start();
    kit.vars.DoorRow = 8;
    kit.vars.DoorText = "Name: ";
    kit.Kit().ShowText();
    for (const auto& chunk : c.chunks) kit.Type(chunk);
    kit.Type("after");  // not part of the line
    ASSERT_FALSE(kit.EndOf([&] { kit.Kit().InputLine(c.limit); }).has_value()) << c.what;
    EXPECT_EQ(kit.vars.DoorKey, c.answer) << c.what;
    // One more key read shows where the line stopped. It must give the a of "after"; an LF left
    // over from CR LF would give the empty text instead.
    kit.Kit().GetMenuKey();
    EXPECT_EQ(kit.vars.DoorKey, "a") << c.what << ": the line took a key after Enter";
    ASSERT_TRUE(kit.EndOf([&] { kit.Kit().DoorExit(); }).has_value());
    const VtermScreen& screen = kit.Screen();
    std::string seen = "Name: " + c.answer;
    // The row is compared without its trailing blanks, so the expected text loses them too. An
    // empty answer leaves "Name:" without its blank.
    seen.erase(seen.find_last_not_of(' ') + 1);
    EXPECT_EQ(Trimmed(screen, 8), seen) << c.what;
  }
}

// The kit's answer kinds read the length and characters of their rows of the
// table of answer types: a letter only in free text, digits up to the length.
TEST_F(KitLineInput, EachAnswerKindTakesItsTypesLengthAndCharacters) {
  for (const AnswerType& type : AnswerTypes()) {
    // Stays empty for a step that none of the three kinds below covers, and such a row of the
    // table is skipped.
    std::function<void(DoorKit&)> read;
    if (type.step == AnswerStep::FreeText) read = [](DoorKit& k) { k.InputKind101(); };
    if (type.step == AnswerStep::Telephone) read = [](DoorKit& k) { k.InputKind104(); };
    if (type.step == AnswerStep::Date) read = [](DoorKit& k) { k.InputKind105(); };
    if (!read) continue;
    SCOPED_TRACE(std::string(type.code));
    KitFixture& kit = Start();
    // One letter and five digits too many are typed, so both the character filter and the length
    // are put to the test.
    kit.Type("A" + std::string(static_cast<std::size_t>(type.length) + 5, '1') + "\r");
    ASSERT_FALSE(kit.EndOf([&] { read(kit.Kit()); }).has_value());
    const std::string letter = type.step == AnswerStep::FreeText ? "A" : "";
    // An accepted letter uses up one place. With a length of 10, free text would keep A and nine
    // ones, while a kind that refuses the letter keeps ten ones.
    EXPECT_EQ(kit.vars.DoorKey, letter + std::string(type.length - letter.size(), '1'));
    ASSERT_TRUE(kit.EndOf([&] { kit.Kit().DoorExit(); }).has_value());
  }
}

TEST_F(KitLineInput, EnterEndsTheLineOnTheScreenToo) {
  KitFixture& kit = Start();
  kit.vars.DoorRow = 8;
  kit.vars.DoorCol = 5;
  kit.vars.DoorText = "Name: ";
  kit.Kit().ShowText();
  kit.Type("Al\r");
  kit.Type("x");
  kit.Kit().InputLine(std::int16_t{20});
  kit.Kit().GetMenuKey();
  // Index 1 is the wait of the menu key, after the line has ended, so it shows where Enter left
  // the cursor.
  auto screen = kit.ScreenBefore(1);
  EXPECT_EQ(Trimmed(*screen, 8), "    Name: Al");
  EXPECT_EQ(screen->CursorRow(), 9);
  // The new row starts in column 1 and not under column 5, where the prompt began.
  EXPECT_EQ(screen->CursorCol(), 1);
}

TEST_F(KitLineInput, EchoShowsEachKeyAsItIsTyped) {
  KitFixture& kit = Start();
  kit.vars.DoorText = "> ";
  kit.Kit().ShowText();
  // Three separate chunks give three waits inside one InputLine call, and so a screen to examine
  // between the keys.
  kit.Type("ab");
  kit.Type("\x08");
  kit.Type("\r");
  kit.Kit().InputLine(std::int16_t{20});
  EXPECT_EQ(Trimmed(*kit.ScreenBefore(1), 1), "> ab");
  // Two prompt characters and two letters fill columns 1 to 4, which leaves the cursor in column
  // 5. After Backspace it stands in column 4.
  EXPECT_EQ(kit.ScreenBefore(1)->CursorCol(), 5);
  EXPECT_EQ(Trimmed(*kit.ScreenBefore(2), 1), "> a");
  EXPECT_EQ(kit.ScreenBefore(2)->CursorCol(), 4);
}

// An answer that runs past column 80 goes on at the next row; Backspace
// takes it back across the row's end.
TEST_F(KitLineInput, BackspaceEditsAcrossTheEndOfARow) {
  KitFixture& kit = Start();
  kit.vars.DoorRow = 5;
  kit.vars.DoorText = std::string(77, '.') + ": ";  // the answer starts in column 80
  kit.Kit().ShowText();
  // The a lands in column 80 of row 5 and bcd goes on at the start of row 6. The four Backspaces
  // that follow must cross back over the row's end.
  kit.Type("abcd");
  kit.Type("\x08\x08\x08\x08");
  kit.Type("xy\r");
  kit.Kit().InputLine(std::int16_t{20});
  EXPECT_EQ(kit.vars.DoorKey, "xy");
  EXPECT_EQ(kit.ScreenBefore(1)->Row(6).substr(0, 3), "bcd");
  auto erased = kit.ScreenBefore(2);
  EXPECT_EQ(erased->Row(5).substr(79), " ") << "the answer is empty again";
  EXPECT_EQ(Trimmed(*erased, 6), "");
  EXPECT_EQ(erased->CursorRow(), 5);
  EXPECT_EQ(erased->CursorCol(), 80);
  ASSERT_TRUE(kit.EndOf([&] { kit.Kit().DoorExit(); }).has_value());
  const VtermScreen& screen = kit.Screen();
  // The text from index 77 covers columns 78 to 80: the colon and blank of the prompt, then the x.
  // The y wraps to row 6.
  EXPECT_EQ(screen.Row(5).substr(77), ": x");
  EXPECT_EQ(Trimmed(screen, 6), "y");
}

TEST_F(KitLineInput, SettingTwoEchoesStarsButKeepsTheAnswer) {
  KitFixture& kit = Start();
  kit.vars.KitSetting2 = 1;
  kit.vars.DoorText = "Card: ";
  kit.Kit().ShowText();
  kit.Type(
      "4111\x08"
      "2\r");
  kit.Kit().InputLine(std::int16_t{20});
  EXPECT_EQ(kit.vars.DoorKey, "4112");
  ASSERT_TRUE(kit.EndOf([&] { kit.Kit().DoorExit(); }).has_value());
  // Five digits were typed and one was taken back, so four stars remain, one for each character of
  // the answer.
  EXPECT_EQ(Trimmed(kit.Screen(), 1), "Card: ****");
  EXPECT_EQ(kit.Line().Output().find("4111"), std::string::npos);
}

TEST_F(KitLineInput, TheLimitComesFromTheNumberOrFromATextInItsPlace) {
  struct Case {
    const char* what;
    // InputLine takes a number or a text, and the typed arguments choose between them. The rows
    // bracket both ranges: as numbers 1 and 255 hold while 0 and 256 fall back to 60; as text 1
    // and 79 hold while 0 and 80 fall back, as does text that is not a plain number.
    std::function<void(DoorKit&)> read;
    std::size_t limit;
  } const cases[] = {
      {"1", [](DoorKit& k) { k.InputLine(std::int16_t{1}); }, 1},
      {"255", [](DoorKit& k) { k.InputLine(std::int16_t{255}); }, 255},
      {"0", [](DoorKit& k) { k.InputLine(std::int16_t{0}); }, 60},
      {"-5", [](DoorKit& k) { k.InputLine(std::int16_t{-5}); }, 60},
      {"256", [](DoorKit& k) { k.InputLine(std::int16_t{256}); }, 60},
      {"\"12\"", [](DoorKit& k) { k.InputLine(std::string_view("12")); }, 12},
      {"\"79\"", [](DoorKit& k) { k.InputLine(std::string_view("79")); }, 79},
      {"\"1\"", [](DoorKit& k) { k.InputLine(std::string_view("1")); }, 1},
      {"\"abc\"", [](DoorKit& k) { k.InputLine(std::string_view("abc")); }, 60},
      {"\"\"", [](DoorKit& k) { k.InputLine(std::string_view("")); }, 60},
      {"\"0\"", [](DoorKit& k) { k.InputLine(std::string_view("0")); }, 60},
      {"\"80\"", [](DoorKit& k) { k.InputLine(std::string_view("80")); }, 60},
      {"\"1 2\"", [](DoorKit& k) { k.InputLine(std::string_view("1 2")); }, 60},
      {"\"-3\"", [](DoorKit& k) { k.InputLine(std::string_view("-3")); }, 60},
      {"\"100\"", [](DoorKit& k) { k.InputLine(std::string_view("100")); }, 60},
  };
  for (const auto& c : cases) {
    KitFixture& kit = Start();
    // 300 characters are more than the largest limit of 255, so the length of the answer equals
    // the limit in force.
    kit.Type(std::string(300, 'x') + "\r");
    ASSERT_FALSE(kit.EndOf([&] { c.read(kit.Kit()); }).has_value()) << c.what;
    EXPECT_EQ(kit.vars.DoorKey.size(), c.limit) << "limit " << c.what;
  }
}

TEST_F(KitLineInput, ThePromptShowsFirstPreparedAndCentredWhenAsked) {
  struct Case {
    const char* what;
    std::string prompt;
    bool prepare;
    std::int16_t centre;
    // "Your name: " has 11 characters; the 69 columns left over give 34 blanks before it, so it
    // starts in column 35. Counting the three characters of the colour code as well would start it
    // in column 34.
    int col;           // where the prompt starts
    std::string seen;  // what row 4 shows after the answer "ok"
  } const cases[] = {
      {"at the cursor", "Name: ", false, 0, 1, "Name: ok"},
      {"centred", "Your name: ", false, 1, 35, "Your name: ok"},
      {"prepared and centred on what shows", "|12Your name: ", true, 1, 35, "Your name: ok"},
      {"codes unprepared show as text", "|12Name: ", false, 0, 1, "|12Name: ok"},
  };
  for (const auto& c : cases) {
    KitFixture& kit = Start();
    kit.vars.DoorRow = 4;
    kit.vars.DoorText = c.prompt;
    kit.vars.DoorCentre = c.centre;
    // Preparing works on the text already in DoorText, so it comes after the prompt is set and
    // before the line input shows it.
    if (c.prepare) kit.Kit().PrepareText();
    kit.Type("ok\r");
    kit.Kit().InputLine(std::int16_t{20});
    EXPECT_EQ(kit.vars.DoorKey, "ok") << c.what;
    // The line input uses up the prompt and its centring, so neither carries over to the next
    // output.
    EXPECT_EQ(kit.vars.DoorText, "") << c.what;
    EXPECT_EQ(kit.vars.DoorCentre, 0) << c.what;
    auto waiting = kit.ScreenBefore(0);
    EXPECT_EQ(waiting->CursorRow(), 4) << c.what;
    // The expected text ends in the two letters of the answer, which are not typed yet at this
    // wait. For "Name: ok" from column 1 that gives 1 + 8 - 2, column 7.
    EXPECT_EQ(waiting->CursorCol(), c.col + static_cast<int>(c.seen.size()) - 2) << c.what;
    ASSERT_TRUE(kit.EndOf([&] { kit.Kit().DoorExit(); }).has_value());
    const VtermScreen& screen = kit.Screen();
    EXPECT_EQ(Trimmed(screen, 4), std::string(c.col - 1, ' ') + c.seen) << c.what;
    if (c.prepare) {
      EXPECT_EQ(screen.ForegroundAt(4, c.col), 1) << c.what;  // |12 is bright red
      EXPECT_TRUE(screen.BoldAt(4, c.col)) << c.what;
    }
  }
}

TEST_F(KitLineInput, TheAnswerKindsTakeTheirOwnCharactersAndLengths) {
  struct Case {
    const char* what;
    void (DoorKit::*read)();
    std::string typed;
    // Refused characters take no room: "Dec 31, 91" keeps its four digits, and "555-CALL-NOW 12"
    // keeps both dashes and the blank. The first telephone number has 21 allowed characters, so
    // its last digit falls to the limit of 20.
    std::string answer;
  } const cases[] = {
      {"101 free text", &DoorKit::InputKind101, "12 Elm St., Apt #4\r", "12 Elm St., Apt #4"},
      {"101 up to 60", &DoorKit::InputKind101, std::string(70, 'w') + "\r", std::string(60, 'w')},
      {"101 printable only", &DoorKit::InputKind101,
       "a\x01"
       "b\r",
       "ab"},
      {"104 a telephone number", &DoorKit::InputKind104, "+1 (503) 555-0199 x12\r",
       "+1 (503) 555-0199 x1"},
      {"104 every allowed character", &DoorKit::InputKind104, "0123456789 -()+./xX\r",
       "0123456789 -()+./xX"},
      {"104 letters refused", &DoorKit::InputKind104, "555-CALL-NOW 12\r", "555-- 12"},
      {"104 up to 20", &DoorKit::InputKind104, std::string(25, '5') + "\r", std::string(20, '5')},
      {"105 a date", &DoorKit::InputKind105, "12/31/1991\r", "12/31/1991"},
      {"105 dashes and dots", &DoorKit::InputKind105, "31.12-91\r", "31.12-91"},
      {"105 up to 10", &DoorKit::InputKind105, "2026/12/22/09\r", "2026/12/22"},
      {"105 letters and blanks refused", &DoorKit::InputKind105, "Dec 31, 91\r", "3191"},
  };
  for (const auto& c : cases) {
    KitFixture& kit = Start();
    kit.Type(c.typed);
    ASSERT_FALSE(kit.EndOf([&] { (kit.Kit().*c.read)(); }).has_value()) << c.what;
    EXPECT_EQ(kit.vars.DoorKey, c.answer) << c.what;
    ASSERT_TRUE(kit.EndOf([&] { kit.Kit().DoorExit(); }).has_value());
    // The screen must match the answer exactly, so a refused character that was echoed by mistake
    // would show up here.
    EXPECT_EQ(Trimmed(kit.Screen(), 1), c.answer) << c.what << ": only what was taken is echoed";
  }
}

}  // namespace
}  // namespace vendaric
