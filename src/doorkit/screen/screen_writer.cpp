// The display facade and its reader of text and ANSI files: CR, LF, TAB, BS
// and the common ANSI-BBS codes go into the screen model; others pass raw.
#include "doorkit/screen/screen_writer.h"

#include <algorithm>
#include <vector>

#include "doorkit/screen/ansi_codes.h"

namespace vendaric {

namespace {

constexpr char kEscape = '\x1b';
// A control sequence longer than this is not one the reader could follow.
constexpr std::size_t kMaxSequence = 64;
constexpr int kMaxParameter = 9999;

struct Parameters {
  std::vector<int> values;  // -1 where a parameter was left empty
  int At(std::size_t i, int otherwise) const {
    return i < values.size() && values[i] > 0 ? values[i] : otherwise;
  }
};

// Parameters of digits and ';' only; false for anything else (private
// markers such as '?', intermediate bytes).
bool ParseParameters(std::string_view text, Parameters& out) {
  int value = -1;
  for (char ch : text) {
    if (ch == ';') {
      out.values.push_back(value);
      value = -1;
    } else if (ch >= '0' && ch <= '9') {
      value = std::min((value < 0 ? 0 : value) * 10 + (ch - '0'), kMaxParameter);
    } else {
      return false;
    }
  }
  out.values.push_back(value);
  return true;
}

// The SGR state of a file: kept apart from the attribute because reverse
// video swaps the colours of the cells it writes.
struct FilePen {
  int fg = 7, bg = 0;
  bool bright = false, blink = false, reverse = false;

  explicit FilePen(Attribute a)
      : fg(ForegroundOf(a)), bg(BackgroundOf(a)), bright(IsBright(a)), blink(IsBlinking(a)) {}

  Attribute ToAttribute() const {
    return reverse ? MakeAttribute(bg, fg, bright, blink) : MakeAttribute(fg, bg, bright, blink);
  }

  // Applies one SGR parameter; false when it is not one the reader follows.
  bool Apply(int p) {
    if (p <= 0) {
      *this = FilePen(kPlainAttribute);
    } else if (p == 1) {
      bright = true;
    } else if (p == 5) {
      blink = true;
    } else if (p == 7) {
      reverse = true;
    } else if (p == 22) {
      bright = false;
    } else if (p == 25) {
      blink = false;
    } else if (p == 27) {
      reverse = false;
    } else if (p >= 30 && p <= 37) {
      fg = PcColourIndex(p - 30);
    } else if (p == 39) {
      fg = 7;
    } else if (p >= 40 && p <= 47) {
      bg = PcColourIndex(p - 40);
    } else if (p == 49) {
      bg = 0;
    } else {
      return false;
    }
    return true;
  }
};

}  // namespace

// Reads one file's bytes into the writer's model.
class ScreenWriter::FileReader {
 public:
  explicit FileReader(ScreenWriter& writer) : w_(writer), pen_(writer.model_.CurrentAttribute()) {}

