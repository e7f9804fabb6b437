// The start-up probe's bytes and the reading of its answers.
#include "doorkit/kit/terminal_probe.h"

#include <optional>

#include "doorkit/screen/ansi_codes.h"

namespace vendaric {

namespace {

constexpr int kRepeatTest = 3;  ///< cells REP adds after the test glyph

using Kind = ProbeReading::Kind;

/// What one report says as the answer to the first question: the test glyph
/// took one cell (UTF-8) or two (8-bit), and REP added three more where it works.
struct AsFirst {
  int cells = 0;
  bool repeat = false;
};

std::optional<AsFirst> ReadAsFirst(const CursorAnswer& answer, bool test_repeat) {
  const int moved = answer.col - 1;
  if (moved == 1 || moved == 2) return AsFirst{moved, false};
  if (test_repeat && (moved == 1 + kRepeatTest || moved == 2 + kRepeatTest)) {
    return AsFirst{moved - kRepeatTest, true};
  }
  return std::nullopt;
}

/// As the answer to the second question: whether byte 0x80 took a cell.
std::optional<bool> ReadAsSecond(const CursorAnswer& answer) {
  if (answer.col == 1) return false;
  if (answer.col == 2) return true;
  return std::nullopt;
}

/// The reading of `kind`: the wire of the terminal it names, the 7-bit one
/// when answers name none (Unclear, Garbage); code page 437 for no answer.
ProbeReading Reading(Kind kind, bool repeat) {
  ProbeReading reading;
  reading.kind = kind;
  switch (kind) {
    case Kind::Utf8: reading.charset = Charset::Utf8; break;
    case Kind::Silent:
    case Kind::Cp437: reading.charset = Charset::Cp437; break;
    case Kind::EightBitC1: reading.charset = Charset::Latin1; break;
    case Kind::Unclear:
    case Kind::Garbage: reading.charset = Charset::Ascii; break;
  }
  reading.repeat = repeat;
  return reading;
}

/// The terminal that gives `first` and `second` as the two answers, if any.
std::optional<ProbeReading> ReadPair(const CursorAnswer& first, const CursorAnswer& second, bool test_repeat) {
  if (first.row != second.row) return std::nullopt;
  const std::optional<AsFirst> glyph = ReadAsFirst(first, test_repeat);
  const std::optional<bool> printed = ReadAsSecond(second);
  if (!glyph || !printed) return std::nullopt;
  // UTF-8 terminals differ in what they make of a lone 0x80; 8-bit ones tell
  // code page 437 (a glyph) from ECMA-48 (a C1 control) by it.
  if (glyph->cells == 1) return Reading(Kind::Utf8, glyph->repeat);
  return Reading(*printed ? Kind::Cp437 : Kind::EightBitC1, glyph->repeat);
}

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
  if (answers.empty()) return ProbeReading{};
  // Every two reports, taken in both orders: what terminal would answer so.
  std::optional<ProbeReading> named;
  bool agree = true;
  bool in_order = false;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    for (std::size_t j = i + 1; j < answers.size(); ++j) {
      for (const bool swapped : {false, true}) {
        const std::optional<ProbeReading> pair =
            swapped ? ReadPair(answers[j], answers[i], test_repeat) : ReadPair(answers[i], answers[j], test_repeat);
        if (!pair) continue;
        in_order = in_order || !swapped;
        if (!named) {
          named = pair;
        } else if (named->kind != pair->kind) {
          agree = false;
        } else {
          named->repeat = named->repeat && pair->repeat;
        }
      }
    }
  }
  if (named && agree) {
    named->settled = in_order;
    named->known = true;
    return *named;
  }
  if (named) return Reading(Kind::Unclear, false);
  // No two reports answer both questions: a lone first answer of UTF-8 with
  // REP is the only one no other terminal gives.
  bool fits = false;
  bool utf8_repeat = true;
  bool repeat = true;
  for (const CursorAnswer& answer : answers) {
    const std::optional<AsFirst> glyph = ReadAsFirst(answer, test_repeat);
    if (!glyph && !ReadAsSecond(answer)) continue;
    fits = true;
    utf8_repeat = utf8_repeat && glyph && glyph->cells == 1 && glyph->repeat;
    repeat = repeat && glyph && glyph->repeat;
  }
  if (!fits) return Reading(Kind::Garbage, false);
  if (utf8_repeat) return Reading(Kind::Utf8, true);
  return Reading(Kind::Unclear, repeat);
}

void ProbeAnswers::Expect(bool test_repeat, Millis sent) {
  *this = ProbeAnswers{};
  open_ = true;
  test_repeat_ = test_repeat;
  sent_ = sent;
  grace_ = sent + kWait + kGrace;
  until_ = grace_ + kLateWindow;
}

bool ProbeAnswers::Take(const CursorAnswer& answer, Millis now) {
  if (!Awaiting(now)) return false;
  answers_.push_back(answer);
  reading_ = ReadProbeAnswers(answers_, test_repeat_);
  return waited_ && reading_.known;
}

TerminalOptions ProbeAnswers::Wire(TerminalOptions current) const {
  current.charset = reading_.charset;
  if (test_repeat_) current.repeat = reading_.repeat;
  return current;
}

const char* ProbeKindName(ProbeReading::Kind kind) {
  switch (kind) {
    case Kind::Silent: return "no answer";
    case Kind::Utf8: return "UTF-8";
    case Kind::Cp437: return "code page 437";
    case Kind::EightBitC1: return "8-bit with C1 controls";
    case Kind::Unclear: return "answers that fit more than one terminal";
    case Kind::Garbage: return "an answer that fits no terminal";
  }
  return "no answer";
}

}  // namespace vendaric
