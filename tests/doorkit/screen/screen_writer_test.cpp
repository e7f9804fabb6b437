// The writer's reader of shown files: codes it does not follow go out raw and
// leave the screen unknown, broken ones never do, a plain caller gets none,
// and a text file's lines keep their columns behind every board.
#include "doorkit/screen/screen_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/screen/ansi_codes.h"
#include "support/screen_checks.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

TEST(RawAnsiCodes, AnUnfollowedCodeForcesAFullRepaintAtTheNextClear) {
  ScreenWriter writer;
  VtermScreen term;
  term.Feed(writer.StartBytes());
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  term.Feed(writer.TakeOutput());

  // A file with a code the reader does not follow (underline): it goes out
  // raw, in place, after the text before it.
  writer.Clear();
  writer.ShowFileBytes("Art\x1b[4munder\x1b[0m\r\nnext");
  std::string out = writer.TakeOutput();
  const auto raw = out.find("\x1b[4m");
  ASSERT_NE(raw, std::string::npos);
  EXPECT_LT(out.find("Art"), raw);
  EXPECT_GT(out.find("under"), raw);
  term.Feed(out);
  EXPECT_EQ(term.Row(1).substr(0, 9), "Artunder ");
  EXPECT_EQ(term.Row(2).substr(0, 5), "next ");

  // The same menu again: not a difference but a full clear and paint.
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  out = writer.TakeOutput();
  EXPECT_NE(out.find(ClearAll()), std::string::npos);
  term.Feed(out);
  EXPECT_TRUE(ShowsModel(term, writer.Model()));
  EXPECT_FALSE(term.ReverseAt(4, 4));

  // From then on differences again.
  DrawMenu(writer, "The Vendaric Shop", kDepartments);
  EXPECT_LE(writer.TakeOutput().size(), 20u);
}

TEST(RawAnsiCodes, ASequenceWithItsBytesOutOfOrderIsDroppedWhole) {
  // Parameter bytes after an intermediate byte: no terminal reads it alike,
  // so it never goes out raw; a well-formed unfollowed code still does.
  ScreenWriter writer;
  writer.Clear();
  writer.ShowFileBytes("a\x1b[ -25tb\x1b[?25l");
  const std::string out = writer.TakeOutput();
  EXPECT_EQ(out.find("\x1b[ -"), std::string::npos);
  EXPECT_EQ(out.find("25t"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
  VtermScreen term;
  term.Feed(out);
  EXPECT_EQ(term.Row(1).substr(0, 3), "ab ");
}

TEST(RawAnsiCodes, APlainCallerNeverGetsThem) {
  ScreenWriter writer({false, Charset::Cp437, true, 24});
  writer.Clear();
  writer.ShowFileBytes(
      "\x1b[1;33mTitle\x1b[?25l\x1b[4m\x1b"
      "7 text\r\n\x1b[2Cend");
  const std::string out = writer.TakeOutput();
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out, "Title text\r\n  end");
}

// Shown text files with LF-only or CR LF line ends, indented lines and tabs
// land where the file puts them, also behind a board that sends LF as CR LF.
TEST(ShownTextFile, IndentedLinesKeepTheirColumnBehindEveryBoard) {
  const std::string lines[] = {"Heron Modem", "    four in", "\tone tab", "  two in", "", "      six"};
  for (const char* end : {"\n", "\r\n"}) {
    std::string file;
    for (const std::string& line : lines) file += line + end;
    for (bool crlf : {false, true}) {
      SCOPED_TRACE(std::string(end[0] == '\n' ? "LF-only file" : "CR LF file") +
                   (crlf ? ", LF as CR LF" : ", LF as sent"));
      auto wire = [crlf](const std::string& bytes) { return crlf ? LineFeedsAsCrLf(bytes) : bytes; };
      ScreenWriter writer;
      VtermScreen term;
      term.Feed(wire(writer.StartBytes()));
      // A screen the file then paints over, so the painter sends differences.
      writer.Clear();
      writer.Write(std::string(40, 'x'));
      term.Feed(wire(writer.TakeOutput()));
      writer.Clear();
      writer.ShowFileBytes(file);
      term.Feed(wire(writer.TakeOutput()));
      EXPECT_TRUE(ShowsModel(term, writer.Model()));
      EXPECT_EQ(term.Row(2).substr(0, 11), "    four in");
      EXPECT_EQ(term.Row(3).substr(0, 16), "        one tab ");
      EXPECT_EQ(term.Row(6).substr(0, 10), "      six ");
      term.Feed(wire(writer.FinishBytes()));
      EXPECT_EQ(term.CursorRow(), 7);
      EXPECT_EQ(term.CursorCol(), 1);
    }
  }
}

}  // namespace
}  // namespace vendaric
