// The built door in a pseudo-terminal, walked through the catalogue as a
// caller walks it: menus, item files, the refusals, the support screen and
// the end; and a long call whose memory must not grow.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/caller_view.h"
#include "support/sanitized.h"

namespace vendaric {
namespace {

using std::chrono::milliseconds;

constexpr int kAnsiGreen = 2;
constexpr int kAnsiBlue = 4;
constexpr int kAnsiCyan = 6;
constexpr int kAnsiWhite = 7;

bool ShowsMainMenu(const VtermScreen& term) {
  return ShowsAt(term, 2, 4, "Blue Heron Computer Supply ") &&
         ShowsAt(term, 10, 8, "Gifts & Shirts") && term.GlyphAt(18, 79) == 0xBE &&
         term.GlyphAt(15, 74) != ' ';
}

std::function<bool(const VtermScreen&)> ShowsDepartment(const std::string& name,
                                                        const std::string& last_item, int row) {
  return [=](const VtermScreen& term) {
    return ShowsAt(term, 2, 4, "Blue Heron Computer Supply-" + name) &&
           ShowsAt(term, row, 8, last_item) && term.GlyphAt(15, 74) != ' ';
  };
}

std::function<bool(const VtermScreen&)> ShowsAtTop(const std::string& line) {
  return [=](const VtermScreen& term) {
    return ShowsAt(term, 1, 1, line) && ShowsAnywhere(term, "Press any key to continue...");
  };
}

bool InBrightColour(const VtermScreen& term, int row, int col, int colour) {
  return term.ForegroundAt(row, col) == colour && term.BoldAt(row, col);
}

TEST(ScreensEndToEnd, ACallerWalksTheCatalogueAndLeaves) {
  ShopCopy shop;
  PtyCaller caller({"-L", shop.Config()}, shop.Folder());
  const VtermScreen& term = caller.Screen();
  auto step = [&](const std::string& key, const std::function<bool(const VtermScreen&)>& shows) {
    caller.Send(key);
    return caller.WaitFor(shows);
  };
  ASSERT_TRUE(caller.WaitForText("Press any key to continue...")) << Dump(term);
  ASSERT_TRUE(step(" ", ShowsMainMenu)) << Dump(term);

  // A department, one of its items, and back to the department.
  const auto modems = ShowsDepartment("Modems & Communications", "Null-Modem Cable Kit", 7);
  ASSERT_TRUE(step("A", modems)) << Dump(term);
  ASSERT_TRUE(step("A", ShowsAtTop("Heron 2400 External Modem"))) << Dump(term);
  EXPECT_TRUE(ShowsAt(term, 12, 1, "Catalogue no. HM-2400      Price: $89.00")) << Dump(term);
  ASSERT_TRUE(step(" ", modems)) << Dump(term);
  ASSERT_TRUE(step("Q", ShowsMainMenu)) << Dump(term);

  // A disabled department: refused in the colour the main menu left, then the main menu.
  ASSERT_TRUE(step("F", ShowsAtTop("Disabled by SysOp!"))) << Dump(term);
  EXPECT_TRUE(InBrightColour(term, 1, 1, kAnsiWhite));
  EXPECT_FALSE(ShowsAnywhere(term, "Clearance Corner")) << Dump(term);
  ASSERT_TRUE(step(" ", ShowsMainMenu)) << Dump(term);

  // A disabled item: refused on a cleared screen, then its department again.
  const auto software = ShowsDepartment("Software", "Ledgerline Home Accounts", 6);
  ASSERT_TRUE(step("C", software)) << Dump(term);
  ASSERT_TRUE(step("B", ShowsAtTop("This selection is disabled by SysOp!"))) << Dump(term);
  EXPECT_TRUE(InBrightColour(term, 1, 1, kAnsiWhite));
  EXPECT_FALSE(ShowsAnywhere(term, "HeronTerm")) << Dump(term);
  ASSERT_TRUE(step(" ", software)) << Dump(term);
  ASSERT_TRUE(step("Q", ShowsMainMenu)) << Dump(term);

  // "q" leaves for the support screen; its legend stands while the door pauses.
  ASSERT_TRUE(step("q", [](const VtermScreen& t) {
    return ShowsAt(t, 15, 1, "OTHR = Other BBS Type");
  })) << Dump(term);
  struct Legend {
    int row;
    const char* text;
    int colour;
  };
  const Legend legend[] = {
      {13, "WC!2 = Wildcat! 2.x     WC!3 = Wildcat! 3.x    PCB14 = PCBoard 14.x", kAnsiCyan},
      {14, "SPF3 = Spitfire 3.x     GAP5 = GAP 5.x         RBSPC = RBBS-PC 17.x", kAnsiGreen},
      {15, "OTHR = Other BBS Type", kAnsiBlue},
  };
  for (const Legend& line : legend) {
    EXPECT_TRUE(ShowsAt(term, line.row, 1, line.text)) << Dump(term);
    EXPECT_TRUE(InBrightColour(term, line.row, 1, line.colour)) << line.row;
  }
  EXPECT_TRUE(ShowsAt(term, 2, 1, " Lanternfish Software Support:")) << Dump(term);
  // A key typed during the pause is kept, and after the pause it ends the door.
  caller.Send("x");
  EXPECT_EQ(caller.Pty().WaitExit(milliseconds(10000)), 0);
}

// A script of keys that walks between the screens. Every move starts and ends
// on the main menu; two item files are kept out of the moves and mark the end
// of each batch, so the test knows when the door has taken every key of it.
class WalkScript {
 public:
  explicit WalkScript(std::uint32_t seed) : rng_(seed) {}

