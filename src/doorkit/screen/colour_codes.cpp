// Splitting a text at its @X and pipe colour codes.
#include "doorkit/screen/colour_codes.h"

namespace vendaric {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A code at position i: its length (0 when none) and the change it makes.
std::size_t CodeAt(std::string_view t, std::size_t i, ColouredRun& run) {
  // The length test precedes the reads of the bytes after '@', so a code cut off by the end of the
  // text stays plain text.
  if (t[i] == '@' && i + 3 < t.size() && (t[i + 1] == 'X' || t[i + 1] == 'x')) {
    int bg = HexValue(t[i + 2]);
    int fg = HexValue(t[i + 3]);
    if (bg >= 0 && fg >= 0) {
      run.change = ColouredRun::Change::Attribute;
      // "@X1F" gives 1 * 16 + 15 = 31, the background in the high four bits.
      run.value = static_cast<std::uint8_t>(bg * 16 + fg);
      return 4;
    }
  }
  if (t[i] == '|' && i + 2 < t.size() && IsDigit(t[i + 1]) && IsDigit(t[i + 2])) {
    int n = (t[i + 1] - '0') * 10 + (t[i + 2] - '0');
    if (n <= 15) {
      run.change = ColouredRun::Change::Foreground;
      run.value = static_cast<std::uint8_t>(n);
      return 3;
    }
    // |20 becomes background 4, while |24 to |99 fit neither range, fall through to 0 and show as
    // typed.
    if (n <= 23) {
      run.change = ColouredRun::Change::Background;
      run.value = static_cast<std::uint8_t>(n - 16);
      return 3;
    }
  }
  return 0;
}

}  // namespace

std::vector<ColouredRun> SplitColourCodes(std::string_view text) {
  // The first run, with no change, keeps runs.back() valid before any code is met, so even an
  // empty text returns one run.
  std::vector<ColouredRun> runs(1);
  for (std::size_t i = 0; i < text.size();) {
    ColouredRun next;
    if (std::size_t length = CodeAt(text, i, next)) {
      // Of two adjacent codes, the first keeps a run with empty text.
      runs.push_back(next);
      i += length;
    } else {
      runs.back().text.push_back(text[i++]);
    }
  }
  return runs;
}

std::string WithoutColourCodes(std::string_view text) {
  std::string plain;
  for (const auto& run : SplitColourCodes(text)) plain += run.text;
  return plain;
}

}  // namespace vendaric
