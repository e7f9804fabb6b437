// The key decoder: turns the caller's data bytes (after the telnet filter)
// into key events. Enter in all its forms, backspace, cursor-position reports;
// the escape sequences of cursor and function keys are swallowed whole.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "doorkit/base/charset.h"

namespace vendaric {

struct InputEvent {
  enum class Kind { Key, Enter, Backspace, CursorReport } kind = Kind::Key;
  char key = 0;  ///< Key: the CP437 byte
  int row = 0;   ///< CursorReport: the terminal's answer to a position request
  int col = 0;
};

/// Enter arrives as CR, LF, CR LF or CR NUL and is one Enter, even when the LF
/// or NUL comes in the next chunk. NUL is ignored; 0x08 and 0x7F are
/// Backspace. Escape sequences (CSI ... final, SS3 x, ESC O x, the Linux
/// console's ESC [ [ x, rxvt's ESC [ n $, VT52's ESC x) are swallowed, except
/// that ESC [ row ; col R becomes a CursorReport, which is no keystroke of the
/// caller's; so does its 8-bit form, 0x9B row ; col R (and U+009B in UTF-8,
/// C2 9B), from terminals that send C1 controls. A lone ESC waits:
/// PendingSequence() says so, and when nothing has followed within the kit's
/// short wait, ExpireSequence() delivers it as Key 0x1B.
/// Other bytes are Key events; control bytes among them are the caller's
/// control keys (Tab, Ctrl-letters). At most kMaxTypeAhead events wait to be
/// taken; what a caller types beyond that is dropped.
///
/// Bytes from 0x80 up: a well-formed UTF-8 sequence is the letter it encodes,
/// as its CP437 byte, on either wire, because a converting board (ENiGMA with
/// a CP437 door, Synchronet translating) hands the door a UTF-8 caller's keys
/// untouched. A sequence with no printable CP437 glyph is dropped. What is no
/// well-formed sequence is the CP437 keys the caller typed, on either wire (a
/// lead byte that waits for the rest of its sequence is let go like a lone
/// ESC): a terminal without UTF-8 behind a head that says UTF8 still types
/// its accented letters. A raw 0x9B is the CP437 cent sign unless digits and
/// ';' and 'R' follow it within the kit's wait.
class KeyDecoder {
 public:
  /// The type-ahead: keys (and reports) decoded and not yet taken. Far more
  /// than a caller types ahead of a screen, small enough that a flood of keys
  /// never grows the door.
  static constexpr std::size_t kMaxTypeAhead = 2048;

  void Feed(std::string_view bytes);
  /// Takes the next event; false when none is ready.
  bool Next(InputEvent& event);

  /// True while an escape sequence or a UTF-8 sequence has begun and not
  /// ended (or the rest of a cut cursor report is being swallowed).
  bool PendingSequence() const { return state_ != State::Ground || utf8_needed_ > 0; }
  /// Ends a pending sequence after the kit's wait: a lone ESC becomes Key
  /// 0x1B; the beginning of a longer escape sequence that never finished is
  /// dropped; the beginning of a UTF-8 sequence is what the wire says of bytes
  /// that are no well-formed sequence. With `report_expected` (the kit has
  /// asked where the cursor is and not yet had every answer), a cut sequence
  /// that could still be a cursor report (ESC [ and digits and ';' only) is
  /// the first piece of one: the bytes that would end it (digits, ';', the
  /// final 'R') are swallowed when they come, so no piece of a late report is
  /// ever the caller's key. Without it that swallowing stops.
  void ExpireSequence(bool report_expected = false);
  /// Whether what has begun can only be a cursor report (ESC [ or 0x9B and
  /// digits and ';' so far, or the rest of a cut one being swallowed).
  bool ReportInProgress() const {
    return state_ == State::ReportTail || state_ == State::C1Report ||
           (state_ == State::Csi && ReportShaped());
  }
  /// Whether what has begun may still become a cursor report: a lone ESC
  /// too. While the kit waits for answers it asked for, such a beginning
  /// waits for its end however long the terminal pauses.
  bool ReportMayFollow() const { return state_ == State::Escape || ReportInProgress(); }
  /// The sequence begun so far came before the kit asked anything: a report
  /// it ends in is an old one (a board's own late answer) and is dropped.
  void DiscardPendingReport();

  /// The wire the caller's keys come on. On the Latin-1 wire (an 8-bit
  /// ISO 8859-1 terminal) a byte from 0xA0 on becomes the CP437 byte of its
  /// glyph (0xE9 e acute is 0x82), or is dropped when code page 437 has none;
  /// bytes 0x80 to 0x9F are the terminal's C1 controls, 0x9B the CSI that
  /// begins an escape sequence, the others dropped. No byte is read as UTF-8.
  /// The other wires read keys alike: UTF-8 where it is well formed, CP437
  /// otherwise.
  void SetWire(Charset wire);

 private:
  enum class State { Ground, Escape, Csi, C1Report, CsiLinux, Ss3, ReportTail };

  void Take(std::uint8_t byte);
  void TakeGround(std::uint8_t byte);
  void TakeUtf8(std::uint8_t byte);
  void TakeReportTail(std::uint8_t byte);
  /// ESC [ with digits and ';' only so far: the start of a cursor report.
  bool ReportShaped() const;
  void BreakUtf8();
  void StartCsi(State state);
  void TakeC1Report(std::uint8_t byte);
  /// A 0x9B that no report followed: the cent sign and the keys after it.
  void GiveUpC1Report();
  void TakeCsi(std::uint8_t byte);
  void EndCsi(std::uint8_t final_byte);
  void Push(InputEvent::Kind kind, char key = 0);
  void Queue(const InputEvent& event);

  static constexpr std::size_t kMaxParameters = 16;

  std::deque<InputEvent> events_;
  State state_ = State::Ground;
  bool after_cr_ = false;
  std::string parameters_;  ///< a CSI's parameter bytes, kept up to kMaxParameters
  bool parameters_cut_ = false;
  bool latin1_ = false;
  bool stale_ = false;         ///< the pending sequence began before the kit asked
  std::size_t tail_bytes_ = 0;  ///< bytes of a cut report swallowed so far
  char32_t utf8_code_ = 0;
  int utf8_needed_ = 0;       ///< continuation bytes still to come
  char32_t utf8_lowest_ = 0;  ///< the lowest code point the sequence's length may carry
  std::string utf8_bytes_;    ///< the sequence's bytes so far, for a CP437 wire
};

}  // namespace vendaric
