// The display facade and its reader of text and ANSI files: CR, LF, TAB, BS
// and the common ANSI-BBS codes go into the screen model; others pass raw.
#include "doorkit/screen/screen_writer.h"

#include <algorithm>
#include <vector>

#include "doorkit/screen/ansi_codes.h"
#include "doorkit/screen/escape_tokenizer.h"
#include "doorkit/screen/sequence_meaning.h"

namespace vendaric {

namespace {

// The pen of a file, from the attribute the file starts in; SGR's meaning is
// sequence_meaning.h's, in ANSI's colour numbers.
struct FilePen {
  SgrPen sgr;

  explicit FilePen(Attribute a) {
    sgr.fg = AnsiColourIndex(ForegroundOf(a));
    sgr.bg = AnsiColourIndex(BackgroundOf(a));
    sgr.bright = IsBright(a);
    sgr.blink = IsBlinking(a);
  }

  Attribute ToAttribute() const {
    return MakeAttribute(PcColourIndex(sgr.CellForeground()), PcColourIndex(sgr.CellBackground()), sgr.bright,
                         sgr.blink);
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

  // One control sequence of a shown file, by what it means: one case a
  // sequence the writer follows, kept in one switch (and so longer than a
  // step) so that every sequence it knows reads in one place.
  void Sequence(const EscapeToken& t) {
    using Kind = ControlSequence::Kind;
    ScreenModel& m = w_.model_;
    const ControlSequence code = ReadControlSequence(t);
    switch (code.kind) {
      case Kind::CursorUp:
        m.MoveBy(-code.Count(), 0);
        break;
      case Kind::CursorDown:
        m.MoveBy(code.Count(), 0);
        break;
      case Kind::CursorForward:
        m.MoveBy(0, code.Count());
        break;
      case Kind::CursorBack:
        m.MoveBy(0, -code.Count());
        break;
      case Kind::CursorPosition:
        m.MoveTo(code.Row(), code.Column());
        break;
      case Kind::SaveCursor:
        w_.saved_row_ = m.Row();
        w_.saved_col_ = m.Col();
        return;
      case Kind::RestoreCursor:
        m.MoveTo(w_.saved_row_, w_.saved_col_);
        break;
      case Kind::EraseInDisplay:
      case Kind::EraseInLine: {
        const int mode = code.Mode();
        const bool display = code.kind == Kind::EraseInDisplay;
        if (display) {
          m.EraseInDisplay(mode);
        } else {
          m.EraseInLine(mode);
        }
        if (w_.streaming_) {
          w_.pending_ += w_.painter_.StreamPen(m.CurrentAttribute());
          w_.pending_ += "\x1b[" + std::to_string(mode) + (display ? 'J' : 'K');
          if (display && mode == 2) w_.pending_ += vendaric::MoveTo(1, 1);
        }
        return;
      }
      case Kind::Graphics: {
        bool followed = true;
        for (int v : code.numbers.values) followed = pen_.sgr.Apply(v) && followed;
        m.SetAttribute(pen_.ToAttribute());
        if (!followed) Unfollowed(t.bytes);
        return;
      }
      case Kind::ScrollRegion:
      case Kind::Other:
        Unfollowed(t.bytes);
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
