// The test terminal on libvterm: CP437 or UTF-8 in, cells and cursor out.
#include "support/vterm_screen.h"

#include <vterm.h>

#include "doorkit/base/cp437.h"

namespace vendaric {

namespace {

// Plays a terminal inside the test, so that a test can ask what a caller would see rather than
// which bytes were sent. Feed() drops REP if told to, turns the bytes into UTF-8 according to the
// wire and hands them to libvterm; the readers fetch cells through CellOf() and turn glyphs back
// into CP437. Rows and columns count from 1 here and from 0 in libvterm, so CellOf() takes one off
// and the cursor readers add it back. The free functions at the end work on plain bytes and need
// no terminal.
VTermScreenCell CellOf(VTermScreen* screen, int r, int c) {
  VTermScreenCell cell{};
  VTermPos pos{r - 1, c - 1};
  vterm_screen_get_cell(screen, pos, &cell);
  return cell;
}

// A colour held as RGB has no index to give, so the caller says what it reads as.
int IndexOf(const VTermColor& colour, int otherwise) {
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return otherwise;
}

}  // namespace

VtermScreen::VtermScreen(int rows, int cols, Wire wire)
    : vt_(vterm_new(rows, cols)), rows_(rows), cols_(cols), wire_(wire) {
  // Feed() hands over UTF-8 on all three wires. In this mode libvterm takes no raw byte from 0x80
  // to 0x9F as a control, which is why the Latin1 wire spells them with ESC.
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

// vterm_free() frees the screen along with the terminal, so screen_ must not be freed by itself.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

namespace {

// The bytes without their REP sequences; an escape sequence cut off at the
// end is held for the next bytes.
std::string WithoutRepeat(std::string& held, std::string_view bytes) {
  std::string in = held + std::string(bytes), out;
  held.clear();
  std::size_t i = 0;
  while (i < in.size()) {
    if (in[i] != '\x1b') {
      out.push_back(in[i++]);
      continue;
    }
    std::size_t end = i + 1;
    if (end < in.size() && in[end] == '[') {
      ++end;
      // Runs over parameter and intermediate bytes, so `end` stops on the final byte: in ESC [ 5 b
      // it stops on the b.
      while (end < in.size() && static_cast<unsigned char>(in[end]) >= 0x20 &&
             static_cast<unsigned char>(in[end]) < 0x40) {
        ++end;
      }
    }
    // No final byte yet. A chunk that ends in ESC [ 1 2 is held whole, and a b at the start of the
    // next one completes the REP, which is then dropped.
    if (end >= in.size()) {
      held = in.substr(i);
      break;
    }
    if (in[i + 1] == '[' && in[end] == 'b') {
      i = end + 1;
      continue;
    }
    // Another sequence stays: its ESC is copied here and the rest follows as ordinary bytes.
    out.push_back(in[i++]);
  }
  return out;
}

}  // namespace

std::string VtermScreen::TakeAnswers() {
  std::string answers;
  char buffer[256];
  for (std::size_t n; (n = vterm_output_read(vt_, buffer, sizeof buffer)) > 0;) answers.append(buffer, n);
  return answers;
}

void VtermScreen::Feed(std::string_view raw) {
  // `bytes` may be a view into `filtered`, which therefore has to live until the end of the
  // method.
  const std::string filtered = ignore_repeat_ ? WithoutRepeat(held_, raw) : std::string();
  const std::string_view bytes = ignore_repeat_ ? std::string_view(filtered) : raw;
  std::string text;
  if (wire_ == Wire::Cp437) {
    for (char ch : bytes) {
      const auto byte = static_cast<std::uint8_t>(ch);
      if (byte >= 0x80) {
        AppendUtf8(text, Cp437ToUnicode(byte));
      } else {
        text.push_back(ch);
      }
    }
  } else if (wire_ == Wire::Latin1) {
    for (char ch : bytes) {
      const auto byte = static_cast<std::uint8_t>(ch);
      if (byte >= 0x80 && byte < 0xA0) {
        text.push_back('\x1b');
        // 0x85 less 0x40 is 0x45, so it goes in as ESC E, next line.
        text.push_back(static_cast<char>(byte - 0x40));
      } else if (byte >= 0xA0) {
        AppendUtf8(text, byte);
      } else {
        text.push_back(ch);
      }
    }
  } else {
    text.assign(bytes);
  }
  vterm_input_write(vt_, text.data(), text.size());
}

char32_t VtermScreen::CodePointAt(int r, int c) const {
  const VTermScreenCell cell = CellOf(screen_, r, c);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

int VtermScreen::GlyphAt(int r, int c) const {
  const VTermScreenCell cell = CellOf(screen_, r, c);
  if (cell.chars[0] == 0) return ' ';
  const int byte = UnicodeToCp437(cell.chars[0]);
  return byte < 0 ? '?' : byte;
}

std::string VtermScreen::Row(int r) const {
  std::string row;
  for (int c = 1; c <= cols_; ++c) row.push_back(static_cast<char>(GlyphAt(r, c)));
  return row;
}

int VtermScreen::ForegroundAt(int r, int c) const { return IndexOf(CellOf(screen_, r, c).fg, 7); }
int VtermScreen::BackgroundAt(int r, int c) const { return IndexOf(CellOf(screen_, r, c).bg, 0); }
bool VtermScreen::BoldAt(int r, int c) const { return CellOf(screen_, r, c).attrs.bold != 0; }
bool VtermScreen::BlinkAt(int r, int c) const { return CellOf(screen_, r, c).attrs.blink != 0; }
bool VtermScreen::ReverseAt(int r, int c) const { return CellOf(screen_, r, c).attrs.reverse != 0; }

int VtermScreen::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermScreen::CursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

std::string VtermScreen::Picture() const {
  std::string picture;
  for (int r = 1; r <= rows_; ++r) {
    picture += Row(r) + "\n";
    for (int c = 1; c <= cols_; ++c) {
      // A blank on background 0 shows nothing, so its foreground must not make two pictures
      // differ.
      if (GlyphAt(r, c) == ' ' && BackgroundAt(r, c) == 0) continue;
      picture += std::to_string(ForegroundAt(r, c)) + "/" + std::to_string(BackgroundAt(r, c)) +
                 (BoldAt(r, c) ? "b" : "") + (BlinkAt(r, c) ? "k" : "") + " ";
    }
    picture += "\n";
  }
  return picture + "cursor " + std::to_string(CursorRow()) + "," + std::to_string(CursorCol());
}

std::string LineFeedsAsCrLf(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    // A CR already there is not looked at: CR LF comes out as CR CR LF.
    if (ch == '\n') out.push_back('\r');
    out.push_back(ch);
  }
  return out;
}

std::size_t FindC1Byte(std::string_view bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80 && byte <= 0x9F) return i;
  }
  return std::string_view::npos;
}

std::size_t FindRepeat(std::string_view bytes, std::size_t from) {
  for (std::size_t at = bytes.find("\x1b[", from); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    // Digits alone may stand before the b, or nothing at all: ESC [ 5 b is found, ESC [ 5 ; 3 b is
    // not.
    if (end < bytes.size() && bytes[end] == 'b') return at;
  }
  return std::string_view::npos;
}

}  // namespace vendaric
