// The screen tests' view of the caller's terminal: shop copies, row text and
// a pty session read through libvterm.
#include "support/caller_view.h"

#include <cstdint>
#include <filesystem>

#include "doorkit/base/cp437.h"

namespace vendaric {

// Gives screen tests a shop folder to work in, helpers that read terminal rows by 1-based
// position, and a door in a pty whose output drives a terminal. PtyCaller::WaitFor feeds new
// output to the terminal before it asks the caller's condition, and WaitForText is that wait with
// a search of every row.
ShopCopy::ShopCopy(const std::string& charset)
    : config_(charset.empty() ? CopyExampleShop(folder_)
                              : CopyExampleShopWithCharset(folder_, charset)) {}

void ShopCopy::Remove(const std::string& name) const {
  std::error_code ignored;
  std::filesystem::remove(Path(name), ignored);
}

std::string Span(const VtermScreen& term, int row, int first, int last) {
  // Columns 3 to 5 become offset 2, length 3.
  return term.Row(row).substr(static_cast<std::size_t>(first - 1),
                              static_cast<std::size_t>(last - first + 1));
}

bool ShowsAt(const VtermScreen& term, int row, int col, const std::string& text) {
  // A text that would run past the row's end compares unequal, as compare takes only what is left
  // of the row.
  return term.Row(row).compare(static_cast<std::size_t>(col - 1), text.size(), text) == 0;
}

bool ShowsAnywhere(const VtermScreen& term, const std::string& text) {
  for (int r = 1; r <= term.Rows(); ++r) {
    if (term.Row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string Dump(const VtermScreen& term) {
  std::string out;
  for (int r = 1; r <= term.Rows(); ++r) {
    out += (r < 10 ? " " : "") + std::to_string(r) + "|";
    for (char ch : term.Row(r)) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(ch)));
    out += "|\n";
  }
  return out;
}

PtyCaller::PtyCaller(const std::vector<std::string>& args, const std::string& cwd,
                     VtermScreen::Wire wire)
    : pty_(args, cwd), term_(24, 80, wire) {}

bool PtyCaller::WaitFor(const std::function<bool(const VtermScreen&)>& shows,
                        std::chrono::milliseconds limit) {
  const bool done = pty_.ReadUntil(
      [&](const std::string& out) {
        // `out` still holds what earlier rounds of this wait fed, and feeding it twice would
        // corrupt the screen: with fed_ at 100 and 140 bytes in `out`, only the last 40 go in.
        if (out.size() > fed_) {
          const std::string_view fresh = std::string_view(out).substr(fed_);
          term_.Feed(fresh);
          if (keep_) bytes_.append(fresh);
          fed_ = out.size();
        }
        return shows(term_);
      },
      limit);
  pty_.TakeOutput();
  // Goes with TakeOutput: a count left over would make the next wait skip the start of its new
  // output.
  fed_ = 0;
  return done;
}

bool PtyCaller::WaitForText(const std::string& text, std::chrono::milliseconds limit) {
  return WaitFor([&](const VtermScreen& term) { return ShowsAnywhere(term, text); }, limit);
}

}  // namespace vendaric
