// The key decoder: byte streams against the key events expected, each stream
// also fed whole and byte by byte; then the lone ESC and its expiry.
#include "doorkit/input/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vendaric {
namespace {

using namespace std::string_literals;

/// Events as text: keys as themselves (printable ASCII) or <hex>, and
/// <Enter>, <BS>, <CPR row;col>.
std::string Describe(KeyDecoder& decoder) {
  std::string out;
  InputEvent event;
  while (decoder.Next(event)) {
    char text[32];
    switch (event.kind) {
      case InputEvent::Kind::Enter:
        out += "<Enter>";
        break;
      case InputEvent::Kind::Backspace:
        out += "<BS>";
        break;
      case InputEvent::Kind::CursorReport:
        snprintf(text, sizeof text, "<CPR %d;%d>", event.row, event.col);
        out += text;
        break;
      case InputEvent::Kind::Key: {
        const auto byte = static_cast<unsigned char>(event.key);
        if (byte >= 0x20 && byte < 0x7F && byte != '<') {
          out += static_cast<char>(byte);
        } else {
          snprintf(text, sizeof text, "<%02X>", byte);
          out += text;
        }
        break;
      }
    }
  }
  return out;
}

/// Feeds the pieces in turn; the kit's short wait after a lone ESC passes at the end.
std::string Decode(const std::vector<std::string>& pieces) {
  KeyDecoder decoder;
  for (const auto& piece : pieces) decoder.Feed(piece);
  if (decoder.PendingSequence()) decoder.ExpireSequence();
  return Describe(decoder);
}

struct DecodeCase {
  const char* name;
  std::vector<std::string> chunks;  ///< as the line hands them over
  std::string events;
};

// Note: "\x1B" "A" is written apart because "\x1BA" would be one hex escape.
// clang-format off
const std::vector<DecodeCase> kCases = {
    {"plain keys", {"aZ9 q"}, "aZ9 q"},
    {"Enter as CR, LF, CR LF and CR NUL", {"a\r", "b\n", "c\r\n", "d\r\0e"s},
     "a<Enter>b<Enter>c<Enter>d<Enter>e"},
    {"CR, then LF in the next read, is one Enter", {"\r", "\n"}, "<Enter>"},
    {"CR, then NUL in the next read, is one Enter", {"x\r", "\0"s, "y"}, "x<Enter>y"},
    {"each press is an Enter: CR, CR LF, LF", {"\r\r\n\n"}, "<Enter><Enter><Enter>"},
    {"NUL is ignored", {"a\0\0b"s}, "ab"},
    {"BS and DEL are Backspace", {"ab\x08\x7F"}, "ab<BS><BS>"},
    {"control keys are keys", {"\t\x03\x11"}, "<09><03><11>"},
    {"cursor keys", {"x\x1B[Ay\x1B[B\x1B[C\x1B[D"}, "xy"},
    {"application cursor keys", {"\x1BOA\x1BOD"}, ""},
    {"xterm function keys, with modifiers", 
     {"\x1BOP\x1BOS\x1B[15~\x1B[24~\x1B[1;5A\x1B[3;2~k"}, "k"},
    {"VT220 and rxvt editing and function keys", {"\x1B[11~\x1B[2$\x1B[7^\x1B[a"}, ""},
    {"Linux console F1 to F5", {"\x1B[[A\x1B[[E!"}, "!"},
    {"SyncTERM keys", {"\x1B[H\x1B[K\x1B[V\x1B[U\x1B[@\x1BOt"}, ""},
    {"old xterm modifier inside SS3", {"\x1BO5P1"}, "1"},
    {"VT52 cursor keys", {"\x1B" "A\x1B" "D2"}, "2"},
    {"cursor-position report", {"\x1B[12;40R\x1B[1;1Rz"}, "<CPR 12;40><CPR 1;1>z"},
    {"look-alikes of a position report are swallowed", 
     {"\x1B[12R\x1B[?12;40R\x1B[99999;1R\x1B[0;5R\x1B[;5R\x1B[1;2;3R"}, ""},
    {"a parameter list too long to be a report", {"\x1B[" + std::string(40, '1') + ";1Rb"},
     "b"},
    {"ESC before another ESC is a key", {"\x1B\x1B[A"}, "<1B>"},
    {"ESC before Enter is a key", {"\x1B\r"}, "<1B><Enter>"},
    {"lone ESC is a key once the wait passes", {"q\x1B"}, "q<1B>"},
    {"a sequence broken by a control byte gives that byte", {"\x1B[1\r"}, "<Enter>"},
    {"a sequence cut short at the end is dropped", {"a\x1B[1;"}, "a"},
    {"CP437 bytes as they come", {"\xE9\x82\xFF"}, "<E9><82><FF>"},
    {"a CP437 caller's accented letters", {"Jos\x82 M\x81ller"}, "Jos<82> M<81>ller"},
    {"box lines typed on a CP437 wire", {"\xB3\xB3\xC4\xC4"}, "<B3><B3><C4><C4>"},
    // A pair that happens to be well-formed UTF-8 is read as UTF-8: this one
    // (U+037B) has no CP437 glyph and goes, as it would on a UTF-8 wire.
    {"box lines that spell UTF-8 with no CP437 glyph", {"\xCD\xBB"}, ""},
    {"a CP437 lead-like key waits for its wait", {"\xE1"}, "<E1>"},
    {"a CP437 lead-like key, then others", {"\xE1" "a\xE1\x81" "x\xE2\x94\r"},
     "<E1>a<E1><81>x<E2><94><Enter>"},

    // A UTF-8 caller behind a board that converts only the door's output.
    {"UTF-8 is read as its letters", {"Jos\xC3\xA9 M\xC3\xBCller"},
     "Jos<82> M<81>ller"},
    {"UTF-8 split between reads", {"\xC3", "\xA9\xE2\x94", "\x82"},
     "<82><B3>"},
    // The same bytes as a CP437 caller's box corner and not-sign: read as the
    // letter, since no name or address holds that pair and UTF-8 callers are many.
    {"a CP437 caller's \"├⌐\" is the UTF-8 e-acute",  {"\xC3\xA9"}, "<82>"},
    {"UTF-8 with no CP437 glyph is dropped", 
     {"a\xE2\x82\xAC" "b\xF0\x9F\x98\x80" "c\xE2\x98\xBA" "d"}, "abcd"},
    {"no well-formed UTF-8: the CP437 keys", 
     {"\xC1\xA9\xE0\x83\xA9"          // overlong forms of e-acute
      "\xED\xA0\x80\xF4\x90\x80\x80"  // a surrogate, beyond U+10FFFF
      "\xF5\x80\xFF\xC3\x1B[Ax"},      // no lead byte; a lead broken by an escape sequence
     "<C1><A9><E0><83><A9><ED><A0><80><F4><90><80><80><F5><80><FF><C3>x"},

    {"UTF-8 mapped to CP437", {"\xC3\xA9\xE2\x94\x82\xC2\xA0"}, "<82><B3><FF>"},
    {"UTF-8 of glyphs in CP437's control range is dropped",
     {"x\xE2\x98\xBA\xE2\x99\xAA\xE2\x8C\x82y"}, "xy"},
    // A terminal without UTF-8 behind a head that says UTF8 types its
    // accented letters in code page 437: each byte is its letter.
    {"a CP437 lead byte before a letter is two letters", {"\xE1" "e"}, "<E1>e"},
    {"CP437 letters among UTF-8 ones", {"J\x94rg M\x81ller \xC3\xA9\x80" "a\xC3" "z"},
     "J<94>rg M<81>ller <82><80>a<C3>z"},
    {"UTF-8 between CR and LF: two Enters", {"\r\xC3\xA9\n"}, "<Enter><82><Enter>"},
    {"7-bit input", {"Hello\r"}, "Hello<Enter>"},

    // Cursor reports in 8-bit form, from terminals that send C1 controls.
    {"an 8-bit cursor report", {"\x9B" "12;40R" "z"}, "<CPR 12;40>z"},
    {"an 8-bit cursor report in UTF-8", {"\xC2\x9B" "1;2R" "z"}, "<CPR 1;2>z"},
    {"an 8-bit cursor key in UTF-8 is swallowed", {"\xC2\x9B" "A" "z"}, "z"},
    {"a lone cent sign is a key", {"\x9B"}, "<9B>"},
    {"a cent sign and the keys after it", {"\x9B" "5 x\x9B" "R\x9B" "12\r"},
     "<9B>5 x<9B>R<9B>12<Enter>"},
    {"a cent sign before digits longer than a report", {"\x9B" "1234567890R"}, "<9B>1234567890R"},
};
// clang-format on

TEST(KeyDecoder, StreamsGiveTheExpectedEventsHoweverTheyAreSplit) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.chunks), c.events) << "in the chunks given";
    std::string all;
    for (const auto& chunk : c.chunks) all += chunk;
    EXPECT_EQ(Decode({all}), c.events) << "in one read";
    std::vector<std::string> bytes;
    for (char b : all) bytes.emplace_back(1, b);
    EXPECT_EQ(Decode(bytes), c.events) << "byte by byte";
  }
}

