// The painter against an independent terminal (libvterm): random sessions
// painted by difference against full paints, the scroll region of a 24-row
// model on a 25-row terminal, and the end of the call.
#include "doorkit/screen/painter.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/screen/screen_writer.h"
#include "support/sanitized.h"
#include "support/screen_checks.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

struct SessionCase {
  const char* name;
  TerminalOptions options;
};

class RandomSessionTest : public testing::TestWithParam<SessionCase> {};

TEST_P(RandomSessionTest, DifferenceAndFullPaintShowTheModel) {
  const TerminalOptions options = GetParam().options;
  // Under the sanitizers every paint costs many times as much; a quarter of
  // the operations still meets every kind of step thousands of times.
  const int operations = kSanitized ? 2500 : 10000;
  for (unsigned seed : {1u, 2u, 3u}) {
    ScreenWriter writer(options);
    VtermScreen by_difference(options.rows, 80, WireOf(options.charset));
    // The same bytes behind a board that sends every LF as CR LF.
    VtermScreen behind_board(options.rows, 80, WireOf(options.charset));
    const std::string start = writer.StartBytes();
    by_difference.Feed(start);
    behind_board.Feed(LineFeedsAsCrLf(start));
    RandomSession session(seed);
    int waits = 0;
    for (int op = 0; op < operations; ++op) {
      if (!session.Step(writer)) continue;
      ++waits;
      const std::string out = writer.TakeOutput();
      by_difference.Feed(out);
      behind_board.Feed(LineFeedsAsCrLf(out));
      ASSERT_TRUE(ShowsModel(by_difference, writer.Model())) << "seed " << seed << " op " << op;
      ASSERT_TRUE(ShowsModel(behind_board, writer.Model()))
          << "LF as CR LF, seed " << seed << " op " << op;
      // A fresh painter paints the same model in full on a fresh terminal.
      Painter fresh(options);
      VtermScreen full(options.rows, 80, WireOf(options.charset));
      full.Feed(fresh.Start());
      full.Feed(fresh.Paint(writer.Model()));
      ASSERT_TRUE(ShowsModel(full, writer.Model())) << "seed " << seed << " op " << op;
    }
    EXPECT_GT(waits, operations / 10);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Wires, RandomSessionTest,
    testing::Values(SessionCase{"Cp437", {true, Charset::Cp437, true, 24}},
                    SessionCase{"Utf8", {true, Charset::Utf8, true, 24}},
                    SessionCase{"FullRepaintAfterClear", {true, Charset::Cp437, false, 24}},
                    SessionCase{"TwentyFiveRows", {true, Charset::Cp437, true, 25}},
                    SessionCase{"Cp437WithRepeat", {true, Charset::Cp437, true, 24, true}},
                    SessionCase{"Utf8WithRepeat", {true, Charset::Utf8, true, 24, true}}),
    [](const testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

TEST(Scrolling, TwentyFourRowModelOnATwentyFiveRowTerminal) {
  // The scroll region keeps row 25 out of the picture, so the terminal
  // scrolls exactly as the model does.
  // Scrolling line feeds land the same behind a board that sends LF as CR LF.
  for (bool crlf : {false, true}) {
    SCOPED_TRACE(crlf ? "LF as CR LF" : "LF as sent");
    auto wire = [crlf](const std::string& bytes) { return crlf ? LineFeedsAsCrLf(bytes) : bytes; };
    ScreenWriter writer;
    VtermScreen term(25, 80);
    term.Feed(wire(writer.StartBytes()));
    writer.Clear();
    term.Feed(wire(writer.TakeOutput()));
    for (int i = 1; i <= 40; ++i) {
      writer.SetColour(i % 8);
      // Some lines start at the column where the last paint left the cursor.
      writer.Write(std::string(i % 7 == 1 ? 7 : 0, ' ') + "line " + std::to_string(i));
      // Sent before the new line, so the next scroll starts away from column 1.
      if (i % 7 == 0) term.Feed(wire(writer.TakeOutput()));
      writer.NewLine();
    }
    term.Feed(wire(writer.TakeOutput()));
    EXPECT_TRUE(ShowsModel(term, writer.Model()));
    // Forty lines and a new line after each: lines 18 to 40 remain.
    EXPECT_EQ(term.Row(1).substr(0, 8), "line 18 ");
    EXPECT_EQ(term.Row(25), std::string(80, ' '));
  }
}

TEST(Finish, LeavesPlainAttributesAndTheCursorBelowThePicture) {
  ScreenWriter writer;
  VtermScreen term(25, 80);
  term.Feed(writer.StartBytes());
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  term.Feed(writer.FinishBytes());
  EXPECT_EQ(term.CursorRow(), 19);
  EXPECT_EQ(term.CursorCol(), 1);
  term.Feed("x");
  EXPECT_EQ(term.ForegroundAt(19, 1), 7);
  EXPECT_FALSE(term.BoldAt(19, 1));
}

}  // namespace
}  // namespace vendaric
