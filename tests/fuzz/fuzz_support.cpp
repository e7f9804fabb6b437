// The fuzz targets' shared input reader, configuration read and wire checks.
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "errors/error_trap.h"
#include "startup/config_reader.h"
#include "support/fake_door_kit.h"

namespace vendaric {

// The length byte is reduced modulo most + 1, then cut to the bytes that remain: with most 4, a
// length byte of 9 gives 4, or 2 when only two bytes follow. At the end of the input Byte() gives
// 0, so the piece is empty.
std::string_view FuzzBytes::Piece(std::size_t most) {
  std::size_t length = Byte();
  if (most < 255) length %= most + 1;
  // Clamping pos_ to the size keeps the unsigned subtraction from wrapping and substr from
  // throwing.
  length = std::min(length, bytes_.size() - std::min(pos_, bytes_.size()));
  std::string_view piece = bytes_.substr(std::min(pos_, bytes_.size()), length);
  pos_ += length;
  return piece;
}

std::string_view FuzzBytes::Rest() {
  std::string_view rest = bytes_.substr(std::min(pos_, bytes_.size()));
  pos_ = bytes_.size();
  return rest;
}

// Each round consumes at least the length byte, so the loop ends even on a run of zero bytes,
// which gives empty pieces that are kept.
std::vector<std::string_view> FuzzBytes::Pieces() {
  std::vector<std::string_view> pieces;
  while (!Empty()) pieces.push_back(Piece());
  return pieces;
}

std::string CallerInput::Whole() const {
  std::string whole;
  for (std::string_view chunk : chunks) whole += chunk;
  return whole;
}

// The header and chunks are views into data, so the result must not outlive the fuzzer's buffer.
CallerInput ReadCallerInput(const std::uint8_t* data, std::size_t size, std::size_t header_most) {
  FuzzBytes input(data, size);
  CallerInput read;
  read.flags = input.Byte();
  if (header_most > 0) read.header = input.Piece(header_most);
  read.chunks = input.Pieces();
  return read;
}

namespace {

std::string At(std::size_t i, const char* what) {
  return std::string(what) + " at byte " + std::to_string(i);
}

// The length of the well-formed UTF-8 sequence at i, or 0.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  // The cast matters where char is signed: bytes from 0x80 up would otherwise compare as negative.
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t lead = b(i);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  // A sequence that runs past the end is refused here, before any continuation byte is read.
  if (length == 0 || i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  }
  // The second byte's range rules out overlong forms, surrogates and code
  // points past U+10FFFF.
  const std::uint8_t second = b(i + 1);
  // For example, ED A0 80 would be the surrogate U+D800 and F4 90 80 80 would be U+110000; both
  // pass the continuation test above and fail here.
  if (lead == 0xE0 && second < 0xA0) return 0;
  if (lead == 0xED && second > 0x9F) return 0;
  if (lead == 0xF0 && second < 0x90) return 0;
  if (lead == 0xF4 && second > 0x8F) return 0;
  return length;
}

// The length of the whole escape sequence at i (s[i] is ESC), or 0.
std::size_t EscapeLength(std::string_view s, std::size_t i) {
  if (i + 1 >= s.size()) return 0;
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  if (s[i + 1] != '[') return b(i + 1) >= 0x20 && b(i + 1) <= 0x7E ? 2 : 0;
  // Parameters come first, then intermediates, then one final byte: in ESC[1;31m, k stops at the
  // m, offset 6 from the ESC, and the length is 7.
  std::size_t k = i + 2;
  while (k < s.size() && b(k) >= 0x30 && b(k) <= 0x3F) ++k;
  while (k < s.size() && b(k) >= 0x20 && b(k) <= 0x2F) ++k;
  if (k < s.size() && b(k) >= 0x40 && b(k) <= 0x7E) return k + 1 - i;
  return 0;
}

bool LineControl(char c) { return c == '\r' || c == '\n' || c == '\b'; }

}  // namespace

std::string WireFault(std::string_view bytes, Wire wire) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte == 0x1B) {
      if (!wire.ansi) return At(i, "an escape on a plain wire");
      const std::size_t length = EscapeLength(bytes, i);
      if (length == 0) return At(i, "an unfinished or broken escape sequence");
      i += length;
      continue;
    }
    // ESC is below 0x20 too, so it has to be handled before this test.
    if ((byte < 0x20 || byte == 0x7F) && !LineControl(bytes[i])) {
      return At(i, "a control byte on the wire");
    }
    if (wire.utf8) {
      const std::size_t length = Utf8Length(bytes, i);
      if (length == 0) return At(i, "invalid UTF-8");
      i += length;
      continue;
    }
    ++i;
  }
  return "";
}

// Each branch leaves i on the last byte it consumed, and the loop's own step moves past it. A
// subnegotiation without its IAC SE drops the rest of the stream.
std::string TelnetData(std::string_view wire) {
  constexpr std::uint8_t kIac = 255, kSb = 250, kSe = 240, kWill = 251;
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(wire[k]); };
  std::string data;
  for (std::size_t i = 0; i < wire.size(); ++i) {
    if (b(i) != kIac) {
      data += wire[i];
    } else if (i + 1 < wire.size() && b(i + 1) == kIac) {
      data += wire[++i];
    } else if (i + 1 < wire.size() && b(i + 1) == kSb) {
      while (i + 1 < wire.size() && !(b(i) == kIac && b(i + 1) == kSe)) ++i;
      ++i;
    } else {
      // Commands from 251 to 254 carry an option byte, the others do not: 255 251 1 65 skips three
      // bytes and yields "A".
      i += i + 1 < wire.size() && b(i + 1) >= kWill ? 2 : 1;
    }
  }
  return data;
}

std::string StoredTextFault(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte >= 0x20 && byte != 0x7F) continue;
    // CR and LF count only as a pair, so a lone one of either is a fault, as is a tab.
    if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++i;
      continue;
    }
    return At(i, "a control byte in the stored text");
  }
  return "";
}

// ConfigurationReadEnded still leads to CloseConfiguration, while DoorExited skips it, so
// still_reading then shows whatever ReadingConfig held at the exit.
ConfigurationRead ReadLikeStartup(std::string_view text) {
  ConfigurationRead read;
  DoorVars vars;
  FakeDoorKit kit{vars};
  kit.config_text = std::string(text);
  AnswerSlots answers;
  Door door{kit, vars, read.config, answers};
  ErrorTrap trap(door);
  kit.SetFailureHandler(&trap);
  try {
    kit.DoorStart();
    door.ReadingConfig = 1;
    try {
      ReadConfiguration(door);
    } catch (const ConfigurationReadEnded&) {
    }
    CloseConfiguration(door);
  } catch (const DoorExited&) {
  }
  // The trap is destroyed before the kit, so the kit must let go of its pointer first.
  kit.SetFailureHandler(nullptr);
  read.still_reading = door.ReadingConfig != 0;
  return read;
}

// Checks return "" for no fault, so their result can be passed straight in; the abort is what
// makes the fuzzer record the input.
void FailIf(const std::string& fault, const char* what) {
  if (fault.empty()) return;
  std::fprintf(stderr, "finding: %s: %s\n", what, fault.c_str());
  std::abort();
}

}  // namespace vendaric
