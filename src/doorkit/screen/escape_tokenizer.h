// The one reader of escape sequences: splits bytes into runs of text, single
// control bytes, control sequences (ESC [ parameters, intermediates, final
// byte) and other two-byte escapes. It keeps its state between pieces, so a
// sequence may come split at any byte. What it makes of each token is its
// caller's business: the screen writer follows the codes of shown files, the
// sysop's picture maker the codes the painter sends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vendaric {

struct EscapeToken {
  enum class Kind {
    /// A run of bytes from 0x20 except 0x7F (high bytes included).
    Text,
    /// One byte below 0x20 or 0x7F, ESC excepted.
    Control,
    /// ESC [ parameters intermediates final, its bytes in that order.
    Csi,
    /// ESC and one printable ASCII byte other than '['.
    Escape,
    /// A broken sequence, dropped whole: bytes out of order, a control or
    /// high byte inside it (which is then read afresh), a sequence longer
    /// than kMaxSequence, or one left unfinished at Finish. An ESC before a
    /// control or high byte is dropped alone and the byte read afresh.
    Dropped,
  };
  Kind kind = Kind::Text;
  /// The token's bytes as they came, ESC included.
  std::string_view bytes;
  /// Csi: the parameter bytes (0x30-0x3F) and the intermediate bytes (0x20-0x2F).
  std::string_view parameters;
  std::string_view intermediates;
  /// Csi: the final byte (0x40-0x7E); Escape: the byte after ESC.
  char final_byte = 0;
};

/// A control sequence's numbers: "1;;5" is {1, -1, 5}, -1 where one was left
/// empty; each at most kMaxParameter.
struct CsiNumbers {
  static constexpr int kMaxParameter = 9999;
  std::vector<int> values;
  /// The i-th number where it is given and above 0, else `otherwise`.
  int At(std::size_t i, int otherwise) const {
    return i < values.size() && values[i] > 0 ? values[i] : otherwise;
  }
};

/// Reads parameters of digits and ';' only into `out`; false for anything
/// else (a private marker such as '?', a ':' sub-parameter).
bool ReadCsiNumbers(std::string_view parameters, CsiNumbers& out);

class EscapeTokenizer {
 public:
  /// A control sequence longer than this (ESC and '[' included) is none a
  /// reader could follow.
  static constexpr std::size_t kMaxSequence = 64;

  /// Reads the next piece, handing each token as it completes to
  /// `on_token(const EscapeToken&)`. A token's views last only during the call.
  template <typename OnToken>
  void Feed(std::string_view bytes, OnToken&& on_token) {
    using F = std::remove_reference_t<OnToken>;
    FeedTo(bytes, &on_token, [](void* f, const EscapeToken& t) { (*static_cast<F*>(f))(t); });
  }

  /// The input ended: an unfinished sequence is handed over as Dropped.
  template <typename OnToken>
  void Finish(OnToken&& on_token) {
    using F = std::remove_reference_t<OnToken>;
    FinishTo(&on_token, [](void* f, const EscapeToken& t) { (*static_cast<F*>(f))(t); });
  }

  /// Whether a sequence has begun and not ended.
  bool InSequence() const { return state_ != State::Text; }

 private:
  using Sink = void (*)(void*, const EscapeToken&);
  void FeedTo(std::string_view bytes, void* context, Sink sink);
  void FinishTo(void* context, Sink sink);
  // Takes one byte inside a sequence; false when the byte ended the sequence
  // without being part of it and must be read afresh.
  bool Step(std::uint8_t byte, void* context, Sink sink);
  void Emit(EscapeToken::Kind kind, void* context, Sink sink, char final_byte = 0);

  enum class State { Text, Escape, Csi };
  State state_ = State::Text;
  // The sequence so far, ESC included.
  std::string sequence_;
  std::size_t parameters_end_ = 0;
  bool intermediate_ = false, out_of_order_ = false;
};

}  // namespace vendaric