TEST(KeyDecoder, LoneEscapeWaitsUntilTheKitLetsItGo) {
  KeyDecoder decoder;
  decoder.Feed("\x1B");
  EXPECT_TRUE(decoder.PendingSequence());
  EXPECT_EQ(Describe(decoder), "") << "not a key yet: a cursor key may be on its way";
  decoder.Feed("[A");
  EXPECT_FALSE(decoder.PendingSequence());
  EXPECT_EQ(Describe(decoder), "");

  decoder.Feed("\x1B");
  decoder.ExpireSequence();
  EXPECT_FALSE(decoder.PendingSequence());
  EXPECT_EQ(Describe(decoder), "<1B>");
  decoder.Feed("[A");
  EXPECT_EQ(Describe(decoder), "[A") << "after the wait the bytes are the caller's own keys";

  decoder.Feed("\x1B[2");
  EXPECT_TRUE(decoder.PendingSequence());
  decoder.ExpireSequence();
  decoder.ExpireSequence();
  decoder.Feed("x");
  EXPECT_EQ(Describe(decoder), "x") << "an unfinished sequence is no key";
}

TEST(KeyDecoder, UnfinishedUtf8WaitsLikeAnEscape) {
  KeyDecoder cp437;
  cp437.Feed("\xE2\x94");
  EXPECT_TRUE(cp437.PendingSequence());
  EXPECT_EQ(Describe(cp437), "") << "the rest of a UTF-8 letter may be on its way";
  cp437.ExpireSequence();
  EXPECT_FALSE(cp437.PendingSequence());
  EXPECT_EQ(Describe(cp437), "<E2><94>") << "after the wait, a CP437 caller's own keys";

  // The wire's character set changes (the terminal probe) with a lead waiting:
  // the lead is read as the wire it came on.
  KeyDecoder probed;
  probed.Feed("\xC3");
  probed.SetWire(Charset::Latin1);
  probed.Feed("\xA9");
  EXPECT_EQ(Describe(probed), "<C3>");
}

