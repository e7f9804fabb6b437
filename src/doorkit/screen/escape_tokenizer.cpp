// The escape-sequence reader's state machine: text, after ESC, inside a
// control sequence. Runs of text go out as views of the piece itself; only a
// sequence is kept, so that it may end in a later piece.
#include "doorkit/screen/escape_tokenizer.h"

#include <algorithm>

namespace vendaric {

namespace {

constexpr std::uint8_t kEscape = 0x1B;

bool IsControl(std::uint8_t b) { return b < 0x20 || b == 0x7F; }
bool IsFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsParameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }

}  // namespace

bool ReadCsiNumbers(std::string_view parameters, CsiNumbers& out) {
  int value = -1;
  for (char ch : parameters) {
    if (ch == ';') {
      out.values.push_back(value);
      value = -1;
    } else if (ch >= '0' && ch <= '9') {
      value = std::min((value < 0 ? 0 : value) * 10 + (ch - '0'), CsiNumbers::kMaxParameter);
    } else {
      return false;
    }
  }
  out.values.push_back(value);
  return true;
}

void EscapeTokenizer::Emit(EscapeToken::Kind kind, void* context, Sink sink, char final_byte) {
  EscapeToken token;
  token.kind = kind;
  token.bytes = sequence_;
  token.final_byte = final_byte;
  if (kind == EscapeToken::Kind::Csi) {
    const std::string_view all(sequence_);
    token.parameters = all.substr(2, parameters_end_ - 2);
    token.intermediates = all.substr(parameters_end_, all.size() - 1 - parameters_end_);
  }
  state_ = State::Text;
  sink(context, token);
  sequence_.clear();
}

bool EscapeTokenizer::Step(std::uint8_t b, void* context, Sink sink) {
  if (state_ == State::Escape) {
    // Only a printable ASCII byte can follow ESC. Before any other (a
    // control byte, or a high byte, which would go out to a UTF-8 caller as
    // invalid UTF-8) the ESC is dropped alone and the byte read afresh.
    if (b < 0x20 || b > 0x7E) {
      Emit(EscapeToken::Kind::Dropped, context, sink);
      return false;
    }
    sequence_.push_back(static_cast<char>(b));
    if (b == '[') {
      state_ = State::Csi;
      parameters_end_ = 2;
      intermediate_ = out_of_order_ = false;
    } else {
      Emit(EscapeToken::Kind::Escape, context, sink, static_cast<char>(b));
    }
    return true;
  }
  // Inside a control sequence. Too long, or a byte that cannot stand in
  // one (a control or a high byte): the sequence is dropped and the byte
  // read afresh.
  if (sequence_.size() >= kMaxSequence || b < 0x20 || b > 0x7E) {
    Emit(EscapeToken::Kind::Dropped, context, sink);
    return false;
  }
  sequence_.push_back(static_cast<char>(b));
  if (IsFinal(b)) {
    // Parameter bytes come before intermediate bytes; a sequence out of
    // that order is no code terminals read alike, so it is dropped whole.
    Emit(out_of_order_ ? EscapeToken::Kind::Dropped : EscapeToken::Kind::Csi, context, sink,
         static_cast<char>(b));
  } else if (IsIntermediate(b)) {
    intermediate_ = true;
  } else if (IsParameter(b)) {
    if (intermediate_) out_of_order_ = true;
    if (!intermediate_) parameters_end_ = sequence_.size();
  }
  return true;
}

void EscapeTokenizer::FeedTo(std::string_view bytes, void* context, Sink sink) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (state_ != State::Text) {
      if (Step(b, context, sink)) ++i;
      continue;
    }
    if (b == kEscape) {
      sequence_.assign(1, static_cast<char>(kEscape));
      state_ = State::Escape;
      ++i;
    } else if (IsControl(b)) {
      EscapeToken token;
      token.kind = EscapeToken::Kind::Control;
      token.bytes = bytes.substr(i, 1);
      sink(context, token);
      ++i;
    } else {
      std::size_t end = i + 1;
      while (end < bytes.size() && !IsControl(static_cast<std::uint8_t>(bytes[end]))) ++end;
      EscapeToken token;
      token.kind = EscapeToken::Kind::Text;
      token.bytes = bytes.substr(i, end - i);
      sink(context, token);
      i = end;
    }
  }
}

void EscapeTokenizer::FinishTo(void* context, Sink sink) {
  if (state_ != State::Text) Emit(EscapeToken::Kind::Dropped, context, sink);
}

}  // namespace vendaric
