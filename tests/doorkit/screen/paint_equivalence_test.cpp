// Painting by difference never changes what the caller sees: every scripted
// call is run twice, once sending differences and once repainting every clear
// in full, and libvterm must show the same screen at every wait, also when a
// board sends every LF of the differences as CR LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/kit_session.h"
#include "support/pty_session.h"
#include "support/vterm_screen.h"

namespace vendaric {
namespace {

struct Script {
  const char* what;
  std::vector<std::string> keys;
};

// The benchmark's calls: menus, departments, an item, refusals, the order form.
const Script kScripts[] = {
    {"opening screen and redraws", {" ", "Z", "Z", "\r", "7", "q", " "}},
    {"main menu and departments", {" ", "A", "Q", "B", "Q", "C", "a", "Q", "q", " "}},
    {"an item file and the menu after it", {" ", "A", "A", " ", "B", " ", "Q", "q", " "}},
    {"the ANSI shirt and a disabled department", {" ", "G", "A", " ", "Q", "F", " ", "q", " "}},
    {"the whole order form",
     {" ", "1", "y\r", "Pat Smith\r", "555-0142\r", "12 Alder Lane\r", "Paper\r",
      "4111 1111 1111 1111\r", "12/27\r", "y\r", " ", "q", " "}},
    {"an aborted order from a department", {" ", "B", "1", "y\r", "Ann\r", "5\r", "x\r",
      "y\r", "1\r", "1\r", "n\r", "q", " "}},
};

void ExpectSameAtEveryWait(const char* charset, VtermScreen::Wire wire) {
  std::size_t all_by_difference = 0, all_full = 0;
  for (const Script& script : kScripts) {
    SCOPED_TRACE(std::string(script.what) + " on " + charset);
    TempFolder by_difference_shop, full_shop;
    KitSession by_difference({"-L", CopyExampleShopWithCharset(by_difference_shop, charset)});
    KitSession full({"-L", CopyExampleShopWithCharset(full_shop, charset)}, true);
    for (KitSession* s : {&by_difference, &full}) {
      s->Keys(script.keys);
      EXPECT_EQ(s->Run(), 0);
      EXPECT_TRUE(s->Line().InputDone()) << "the call ended before its last key";
    }
    VtermScreen seen_by_difference(24, 80, wire), seen_full(24, 80, wire);
    // The difference bytes behind a board that sends every LF as CR LF.
    VtermScreen seen_behind_board(24, 80, wire);
    std::size_t sent_by_difference = 0, sent_full = 0;
    std::string all_sent;
    for (std::size_t k = 0; k <= script.keys.size(); ++k) {
      const std::string a = by_difference.PaintBefore(k), b = full.PaintBefore(k);
      all_sent += a;
      sent_by_difference += a.size();
      sent_full += b.size();
      seen_by_difference.Feed(a);
      seen_full.Feed(b);
      seen_behind_board.Feed(LineFeedsAsCrLf(a));
      ASSERT_EQ(seen_by_difference.Picture(), seen_full.Picture()) << "at the wait for key " << k;
      ASSERT_EQ(seen_behind_board.Picture(), seen_full.Picture())
          << "LF as CR LF, at the wait for key " << k;
      EXPECT_LE(by_difference.WritesBefore(k), 1) << "at the wait for key " << k;
    }
    // The menu frame's rules are one glyph and 75 repeats exactly when REP is on.
    const bool repeat = std::string(charset).find("REP") != std::string::npos;
    EXPECT_EQ(all_sent.find("\x1b[75b") != std::string::npos, repeat);
    // A screen unlike the one before costs a full paint either way.
    EXPECT_LE(sent_by_difference, sent_full);
    all_by_difference += sent_by_difference;
    all_full += sent_full;
  }
  // Over these calls the difference saves at least a quarter of the bytes.
  EXPECT_LT(all_by_difference * 4, all_full * 3) << all_by_difference << " against " << all_full;
}

TEST(PaintEquivalence, ScriptedCallsOnACp437Wire) {
  ExpectSameAtEveryWait("CP437", VtermScreen::Wire::Cp437);
}

TEST(PaintEquivalence, ScriptedCallsOnAUtf8Wire) {
  ExpectSameAtEveryWait("UTF8", VtermScreen::Wire::Utf8);
}

// With REP on (libvterm honours it): runs of one glyph go out as REP.
TEST(PaintEquivalence, ScriptedCallsOnACp437WireWithRepeat) {
  ExpectSameAtEveryWait("CP437 REP", VtermScreen::Wire::Cp437);
}

TEST(PaintEquivalence, ScriptedCallsOnAUtf8WireWithRepeat) {
  ExpectSameAtEveryWait("UTF8 REP", VtermScreen::Wire::Utf8);
}

}  // namespace
}  // namespace vendaric