  void Read(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == kEscape) {
        i = Escape(bytes, i);
      } else {
        Text(static_cast<std::uint8_t>(bytes[i]));
        ++i;
      }
    }
  }

 private:
  void Text(std::uint8_t byte) {
    ScreenModel& m = w_.model_;
    switch (byte) {
      case '\r':
        m.CarriageReturn();
        if (w_.streaming_) w_.pending_ += '\r';
        return;
      case '\n':
        m.CarriageReturn();
        m.LineFeed();
        if (w_.streaming_) w_.pending_ += "\r\n";
        return;
      case '\b':
        m.CursorLeft();
        w_.StreamCursor();
        return;
      case '\t':
        m.Tab();
        w_.StreamCursor();
        return;
      default:
        m.Put(byte);
        if (w_.streaming_) w_.pending_ += w_.painter_.StreamGlyph(byte, m.CurrentAttribute());
    }
  }

  // Handles the escape at `start`; returns the index after it.
  std::size_t Escape(std::string_view bytes, std::size_t start) {
    if (start + 1 >= bytes.size()) return bytes.size();  // unfinished: dropped
    // Only a printable ASCII byte can follow ESC. Before any other (a control
    // byte, or a high byte, which would go out to a UTF-8 caller as invalid
    // UTF-8) the ESC is dropped and the byte read as text.
    const auto next = static_cast<unsigned char>(bytes[start + 1]);
    if (next < 0x20 || next > 0x7E) return start + 1;
    if (next != '[') {
      Unfollowed(bytes.substr(start, 2));
      return start + 2;
    }
    std::size_t i = start + 2;
    // Parameter bytes (0x30-0x3F) come before intermediate bytes (0x20-0x2F);
    // a sequence out of that order is no code a terminal reads alike, so it
    // is dropped whole, up to its final byte, and never passed raw.
    bool intermediate = false, out_of_order = false;
    while (i < bytes.size() && i - start < kMaxSequence) {
      const auto ch = static_cast<unsigned char>(bytes[i]);
      if (ch >= 0x40 && ch <= 0x7E) {
        if (out_of_order) return i + 1;
        Sequence(bytes.substr(start, i + 1 - start), bytes.substr(start + 2, i - start - 2),
                 static_cast<char>(ch));
        return i + 1;
      }
      if (ch >= 0x20 && ch <= 0x2F) intermediate = true;
      if (ch >= 0x30 && ch <= 0x3F && intermediate) out_of_order = true;
      // A byte that cannot stand inside a control sequence ends it: the
      // broken sequence is dropped and the byte read as text.
      if (ch < 0x20 || ch > 0x7E) return i;
      ++i;
    }
    return i;  // unfinished or too long: dropped
  }

  // One control sequence of a shown file, by its final byte. A byte-level
  // state machine: one case a sequence the writer follows, kept in one
  // switch (and so longer than a step) so that every sequence it knows
  // reads in one place.
  void Sequence(std::string_view whole, std::string_view params, char final_byte) {
    ScreenModel& m = w_.model_;
    Parameters p;
    if (!ParseParameters(params, p)) {
      Unfollowed(whole);
      return;
    }
    switch (final_byte) {
      case 'A':
        m.MoveBy(-p.At(0, 1), 0);
        break;
      case 'B':
        m.MoveBy(p.At(0, 1), 0);
        break;
      case 'C':
        m.MoveBy(0, p.At(0, 1));
        break;
      case 'D':
        m.MoveBy(0, -p.At(0, 1));
        break;
      case 'H':
      case 'f':
        m.MoveTo(p.At(0, 1), p.At(1, 1));
        break;
      case 's':
        if (!params.empty()) return Unfollowed(whole);
        w_.saved_row_ = m.Row();
        w_.saved_col_ = m.Col();
        return;
      case 'u':
        if (!params.empty()) return Unfollowed(whole);
        m.MoveTo(w_.saved_row_, w_.saved_col_);
        break;
      case 'J':
      case 'K': {
        const int mode = std::max(p.values[0], 0);
        if (p.values.size() > 1 || mode > 2) return Unfollowed(whole);
        if (final_byte == 'J') {
          m.EraseInDisplay(mode);
        } else {
          m.EraseInLine(mode);
        }
        if (w_.streaming_) {
          w_.pending_ += w_.painter_.StreamPen(m.CurrentAttribute());
          w_.pending_ += "\x1b[" + std::to_string(mode) + final_byte;
          if (final_byte == 'J' && mode == 2) w_.pending_ += vendaric::MoveTo(1, 1);
        }
        return;
      }
      case 'm': {
        bool followed = true;
        for (int v : p.values) followed = pen_.Apply(v) && followed;
        m.SetAttribute(pen_.ToAttribute());
        if (!followed) Unfollowed(whole);
        return;
      }
      default:
        Unfollowed(whole);
        return;
    }
    w_.StreamCursor();
  }

  void Unfollowed(std::string_view code) { w_.PassRaw(code); }

  ScreenWriter& w_;
  FilePen pen_;
};

ScreenWriter::ScreenWriter(TerminalOptions options)
    : options_(options), model_(options.rows), painter_(options) {}

void ScreenWriter::SetOptions(TerminalOptions options) {
  if (options.rows != model_.Rows()) {
    ScreenModel resized(options.rows);
    resized.SetAttribute(model_.CurrentAttribute());
    model_ = resized;
  }
  options_ = options;
  painter_.SetOptions(options);
  streaming_ = false;
}

void ScreenWriter::Clear() {
  model_.Clear();
  if (streaming_) {
    // The caller's screen is known again from here: cleared and painted in full.
    streaming_ = false;
    painter_.Forget();
  }
}

void ScreenWriter::MoveTo(int row, int col) {
  model_.MoveTo(row, col);
  StreamCursor();
}

void ScreenWriter::SetColour(int kit_colour) {
  model_.SetAttribute(KitColourAttribute(kit_colour));
}

void ScreenWriter::Write(std::string_view cp437) {
  for (char ch : cp437) {
    const auto glyph = static_cast<std::uint8_t>(ch);
    model_.Put(glyph);
    if (streaming_) pending_ += painter_.StreamGlyph(glyph, model_.CurrentAttribute());
  }
}

void ScreenWriter::NewLine() {
  model_.CarriageReturn();
  model_.LineFeed();
  if (streaming_) pending_ += "\r\n";
}

void ScreenWriter::Backspace() {
  model_.EraseLeft();
  if (streaming_) {
    StreamCursor();
    pending_ += painter_.StreamGlyph(kBlankGlyph, model_.CurrentAttribute());
    StreamCursor();
  }
}

void ScreenWriter::ShowFileBytes(std::string_view bytes) {
  FileReader reader(*this);
  reader.Read(bytes);
}

std::string ScreenWriter::TakeOutput() {
  std::string out = std::move(pending_);
  pending_.clear();
  if (!streaming_) out += painter_.Paint(model_);
  return out;
}

std::string ScreenWriter::StartBytes() {
  streaming_ = false;
  return painter_.Start();
}

std::string ScreenWriter::FinishBytes() {
  std::string out = TakeOutput();
  out += painter_.Finish(model_);
  streaming_ = false;
  return out;
}

void ScreenWriter::PassRaw(std::string_view code) {
  // A plain caller never gets an escape sequence.
  if (!options_.ansi) return;
  if (!streaming_) {
    // Bring the caller's screen, pen included, to the model as it stands
    // before the code, so the code acts where the file meant it to.
    pending_ += painter_.Paint(model_, true);
    streaming_ = true;
  }
  pending_ += code;
  painter_.ForgetPen();
}

void ScreenWriter::StreamCursor() {
  if (streaming_) pending_ += vendaric::MoveTo(model_.Row(), model_.Col());
}

}  // namespace vendaric