// While the kit still waits for answers to its cursor questions, a report
// cut by the kit's wait is the first piece of one: the rest is swallowed
// when it comes, and only bytes that cannot end a report are keys again.
// Pieces are fed in turn; "|" between them is the kit's wait running out.
TEST(KeyDecoder, ThePiecesOfALateReportAreNeverKeys) {
  struct Case {
    const char* name;
    bool report_expected;
    std::vector<std::string> pieces;  ///< "|" is a wait that ran out
    std::string events;
  } const cases[] = {
      {"a report cut after its row", true, {"\x1B[1;", "|", "4R", "k"}, "k"},
      {"a report cut after ESC [", true, {"\x1B[", "|", "|", "12;40R", "k"}, "k"},
      {"a report cut after each byte", true, {"\x1B[", "|", "2", "|", "5", "|", ";", "|", "2", "|", "R"}, ""},
      {"a key after the cut piece is a key", true, {"\x1B[1;", "|", "q1"}, "q1"},
      {"a report's tail no longer than a report", true, {"\x1B[", "|", "1234;12345"}, "5"},
      {"no report expected: the rest is the caller's", false, {"\x1B[1;", "|", "4R"}, "4R"},
      {"no more reports expected: the swallowing stops", true, {"\x1B[1;", "|", "{stop}", "4R"}, "4R"},
      {"a lone ESC is still a key", true, {"\x1B", "|", "a"}, "<1B>a"},
      {"a cursor key is no report", true, {"\x1B[A", "|", "4"}, "4"},
      {"an 8-bit report cut after its row", true, {"\x9B" "1;", "|", "3R", "k"}, "k"},
      {"no report expected: a cent sign and digits", false, {"\x9B" "1;", "|", "3R"}, "<9B>1;3R"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    bool expected = c.report_expected;
    for (const auto& piece : c.pieces) {
      if (piece == "|") {
        decoder.ExpireSequence(expected);
      } else if (piece == "{stop}") {
        expected = false;
        decoder.ExpireSequence(expected);
      } else {
        decoder.Feed(piece);
      }
    }
    EXPECT_EQ(Describe(decoder), c.events);
  }
}

// What was on its way before the kit asked anything is no answer: a report
// begun before, and finished after, is dropped; the next one counts.
TEST(KeyDecoder, AReportBegunBeforeTheQuestionIsDropped) {
  for (const std::string begun : {"\x1B", "\x1B[", "\x1B[25;"}) {
    SCOPED_TRACE(testing::PrintToString(begun));
    KeyDecoder decoder;
    decoder.Feed("k" + begun);
    decoder.DiscardPendingReport();
    decoder.Feed(std::string("\x1B[25;2R").substr(begun.size()) + "\x1B[1;3R");
    EXPECT_EQ(Describe(decoder), "k<CPR 1;3>");
  }
  KeyDecoder decoder;
  decoder.DiscardPendingReport();  // nothing begun: the next report counts
  decoder.Feed("\x1B[1;3R");
  EXPECT_EQ(Describe(decoder), "<CPR 1;3>");
}

// An 8-bit ISO 8859-1 terminal's keys: its letters become their CP437
// glyphs, its C1 controls and letters CP437 lacks are dropped.
TEST(KeyDecoder, Latin1KeysBecomeTheirCp437Glyphs) {
  KeyDecoder decoder;
  decoder.SetWire(Charset::Latin1);
  decoder.Feed("Ren\xE9\x80\x9B\xBD\xA4x\xFF\xA0");
  EXPECT_EQ(Describe(decoder), "Ren<82><AB>x<98><FF>");
  // 0x9B is the terminal's CSI: a report in 8-bit form, or a key swallowed.
  decoder.Feed("\x9B" "3;1R" "\x9B" "A" "k");
  EXPECT_EQ(Describe(decoder), "<CPR 3;1>k");
}

}  // namespace
}  // namespace vendaric
