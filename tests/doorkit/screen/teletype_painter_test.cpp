// The teletype for callers without ANSI: plain lines, no escape and no box
// glyph, and a line feed only ever after a carriage return.
#include "doorkit/screen/teletype_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorkit/screen/screen_writer.h"
#include "support/screen_checks.h"

namespace vendaric {
namespace {

TEST(PlainCaller, GetsLinesWithoutEscapesOrBoxGlyphs) {
  ScreenWriter writer({false, Charset::Cp437, true, 24});
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  std::string out = writer.StartBytes();
  out += writer.TakeOutput();
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  for (char ch : out) {
    const auto byte = static_cast<unsigned char>(ch);
    EXPECT_TRUE(byte == '\r' || byte == '\n' || (byte >= 0x20 && byte < 0x7F)) << int(byte);
  }
  // The lines in order, as the caller reads them.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(out.substr(start, end - start));
  }
  lines.push_back(out.substr(start));
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], " +" + std::string(76, '=') + "+");
  EXPECT_EQ(lines[1], " | The Vendaric Shop" + std::string(58, ' ') + "|");
  EXPECT_EQ(lines[3], " | A | Books and Magazines" + std::string(52, ' ') + "|");
  EXPECT_EQ(lines[13], " |===|" + std::string(63, '=') + "+========|");
  EXPECT_EQ(lines[14], " | 1 | Ordering Section" + std::string(46, ' ') + "|[ 45  ] |");
  EXPECT_EQ(lines[17], " +" + std::string(76, '=') + "+");

  // The cursor stands behind the minutes, above the head: what is written
  // there goes on where the head stands, and echo and backspace follow it.
  writer.Write("a");
  EXPECT_EQ(writer.TakeOutput(), "\r\na");
  writer.Write("b");
  EXPECT_EQ(writer.TakeOutput(), "b");
  writer.Backspace();
  EXPECT_EQ(writer.TakeOutput(), "\b \b");
  // The next screen starts on a new line.
  writer.Clear();
  writer.Write("Thank you");
  EXPECT_EQ(writer.TakeOutput(), "\r\nThank you");
}

// A teletype is only ever sent LF right after CR, so a board's CR LF for
// every LF changes nothing.
TEST(PlainCaller, EveryLineFeedFollowsACarriageReturn) {
  for (unsigned seed : {1u, 2u}) {
    ScreenWriter writer({false, Charset::Cp437, true, 24});
    RandomSession session(seed);
    std::string out = writer.StartBytes();
    for (int op = 0; op < 5000; ++op) {
      if (session.Step(writer)) out += writer.TakeOutput();
    }
    out += writer.FinishBytes();
    ASSERT_GT(out.size(), 1000u);
    for (std::size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1)) {
      ASSERT_TRUE(at > 0 && out[at - 1] == '\r') << "seed " << seed << " byte " << at;
    }
  }
}

}  // namespace
}  // namespace vendaric
