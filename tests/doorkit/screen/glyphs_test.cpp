// Every glyph as each wire carries it: UTF-8's pictures, Latin-1 without a
// C1 byte, the 7-bit wire, and control bytes that never reach a CP437 wire.
#include "doorkit/screen/glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "doorkit/base/cp437.h"
#include "doorkit/screen/screen_writer.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

TEST(Utf8Caller, GlyphsDecodeToTheirPictures) {
  ScreenWriter writer({true, Charset::Utf8, true, 24});
  VtermScreen term(24, 80, VtermScreen::Wire::Utf8);
  term.Feed(writer.StartBytes());
  writer.Clear();
  writer.SetColour(3);
  writer.Write("\xC9\xCD\xBB \xB0\xB1\xB2\xDB \x82t\xE9 \x9C");
  writer.MoveTo(2, 1);
  writer.Write("\x01\x03\x1b\x07");  // control bytes show as the PC's pictures
  const std::string out = writer.TakeOutput();
  term.Feed(out);
  EXPECT_EQ(term.Row(1).substr(0, 15), "\xC9\xCD\xBB \xB0\xB1\xB2\xDB \x82t\xE9 \x9C ");
  EXPECT_EQ(term.Row(2).substr(0, 4), "\x01\x03\x1b\x07");
  EXPECT_NE(out.find("\xE2\x95\x94"), std::string::npos);  // U+2554 for 0xC9
  EXPECT_EQ(out.find('\x07'), std::string::npos);
}

/// The one byte a plain wire sends for a glyph; -1 (a failure) when it sends
/// none or more, which would shift every cell after it.
int OneWireByte(int glyph, Charset wire) {
  std::string out;
  AppendWireGlyph(out, static_cast<std::uint8_t>(glyph), wire);
  EXPECT_EQ(out.size(), 1u) << glyph;
  return out.size() == 1 ? static_cast<unsigned char>(out[0]) : -1;
}

// An 8-bit terminal that takes 0x80-0x9F as C1 controls: no glyph ever goes
// out as such a byte; letters arrive as their ISO 8859-1 selves, the frame
// in plain glyphs, and an 8-bit libvterm that follows ECMA-48 shows it so.
TEST(Latin1Caller, NoGlyphIsAC1ByteAndTheFrameIsPlain) {
  for (int glyph = 0; glyph < 256; ++glyph) {
    const int byte = OneWireByte(glyph, Charset::Latin1);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) << glyph;
    // A letter sent as itself is read back as the same CP437 glyph.
    if (byte >= 0xA0) {
      EXPECT_EQ(UnicodeToCp437(byte), glyph) << glyph;
    }
  }
  ScreenWriter writer({true, Charset::Latin1, true, 24});
  VtermScreen term(24, 80, VtermScreen::Wire::Latin1);
  term.Feed(writer.StartBytes());
  writer.Clear();
  writer.SetColour(3);
  writer.Write("\xC9\xCD\xBB \xB3 \xB0\xDB Ren\x82" "e 3\xAB-inch \x9C \xE3");
  const std::string out = writer.TakeOutput();
  term.Feed(out);
  EXPECT_EQ(term.Row(1).substr(0, 27), "+=+ | ## Ren\x82" "e 3\xAB-inch \x9C ? ");
}

// The 7-bit wire, for a terminal the probe could not tell: every glyph is one
// byte from 0x20 to 0x7E, so the model's columns hold; letters lose their
// accents, the frame is the Latin-1 wire's plain one, the rest is '?'.
TEST(AsciiCaller, EveryGlyphIsOnePrintableAsciiByte) {
  for (int glyph = 0; glyph < 256; ++glyph) {
    const int byte = OneWireByte(glyph, Charset::Ascii);
    EXPECT_TRUE(byte >= 0x20 && byte <= 0x7E) << glyph;
    if (glyph >= 0x20 && glyph < 0x7F) {
      EXPECT_EQ(byte, glyph);
    }
  }
  const struct {
    std::uint8_t glyph;
    char sent;
  } letters[] = {{0x80, 'C'}, {0x81, 'u'}, {0x82, 'e'}, {0x8E, 'A'}, {0x90, 'E'}, {0x94, 'o'}, {0x98, 'y'},
                 {0x9A, 'U'}, {0xA4, 'n'}, {0xA5, 'N'}, {0x91, '?'}, {0xE1, '?'}, {0x9C, '?'}, {0xAB, '?'}};
  for (const auto& l : letters) EXPECT_EQ(AsciiGlyph(l.glyph), l.sent) << static_cast<int>(l.glyph);
  ScreenWriter writer({true, Charset::Ascii, true, 24});
  VtermScreen term;
  term.Feed(writer.StartBytes());
  writer.Clear();
  writer.SetColour(3);
  writer.Write("\xC9\xCD\xBB \xB3 \xB0\xDB J\x94rg M\x81ller 3\xAB-inch \x9C \xE3");
  term.Feed(writer.TakeOutput());
  EXPECT_EQ(term.Row(1).substr(0, 33), "+=+ | ## Jorg Muller 3?-inch ? ? ");
}

TEST(Cp437Caller, ControlBytesInTextNeverReachTheWire) {
  ScreenWriter writer;
  writer.Clear();
  writer.Write("a\x1b[2Jb\x07\x0d\x0a\x08z\x7f");
  const std::string out = writer.TakeOutput();
  VtermScreen term;
  term.Feed(out);
  EXPECT_EQ(term.Row(1).substr(0, 13), "a.[2Jb....z. ");
  EXPECT_EQ(out.find('\x07'), std::string::npos);
  EXPECT_EQ(out.find('\x7f'), std::string::npos);
}

}  // namespace
}  // namespace vendaric
