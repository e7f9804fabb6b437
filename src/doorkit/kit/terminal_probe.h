// The start-up probe of an AUTO terminal: the bytes that ask the caller's
// terminal how it shows three test glyphs, and what its answers mean.
//
// One write, two questions, answered in the same round trip:
//   CR, U+00E9 as UTF-8 (C3 A9), [REP 3,] where is the cursor?
//   CR, byte 0x80, where is the cursor?
// The first glyph's bytes avoid 0x80-0x9F, so every terminal prints them:
// one cell in UTF-8, two in any 8-bit set. REP follows the glyph directly (no
// control function between them, which is what xterm.js and ECMA-48 ask for)
// and repeats a non-ASCII glyph, the kind the painter repeats: three cells more
// where it works. Byte 0x80 is a glyph (Ç) on a terminal that prints every
// byte of code page 437 and a C1 control that does nothing on an 8-bit
// terminal that follows ECMA-48.
#pragma once

#include <string>
#include <vector>

#include "doorkit/base/clock.h"
#include "doorkit/screen/painter.h"

namespace vendaric {

/// A cursor-position answer: row and column, 1-based.
struct CursorAnswer {
  int row = 0;
  int col = 0;
};

/// The probe's bytes; with `test_repeat` the first glyph is followed by REP.
std::string TerminalProbeBytes(bool test_repeat);

/// What the answers say about the terminal.
struct ProbeReading {
  enum class Kind { Silent, Utf8, Cp437, EightBitC1, Unclear, Garbage } kind = Kind::Silent;
  Charset charset = Charset::Cp437;
  bool repeat = false;  ///< REP repeated the non-ASCII test glyph
  /// Two answers on one row name one terminal, and no other two name another.
  bool known = false;
  /// Known, and two of them came in the order asked: the probe's wait ends.
  bool settled = false;
};

/// Reads the cursor reports that came after the probe, in any order, extra
/// and stray ones among them. Each is read by what its column can mean: 3,
/// 5 or 6 answer only the first question, 1 only the second, 2 either. Two
/// on one row that answer both questions name a terminal (UTF-8, code page
/// 437, or 8-bit with C1 controls); when several such pairs name different
/// terminals, or no pair is there, the wire is the 7-bit one, which every
/// terminal shows, except for a lone first answer that only UTF-8 with REP
/// gives. No report at all keeps code page 437 without REP, as the door
/// always did for a silent terminal.
ProbeReading ReadProbeAnswers(const std::vector<CursorAnswer>& answers, bool test_repeat);

/// The reading's name for the activity log: "UTF-8", "code page 437", ...
const char* ProbeKindName(ProbeReading::Kind kind);

/// The probe's answers as they come, from the moment it goes out: until when
/// a cursor report is taken as one of them, and what they say so far.
class ProbeAnswers {
 public:
  /// How long the probe's own wait lasts, for answers in order or not.
  static constexpr Millis kWait{1500};
  /// An answer still coming in at the end of the wait may finish within this.
  static constexpr Millis kGrace{500};
  /// How long after the wait (and its grace) a late answer is still read as
  /// one: long enough for both answers of a line that hands them over a
  /// byte every 0.6 seconds.
  static constexpr Millis kLateWindow{10'000};

  /// The probe went out at `sent`; with `test_repeat` it asked about REP too.
  void Expect(bool test_repeat, Millis sent);
  /// When the probe's own wait ends: at the end of the wait, or, when an
  /// answer has begun and not ended by then (`answer_begun`), at the end of
  /// its grace.
  Millis WaitEnds(bool answer_begun) const { return answer_begun ? grace_ : sent_ + kWait; }
  /// Whether answers are still awaited at `now`: a lone ESC or a cut report
  /// may be the first piece of one. During the probe's wait until the
  /// answers settle the reading, after it until they name the terminal, and
  /// never after the late window.
  bool Awaiting(Millis now) const {
    const bool read_enough = waited_ ? reading_.known : reading_.settled;
    return open_ && !read_enough && now < until_;
  }
  /// How long a beginning that may be an answer still waits at `now`.
  Millis LeftToAwait(Millis now) const { return until_ - now; }
  /// Takes a cursor report that came at `now`; a report nobody awaits is
  /// dropped. True when it is a late answer (after the wait) that names the
  /// terminal: the wire may change.
  bool Take(const CursorAnswer& answer, Millis now);
  /// The probe's own wait is over.
  void EndWait() { waited_ = true; }
  const ProbeReading& Reading() const { return reading_; }
  /// `current` on the wire the reading names; REP only where it was asked about.
  TerminalOptions Wire(TerminalOptions current) const;

 private:
  bool open_ = false;
  bool test_repeat_ = false;
  bool waited_ = false;
  Millis sent_{0};
  Millis grace_{0};
  Millis until_{0};
  std::vector<CursorAnswer> answers_;
  ProbeReading reading_;
};

}  // namespace vendaric
