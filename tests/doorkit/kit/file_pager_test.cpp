// The file pager on a screen writer of its own, read back by an independent
// terminal: screenfuls, the More prompt, Q, no pauses, the end-of-file byte.
#include "doorkit/kit/file_pager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>

#include "support/vterm_screen.h"

namespace vendaric {
namespace {

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

int RowWith(const VtermScreen& screen, const std::string& text) {
  for (int r = 1; r <= screen.Rows(); ++r) {
    if (screen.Row(r).find(text) != std::string::npos) return r;
  }
  return 0;
}

constexpr char kMore[] = "-- More --";

// The pager with a scripted caller: each prompt takes the next key, and what
// the caller saw at each prompt is kept.
class Paging {
 public:
  explicit Paging(std::string keys = "")
      : keys_(keys.begin(), keys.end()),
        pager_(
            screen_,
            [this] {
              Send(screen_.TakeOutput());
              at_prompt.push_back(Row(24));
              at_prompt_row1.push_back(Row(1));
              const char key = keys_.empty() ? ' ' : keys_.front();
              if (!keys_.empty()) keys_.pop_front();
              return InputEvent{InputEvent::Kind::Key, key, 0, 0};
            },
            [this](std::string painted) {
              ++kept;
              Send(painted);
            }) {}

  void Show(const std::string& content, bool pause = true) {
    pager_.Show(content, pause);
    Send(screen_.TakeOutput());
  }
  std::string Row(int r) const { return term_.Row(r); }
  const VtermScreen& Term() const { return term_; }
  const std::string& Wire() const { return wire_; }

  std::vector<std::string> at_prompt;       // row 24 at each prompt
  std::vector<std::string> at_prompt_row1;  // row 1 at each prompt
  int kept = 0;

 private:
  void Send(const std::string& bytes) {
    wire_ += bytes;
    term_.Feed(bytes);
  }

  ScreenWriter screen_;
  VtermScreen term_;
  std::string wire_;
  std::deque<char> keys_;
  FilePager pager_;
};

TEST(FilePager, OneScreenAtATimeUntilTheEndOrQ) {
  const struct {
    const char* what;
    int lines;
    const char* keys;
    std::size_t prompts;
    int last_shown;  // the last line the caller was sent
  } cases[] = {
      {"a short file", 10, "", 0, 10},
      {"exactly a screenful", 23, "", 0, 23},
      {"one line more", 24, " ", 1, 24},
      {"any key goes on", 60, " \r", 2, 60},
      {"q stops at the first prompt", 60, "q", 1, 23},
      {"Q stops at the second", 60, " Q", 2, 46},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Paging paging(c.keys);
    paging.Show(Lines(1, c.lines));
    ASSERT_EQ(paging.at_prompt.size(), c.prompts);
    for (std::size_t k = 0; k < c.prompts; ++k) {
      EXPECT_NE(paging.at_prompt[k].find(kMore), std::string::npos) << paging.at_prompt[k];
      EXPECT_EQ(paging.at_prompt_row1[k].rfind("line " + std::to_string(1 + 23 * k) + " ", 0), 0u)
          << paging.at_prompt_row1[k];
    }
    // The caller's screen ends at the last line shown; nothing after it came.
    const int row = RowWith(paging.Term(), "line " + std::to_string(c.last_shown) + " ");
    EXPECT_EQ(row, std::min(c.last_shown, 23));
    EXPECT_EQ(RowWith(paging.Term(), "line " + std::to_string(c.last_shown + 1) + " "), 0);
    EXPECT_EQ(RowWith(paging.Term(), kMore), 0) << "the prompt is taken away";
  }
}

TEST(FilePager, WithoutPausesEveryScreenfulIsKeptForTheWire) {
  Paging paging;
  paging.Show(Lines(1, 60), false);
  EXPECT_TRUE(paging.at_prompt.empty());
  EXPECT_EQ(paging.kept, 2);
  // The first screenful went out as it stood before it scrolled away; the
  // caller's screen ends with the last one.
  for (int n = 1; n <= 23; ++n) {
    EXPECT_NE(paging.Wire().find("line " + std::to_string(n) + "\r\n"), std::string::npos) << n;
  }
  EXPECT_EQ(RowWith(paging.Term(), "line 38 "), 1);
  EXPECT_EQ(RowWith(paging.Term(), "line 60 "), 23);
  EXPECT_EQ(paging.Wire().find(kMore), std::string::npos);
}

TEST(FilePager, TheEndOfFileByteEndsTheFile) {
  Paging paging;
  paging.Show("Picture\r\n\x1A" + Lines(1, 40));
  EXPECT_TRUE(paging.at_prompt.empty());
  EXPECT_EQ(paging.Wire().find("line 1"), std::string::npos);
  EXPECT_EQ(paging.Row(1).rfind("Picture", 0), 0u);
}

TEST(FilePager, TheFilesOwnColourGoesOnAfterThePrompt) {
  Paging paging(" ");
  paging.Show("\x1b[1;33m" + Lines(1, 30));
  const int row = RowWith(paging.Term(), "line 30");
  ASSERT_NE(row, 0);
  EXPECT_EQ(paging.Term().ForegroundAt(row, 1), 3);
  EXPECT_TRUE(paging.Term().BoldAt(row, 1));
}

}  // namespace
}  // namespace vendaric
