// The display facade and its reader of text and ANSI files: CR, LF, TAB, BS
// and the common ANSI-BBS codes go into the screen model; others pass raw.
#include "doorkit/screen/screen_writer.h"

#include <algorithm>
#include <vector>

#include "doorkit/screen/ansi_codes.h"
#include "doorkit/screen/escape_tokenizer.h"

namespace vendaric {

namespace {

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
    tokens_.Feed(bytes, [this](const EscapeToken& t) { Token(t); });
    // An unfinished code at the end is dropped.
    tokens_.Finish([](const EscapeToken&) {});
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

  void Token(const EscapeToken& t) {
    switch (t.kind) {
      case EscapeToken::Kind::Text:
      case EscapeToken::Kind::Control:
        for (char ch : t.bytes) Text(static_cast<std::uint8_t>(ch));
        return;
      case EscapeToken::Kind::Csi:
        Sequence(t);
        return;
      case EscapeToken::Kind::Escape:
        Unfollowed(t.bytes);
        return;
      case EscapeToken::Kind::Dropped:
        // A broken code is no code a terminal reads alike: never passed raw.
        return;
    }
  }

  // One control sequence of a shown file, by its final byte. A byte-level
  // state machine: one case a sequence the writer follows, kept in one
  // switch (and so longer than a step) so that every sequence it knows
  // reads in one place.
  void Sequence(const EscapeToken& t) {
    ScreenModel& m = w_.model_;
    const std::string_view whole = t.bytes;
    const std::string_view params = t.parameters;
    const char final_byte = t.final_byte;
    CsiNumbers p;
    if (!t.intermediates.empty() || !ReadCsiNumbers(params, p)) {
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
  EscapeTokenizer tokens_;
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
