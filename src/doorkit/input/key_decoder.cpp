// Byte-by-byte decoding of the caller's keys, with state kept across chunks.
#include "doorkit/input/key_decoder.h"

#include "doorkit/base/cp437.h"

namespace vendaric {

namespace {
constexpr std::uint8_t kNul = 0x00;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kDel = 0x7F;
/// The 8-bit form of ESC [ (CSI), which terminals set to send C1 controls
/// answer with; on a CP437 wire the same byte is the caller's cent sign.
constexpr std::uint8_t kC1Csi = 0x9B;
constexpr int kMaxReportDigits = 4;
constexpr std::size_t kLongestReport = 2 * kMaxReportDigits + 1;

bool IsPrintableAscii(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

/// Reads "row;col" of a cursor-position report; false for anything else.
bool ParsePositionReport(const std::string& parameters, int& row, int& col) {
  int values[2] = {0, 0};
  int field = 0;
  int digits = 0;
  for (char c : parameters) {
    if (c == ';' && field == 0 && digits > 0) {
      field = 1;
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < kMaxReportDigits) {
      values[field] = values[field] * 10 + (c - '0');
      ++digits;
    } else {
      return false;
    }
  }
  if (field != 1 || digits == 0 || values[0] == 0 || values[1] == 0) return false;
  row = values[0];
  col = values[1];
  return true;
}
}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) Take(static_cast<std::uint8_t>(c));
}

