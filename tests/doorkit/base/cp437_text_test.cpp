// A text file the sysop saved, read as code page 437: a UTF-8 file with its
// byte-order mark or without, and a file in code page 437 that must stay as it is.
#include <gtest/gtest.h>

#include <string>

#include "doorkit/base/cp437.h"

namespace vendaric {
namespace {

struct TextCase {
  const char* what;
  std::string file;
  std::string read;
};

const TextCase kTextCases[] = {
    {"a byte-order mark before ASCII", "\xEF\xBB\xBF\"\"\r\nAUTO\r\n", "\"\"\r\nAUTO\r\n"},
    {"UTF-8 letters with their CP437 glyphs", "Caf\xC3\xA9 M\xC3\xBCnchen \xC2\xBD", "Caf\x82 M\x81nchen \xAB"},
    {"UTF-8 box lines and blocks", "\xE2\x94\x80\xE2\x95\x90\xE2\x96\x88", "\xC4\xCD\xDB"},
    {"a mark as well", "\xEF\xBB\xBF" "Caf\xC3\xA9", "Caf\x82"},
    {"typographic marks become plain ones",
     "\xE2\x80\x9CHeron\xE2\x80\x9D \xE2\x80\x93 it\xE2\x80\x99s\xE2\x80\xA6", "\"Heron\" - it's..."},
    {"characters CP437 lacks", "\xE6\xBC\xA2 \xE2\x82\xAC \xF0\x9F\x98\x80", "? ? ?"},
    // As bytes they would end a line (U+266A is the PC's 0x0D) or reach the
    // terminal as an escape (U+2190 is 0x1B).
    {"the PC's glyphs of control bytes", "a\xE2\x99\xAA" "b\xE2\x86\x90" "c\xE2\x8C\x82", "a?b?c?"},
    {"code page 437 stays byte for byte", "Caf\x82 \xC4\xC4\xC4 \xCD\xB3", "Caf\x82 \xC4\xC4\xC4 \xCD\xB3"},
    // Text that reads as UTF-8 only in part is code page 437.
    {"CP437 with one UTF-8-like pair", "\xC3\xA9 and \x82", "\xC3\xA9 and \x82"},
    {"an overlong form is no UTF-8", "\xC0\xAF" "x\xC3\xA9", "\xC0\xAF" "x\xC3\xA9"},
    {"a surrogate is no UTF-8", "\xED\xA0\x80\xC3\xA9", "\xED\xA0\x80\xC3\xA9"},
    {"a sequence cut at the end", "\xC3\xA9\xE2\x94", "\xC3\xA9\xE2\x94"},
    {"plain ASCII", "Blue Heron\r\n", "Blue Heron\r\n"},
    {"nothing", "", ""},
};

TEST(TextFileAsCp437, ReadsEachKindOfFile) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextFileAsCp437(c.file), c.read);
  }
}

}  // namespace
}  // namespace vendaric