  // A batch of exactly `size` keys, ending on the marker item of its parity.
  std::string Batch(std::size_t size, bool odd, bool first) {
    std::string keys = first ? "" : " Q";  // off the previous marker and back to the main menu
    const std::size_t room = size - 2;
    for (;;) {
      const std::string move = Move();
      if (keys.size() + move.size() > room) break;
      keys += move;
    }
    while (keys.size() < room) keys += Pick("xZ9 ?k#");  // unknown keys: the main menu again
    keys += odd ? "EB" : "DC";
    return keys;
  }

 private:
  char Pick(const std::string& from) { return from[rng_() % from.size()]; }

  std::string Move() {
    switch (rng_() % 3) {
      case 0:
        return std::string(1, Pick("xZ9 ?k#"));
      case 1:
        return {Pick("FfHhIiJj"), Pick(" Q1\rzA")};  // refused, then any key
      default:
        break;
    }
    const char department = Pick("AaBbCcDdEeGg");
    std::string move(1, department);
    const char upper = static_cast<char>(department & ~0x20);
    for (int actions = static_cast<int>(rng_() % 5); actions > 0; --actions) {
      if (rng_() % 3 == 0) {
        move += Pick("Z9x k");  // no item: the department again
        continue;
      }
      char item = Pick("ABCDEFGHIJabcdefghij");
      const char item_upper = static_cast<char>(item & ~0x20);
      // The markers' items never come up in a move.
      if ((upper == 'E' && item_upper == 'B') || (upper == 'D' && item_upper == 'C')) item = 'J';
      move += item;
      move += Pick(" Q1\rzA");  // the key after the item or its refusal
    }
    move += Pick("Qq");
    return move;
  }

  std::mt19937 rng_;
};

bool ShowsMarker(const VtermScreen& term, bool odd) {
  return odd ? ShowsAt(term, 6, 1, "Catalogue no. BK-MOD ") &&
                   ShowsAt(term, 1, 1, "The Modem Handbook")
             : ShowsAt(term, 7, 1, "Catalogue no. SB-2 ") &&
                   ShowsAt(term, 1, 1, "Two-way Printer Switch Box");
}

TEST(ScreensEndToEnd, AHundredThousandKeysLeaveTheDoorsMemoryAsItWas) {
  constexpr std::size_t kBatch = 1000;
  constexpr int kBatches = 100;
  // The door runs with the allocator as it runs on a board. glibc keeps up to
  // seven freed chunks of every small size it has met, so the door's memory
  // rises in steps while its paints first meet new lengths (about 24 KiB over
  // the first tens of thousands of keys here) and then stays flat. So the end
  // may stand a little above the first thousand keys, and over the second
  // half of the call it may rise by a rare step or two of a page (a paint of
  // a length not met before: over a walk of 400,000 keys such steps come at
  // any time, 32 KiB in all), but no more: a leak of even a few bytes a key
  // would be hundreds of KiB over those fifty thousand keys.
  //
  // Under the sanitizers freed memory is held back in a quarantine, so the
  // door is started without one there; the sanitizer's allocator keeps its
  // own caches of each size, so its slack is wider, and a leak of a few bytes
  // a key still exceeds it. LeakSanitizer checks the door's exit besides.
  constexpr long kCacheSlackKib = kSanitized ? 2048 : 40;
  constexpr long kSecondHalfSlackKib = kSanitized ? 96 : 8;
  if (kSanitized) WithoutSanitizerQuarantine();

  ShopCopy shop;
  PtyCaller caller({"-L", shop.Config()}, shop.Folder());
  ASSERT_TRUE(caller.WaitForText("Press any key to continue...")) << Dump(caller.Screen());
  caller.Send(" ");
  ASSERT_TRUE(caller.WaitFor(ShowsMainMenu)) << Dump(caller.Screen());

  WalkScript script(20260101);
  long first_kib = 0, half_kib = 0;
  std::size_t keys_sent = 0;
  for (int b = 1; b <= kBatches; ++b) {
    const bool odd = b % 2 == 1;
    const std::string keys = script.Batch(kBatch, odd, b == 1);
    ASSERT_EQ(keys.size(), kBatch);
    caller.Send(keys);
    keys_sent += keys.size();
    ASSERT_TRUE(caller.WaitFor([&](const VtermScreen& t) { return ShowsMarker(t, odd); },
                               milliseconds(20000)))
        << "batch " << b << "\n"
        << Dump(caller.Screen());
    if (b == 1) first_kib = caller.Pty().UnsharedKib();
    if (b == kBatches / 2) half_kib = caller.Pty().UnsharedKib();
  }
  const long last_kib = caller.Pty().UnsharedKib();
  EXPECT_EQ(keys_sent, 100000u);
  ASSERT_GT(first_kib, 0);
  EXPECT_LE(last_kib - first_kib, kCacheSlackKib)
      << "after 1000 keys " << first_kib << " KiB, after " << keys_sent << " keys " << last_kib
      << " KiB";
  EXPECT_LE(last_kib - half_kib, kSecondHalfSlackKib)
      << "half-way " << half_kib << " KiB, at the end " << last_kib << " KiB";
  RecordProperty("private_dirty_kib_after_1000_keys", static_cast<int>(first_kib));
  RecordProperty("private_dirty_kib_at_the_end", static_cast<int>(last_kib));
  caller.Pty().HangUp();
  EXPECT_EQ(caller.Pty().WaitExit(milliseconds(1000)), 0);
}

}  // namespace
}  // namespace vendaric