bool KeyDecoder::Next(InputEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

void KeyDecoder::ExpireSequence(bool report_expected) {
  if (report_expected && ReportInProgress()) {
    if (state_ != State::ReportTail) tail_bytes_ = parameters_.size();
    state_ = State::ReportTail;
    return;
  }
  if (state_ == State::C1Report) {
    GiveUpC1Report();
    return;
  }
  if (state_ == State::Escape && !stale_) Push(InputEvent::Kind::Key, static_cast<char>(kEsc));
  state_ = State::Ground;
  stale_ = false;
  if (utf8_needed_ > 0) BreakUtf8();
}

void KeyDecoder::DiscardPendingReport() {
  if (state_ == State::Escape || state_ == State::Csi || state_ == State::C1Report) stale_ = true;
}

void KeyDecoder::SetWire(Charset wire) {
  const bool latin1 = wire == Charset::Latin1;
  if (utf8_needed_ > 0) BreakUtf8();  // read as the wire it came on
  if (state_ == State::C1Report && latin1) state_ = State::Csi;  // a C1 control there, never a key
  latin1_ = latin1;
}

bool KeyDecoder::ReportShaped() const {
  if (parameters_cut_) return false;
  for (char c : parameters_) {
    if (c != ';' && (c < '0' || c > '9')) return false;
  }
  return true;
}

// The rest of a cursor report whose first piece came too late to be an
// answer: digits and ';' up to the final 'R' are swallowed; any other byte
// (or more bytes than a report has) ends it and is read afresh.
void KeyDecoder::TakeReportTail(std::uint8_t byte) {
  if (byte == 'R') {
    state_ = State::Ground;
    return;
  }
  if ((byte == ';' || (byte >= '0' && byte <= '9')) && tail_bytes_ < kLongestReport) {
    ++tail_bytes_;
    return;
  }
  state_ = State::Ground;
  Take(byte);
}

void KeyDecoder::Push(InputEvent::Kind kind, char key) {
  InputEvent event;
  event.kind = kind;
  event.key = key;
  Queue(event);
}

void KeyDecoder::Queue(const InputEvent& event) {
  if (events_.size() < kMaxTypeAhead) events_.push_back(event);
}

void KeyDecoder::Take(std::uint8_t byte) {
  switch (state_) {
    case State::Ground:
      if (utf8_needed_ == 0 && after_cr_) {
        after_cr_ = false;
        if (byte == kLf || byte == kNul) return;  // the second half of one Enter
      }
      if (utf8_needed_ == 0 && byte == kC1Csi) {
        // On the Latin-1 wire a C1 control like ESC [; elsewhere a cursor
        // report in 8-bit form, or the caller's cent sign.
        StartCsi(latin1_ ? State::Csi : State::C1Report);
      } else if (latin1_ && byte >= 0x80) {
        // C1 controls are dropped; a glyph becomes its CP437 byte, if it has one.
        const int glyph = byte >= 0xA0 ? UnicodeToCp437(byte) : -1;
        if (glyph >= 0x80) Push(InputEvent::Kind::Key, static_cast<char>(glyph));
      } else if (utf8_needed_ > 0 || byte >= 0x80) {
        TakeUtf8(byte);
      } else {
        TakeGround(byte);
      }
      return;
    case State::ReportTail:
      TakeReportTail(byte);
      return;
    case State::Escape:
      state_ = State::Ground;
      if (byte != '[') stale_ = false;
      if (byte == '[') {
        StartCsi(State::Csi);
      } else if (byte == 'O') {
        state_ = State::Ss3;
      } else if (!IsPrintableAscii(byte)) {
        // ESC then Enter, another ESC or a high byte: the ESC was a key of its own.
        Push(InputEvent::Kind::Key, static_cast<char>(kEsc));
        Take(byte);
      }
      // Otherwise a two-byte sequence: VT52 cursor keys, a Meta prefix.
      return;
    case State::Csi:
      TakeCsi(byte);
      return;
    case State::C1Report:
      TakeC1Report(byte);
      return;
    case State::CsiLinux:
      state_ = State::Ground;
      if (!IsPrintableAscii(byte)) Take(byte);
      return;
    case State::Ss3:
      // Old xterms put a modifier digit between ESC O and the key's letter.
      if (byte >= 0x30 && byte <= 0x3F) return;
      state_ = State::Ground;
      if (!IsPrintableAscii(byte)) Take(byte);
      return;
  }
}

void KeyDecoder::TakeGround(std::uint8_t byte) {
  switch (byte) {
    case kNul:
      return;
    case kCr:
      Push(InputEvent::Kind::Enter);
      after_cr_ = true;
      return;
    case kLf:
      Push(InputEvent::Kind::Enter);
      return;
    case kBackspace:
    case kDel:
      Push(InputEvent::Kind::Backspace);
      return;
    case kEsc:
      state_ = State::Escape;
      return;
    default:
      Push(InputEvent::Kind::Key, static_cast<char>(byte));
  }
}

void KeyDecoder::StartCsi(State state) {
  state_ = state;
  parameters_.clear();
  parameters_cut_ = false;
}

// After a raw 0x9B: digits and ';' then 'R' within the report's time are a
// cursor report; anything else shows the 0x9B was the caller's cent sign,
// and it and the bytes after it are keys.
void KeyDecoder::TakeC1Report(std::uint8_t byte) {
  if ((byte == ';' || (byte >= '0' && byte <= '9')) && parameters_.size() < kLongestReport) {
    parameters_.push_back(static_cast<char>(byte));
    return;
  }
  int row = 0;
  int col = 0;
  if (byte == 'R' && ParsePositionReport(parameters_, row, col)) {
    state_ = State::Ground;
    EndCsi(byte);
    return;
  }
  GiveUpC1Report();
  Take(byte);
}

void KeyDecoder::GiveUpC1Report() {
  const std::string typed = std::move(parameters_);
  parameters_.clear();
  state_ = State::Ground;
  stale_ = false;
  Push(InputEvent::Kind::Key, static_cast<char>(kC1Csi));
  for (char c : typed) TakeGround(static_cast<std::uint8_t>(c));
}

void KeyDecoder::TakeCsi(std::uint8_t byte) {
  if (byte == '[' && parameters_.empty() && !parameters_cut_) {
    state_ = State::CsiLinux;  // the Linux console's F1 to F5: ESC [ [ A..E
    stale_ = false;
  } else if (byte == '$') {
    state_ = State::Ground;  // rxvt's shifted editing keys end in '$'
    stale_ = false;
  } else if (byte >= 0x20 && byte <= 0x3F) {
    // Parameter and intermediate bytes; only a short position report is read.
    if (parameters_.size() < kMaxParameters) {
      parameters_.push_back(static_cast<char>(byte));
    } else {
      parameters_cut_ = true;
    }
  } else if (byte >= 0x40 && byte <= 0x7E) {
    state_ = State::Ground;
    EndCsi(byte);
  } else {
    // A control or high byte cannot be part of the sequence: it was cut short,
    // and the byte is the caller's.
    state_ = State::Ground;
    stale_ = false;
    Take(byte);
  }
}

void KeyDecoder::EndCsi(std::uint8_t final_byte) {
  int row = 0;
  int col = 0;
  const bool stale = stale_;
  stale_ = false;
  if (stale) return;
  if (final_byte == 'R' && !parameters_cut_ && ParsePositionReport(parameters_, row, col)) {
    InputEvent event;
    event.kind = InputEvent::Kind::CursorReport;
    event.row = row;
    event.col = col;
    Queue(event);
  }
}

void KeyDecoder::TakeUtf8(std::uint8_t byte) {
  if (utf8_needed_ > 0) {
    if ((byte & 0xC0) != 0x80) {
      // The sequence broke off: its bytes go as the wire says, and this byte
      // is read afresh.
      BreakUtf8();
      Take(byte);
      return;
    }
    utf8_bytes_.push_back(static_cast<char>(byte));
    utf8_code_ = (utf8_code_ << 6) | (byte & 0x3F);
    if (--utf8_needed_ > 0) return;
    const char32_t code = utf8_code_;
    const bool well_formed =
        code >= utf8_lowest_ && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!well_formed) {
      BreakUtf8();
      return;
    }
    utf8_bytes_.clear();
    if (code == kC1Csi) {
      StartCsi(State::Csi);  // CSI as a UTF-8 terminal sends it in 8-bit form
      return;
    }
    const int glyph = UnicodeToCp437(code);
    // Glyphs that code page 437 keeps in the control range (the smiling face,
    // the musical note on CR's place...) would act as control keys: dropped.
    if (glyph >= 0x80) Push(InputEvent::Kind::Key, static_cast<char>(glyph));
    return;
  }
  utf8_bytes_.assign(1, static_cast<char>(byte));
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8_needed_ = 1;
    utf8_code_ = byte & 0x1F;
    utf8_lowest_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8_needed_ = 2;
    utf8_code_ = byte & 0x0F;
    utf8_lowest_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8_needed_ = 3;
    utf8_code_ = byte & 0x07;
    utf8_lowest_ = 0x10000;
  } else {
    // No lead byte (a lone continuation byte, C0, C1, F5..FF): no sequence.
    BreakUtf8();
  }
}

// Bytes that turned out to be no well-formed UTF-8 sequence are the caller's
// CP437 keys, on either wire: a CP437 caller's accented letters are lone
// continuation bytes or a lead byte before an ASCII letter, and a terminal
// without UTF-8 behind a head that says UTF8 sends them so.
void KeyDecoder::BreakUtf8() {
  for (char b : utf8_bytes_) Push(InputEvent::Kind::Key, b);
  utf8_bytes_.clear();
  utf8_needed_ = 0;
}

}  // namespace vendaric
