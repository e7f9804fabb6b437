// The start-up probe's bytes and the reading of its answers.
#include "doorkit/kit/terminal_probe.h"

#include "doorkit/screen/ansi_codes.h"

namespace vendaric {

namespace {
constexpr int kRepeatTest = 3;  ///< cells REP adds after the test glyph
}  // namespace

std::string TerminalProbeBytes(bool test_repeat) {
  std::string probe = "\r\xC3\xA9";
  if (test_repeat) probe += Repeat(kRepeatTest);
  probe += CursorPositionQuestion();
  probe += "\r\x80";
  probe += CursorPositionQuestion();
  return probe;
}

ProbeReading ReadProbeAnswers(const std::vector<CursorAnswer>& answers, bool test_repeat) {
  ProbeReading reading;
  if (answers.empty()) return reading;
  // From column 1: the glyph took one cell (UTF-8) or two (8-bit), and REP
  // added three more where it works.
  const int moved = answers[0].col - 1;
  const int repeated = test_repeat && moved > kRepeatTest ? kRepeatTest : 0;
  const int cells = moved - repeated;
  if (cells != 1 && cells != 2) {
    reading.kind = ProbeReading::Kind::Garbage;
    return reading;
  }
  reading.repeat = repeated > 0;
  if (cells == 1) {
    reading.kind = ProbeReading::Kind::Utf8;
    reading.charset = Charset::Utf8;
    return reading;
  }
  // 8-bit: code page 437 only where 0x80 was shown to be a glyph on the same row.
  const bool prints_0x80 =
      answers.size() >= 2 && answers[1].row == answers[0].row && answers[1].col == 2;
  reading.kind = prints_0x80 ? ProbeReading::Kind::Cp437 : ProbeReading::Kind::EightBitC1;
  reading.charset = prints_0x80 ? Charset::Cp437 : Charset::Latin1;
  return reading;
}

const char* ProbeKindName(ProbeReading::Kind kind) {
  switch (kind) {
    case ProbeReading::Kind::Silent: return "no answer";
    case ProbeReading::Kind::Utf8: return "UTF-8";
    case ProbeReading::Kind::Cp437: return "code page 437";
    case ProbeReading::Kind::EightBitC1: return "8-bit with C1 controls";
    case ProbeReading::Kind::Garbage: return "an answer that fits no terminal";
  }
  return "no answer";
}

}  // namespace vendaric
