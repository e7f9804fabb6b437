// What every fuzz target shares: the fuzzer's bytes taken apart into choices
// and pieces, the configuration read as start-up reads it, and the checks that
// what the door sends is valid for its wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session/catalogue_config.h"

namespace vendaric {

/// The fuzzer's input read front to back: single choices and length-prefixed
/// pieces. Reading past the end gives zeros and empty pieces.
class FuzzBytes {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  bool Empty() const { return pos_ >= bytes_.size(); }
  std::uint8_t Byte() { return Empty() ? 0 : static_cast<std::uint8_t>(bytes_[pos_++]); }
  /// A piece of 0 to `most` bytes, its length in the byte before it.
  std::string_view Piece(std::size_t most = 255);
  /// Everything not read yet.
  std::string_view Rest();
  /// Everything not read yet, as pieces of up to 255 bytes (each a length
  /// byte and its bytes): the chunks in which a caller's input arrives.
  std::vector<std::string_view> Pieces();

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

/// The input of every target that plays a caller's bytes: a byte of choices
/// (one bit each, as the target names them), an optional piece the target
/// reads its own way, then the bytes in the chunks they arrive in (each a
/// length byte and its bytes).
struct CallerInput {
  std::uint8_t flags = 0;
  std::string_view header;
  std::vector<std::string_view> chunks;

  bool Flag(int bit) const { return ((flags >> bit) & 1) != 0; }
  /// The chunks as one, for the same bytes cut another way.
  std::string Whole() const;
};

/// Reads the fuzzer's bytes as a CallerInput; with `header_most` above 0 a
/// piece of at most that many bytes comes between the flags and the chunks.
CallerInput ReadCallerInput(const std::uint8_t* data, std::size_t size, std::size_t header_most = 0);

/// What the caller's terminal understands.
struct Wire {
  bool ansi = true;
  bool utf8 = false;
};

/// Why the bytes of one write are not valid for the wire, or "" when they are:
/// - the only control bytes are CR, LF and BS, and on an ANSI wire ESC, where
///   every ESC starts a whole escape sequence (CSI with parameter, intermediate
///   and final bytes, or ESC and one byte from 0x20 to 0x7E);
/// - on a UTF-8 wire, well-formed UTF-8 throughout (no overlong form,
///   surrogate or code point past U+10FFFF, no sequence cut at the write's end).
std::string WireFault(std::string_view bytes, Wire wire);

/// The data of a raw telnet stream: commands taken out, IAC IAC as one 255.
std::string TelnetData(std::string_view wire);

/// Why a stored text (an order record) holds a byte it must not, or "": every
/// control byte outside the CR LF of a line end.
std::string StoredTextFault(std::string_view bytes);

/// What start-up reads from a configuration's text, on the fake kit, each
/// field a step under the trap as in the door.
struct ConfigurationRead {
  CatalogueConfig config;
  bool still_reading = false;  ///< the read did not end as start-up ends it
};
ConfigurationRead ReadLikeStartup(std::string_view text);

/// Stops the run as a finding when the text is not empty.
void FailIf(const std::string& fault, const char* what);

}  // namespace vendaric
