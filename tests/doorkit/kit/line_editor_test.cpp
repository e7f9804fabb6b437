// The line editor fed keys directly, on a screen writer of its own: what the
// answer holds and what the caller's screen shows as it is typed.
#include "doorkit/kit/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendaric {
namespace {

InputEvent Key(char c) { return {InputEvent::Kind::Key, c, 0, 0}; }
const InputEvent kEnter{InputEvent::Kind::Enter, 0, 0, 0};
const InputEvent kBackspace{InputEvent::Kind::Backspace, 0, 0, 0};

// "\b" stands for Backspace and "\n" for Enter in a case's keys.
std::vector<InputEvent> Events(const std::string& keys) {
  std::vector<InputEvent> events;
  for (char c : keys) events.push_back(c == '\b' ? kBackspace : c == '\n' ? kEnter : Key(c));
  return events;
}

std::string RowText(const ScreenWriter& screen, int row, int from, int to) {
  std::string text;
  for (int col = from; col <= to; ++col) text.push_back(static_cast<char>(screen.Model().At(row, col).glyph));
  return text;
}

struct Typed {
  const char* what;
  std::size_t limit;
  LineEditor::Accepts accepts;
  bool masked;
  std::string keys;
  std::string answer;
  std::string shown;  ///< row 1, columns 1-8
};

TEST(LineEditor, KeepsToItsLengthAndCharactersAndShowsWhatItKeeps) {
  // clang-format off
  const std::vector<Typed> cases = {
      {"plain text", 20, IsPrintable, false, "abc", "abc", "abc     "},
      {"at the limit", 3, IsPrintable, false, "abcdef", "abc", "abc     "},
      {"Backspace frees room", 3, IsPrintable, false, "abc\bxy", "abx", "abx     "},
      {"Backspace on an empty line", 5, IsPrintable, false, "\b\bab", "ab", "ab      "},
      {"control keys are no text", 9, IsPrintable, false, "a\x01\x1b\x7f" "b", "ab", "ab      "},
      {"a phone number", 20, IsPhoneCharacter, false, "(01) 2x3-a", "(01) 2x3-", "(01) 2x3"},
      {"a date", 10, IsDateCharacter, false, "12/ab.05-7", "12/.05-7", "12/.05-7"},
      {"masked", 9, IsPrintable, true, "pin1\b", "pin", "***     "},
      {"a CP437 letter", 9, IsPrintable, false, "\x82t\xff", "\x82t", "\x82t      "},
  };
  // clang-format on
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenWriter screen;
    LineEditor editor(screen, c.limit, c.accepts, c.masked);
    for (const InputEvent& ev : Events(c.keys)) EXPECT_FALSE(editor.Take(ev));
    EXPECT_EQ(editor.Text(), c.answer);
    EXPECT_EQ(RowText(screen, 1, 1, 8), c.shown);
    EXPECT_EQ(screen.Col(), static_cast<int>(c.answer.size()) + 1);
    EXPECT_TRUE(editor.Take(kEnter)) << "Enter ends the line";
    EXPECT_EQ(screen.Row(), 2);
    EXPECT_EQ(screen.Col(), 1);
    EXPECT_EQ(editor.Text(), c.answer);
  }
}

TEST(LineEditor, NoLineIsLongerThanTheLongestInput) {
  ScreenWriter screen;
  LineEditor editor(screen, 1000, IsPrintable, false);
  for (int i = 0; i < 300; ++i) editor.Take(Key('x'));
  EXPECT_EQ(editor.Text().size(), LineEditor::kMaxLength);
}

// An answer that runs past column 80 goes on at the next row; Backspace takes
// the character at the end of the row above away and leaves the cursor there.
TEST(LineEditor, BackspaceGoesBackOverTheEndOfARow) {
  ScreenWriter screen;
  screen.MoveTo(1, 78);
  LineEditor editor(screen, 20, IsPrintable, false);
  for (const InputEvent& ev : Events("abcd")) editor.Take(ev);
  ASSERT_EQ(screen.Row(), 2);
  EXPECT_EQ(RowText(screen, 1, 78, 80), "abc");
  editor.Take(kBackspace);  // the d on row 2
  EXPECT_EQ(screen.Row(), 2);
  EXPECT_EQ(screen.Col(), 1);
  editor.Take(kBackspace);  // the c in column 80
  EXPECT_EQ(editor.Text(), "ab");
  EXPECT_EQ(RowText(screen, 1, 78, 80), "ab ");
  EXPECT_EQ(screen.Row(), 1);
  EXPECT_EQ(screen.Col(), 80);
  editor.Take(Key('z'));
  EXPECT_EQ(RowText(screen, 1, 78, 80), "abz");
  EXPECT_EQ(editor.Text(), "abz");
}

}  // namespace
}  // namespace vendaric
