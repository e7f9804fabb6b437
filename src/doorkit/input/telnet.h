// The telnet filter between the line and the key decoder: takes telnet
// commands out of the caller's bytes, answers option requests on a raw telnet
// socket, and escapes byte 255 on the way out where the door owns the telnet stream.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vendaric {

/// Board: the board decoded telnet already; stray commands that still reach
/// the door are dropped (no telnet byte becomes a key), nothing is answered and
/// output is left alone, since the board escapes 255 itself.
/// Raw: the door holds the caller's own telnet connection; every command is
/// taken out, option requests are answered and 255 is doubled on output.
enum class TelnetMode { Board, Raw };

/// In Raw mode the door offers to echo and to suppress go-ahead as soon as it
/// starts (the caller's keys are then sent at once and not echoed locally),
/// and agrees to binary transmission either way. Every other option is refused.
class TelnetFilter {
 public:
  explicit TelnetFilter(TelnetMode mode);

  TelnetMode Mode() const { return mode_; }
  /// The data bytes of a chunk of the caller's input. A command split between
  /// two chunks is completed by the next one.
  std::string Input(std::string_view bytes);
  /// The answers owed to the caller's terminal (the opening offers first);
  /// empties them. Always empty in Board mode.
  std::string TakeReplies();
  /// The door's bytes as they go on the wire.
  std::string EncodeOutput(std::string_view bytes) const;

 private:
  enum class State { Data, Command, Option, Subnegotiation, SubnegotiationCommand };
  /// Where an option stands on one side: off, asked for by us, on.
  enum class Option : std::uint8_t { No, WantYes, Yes };

  void HandleOption(std::uint8_t verb, std::uint8_t option);
  void Reply(std::uint8_t verb, std::uint8_t option);

  TelnetMode mode_;
  State state_ = State::Data;
  std::uint8_t verb_ = 0;
  std::array<Option, 256> ours_{};    ///< options the door performs (WILL/WONT)
  std::array<Option, 256> theirs_{};  ///< options the caller's terminal performs (DO/DONT)
  std::string replies_;
};

}  // namespace vendaric
