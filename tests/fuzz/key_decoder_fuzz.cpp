// The key decoder over any bytes in any chunks: the keys do not depend on how
// the input was cut, cursor reports carry what the terminal can mean, and an
// expired escape leaves the decoder ready for the next key.
#include <cstdint>
#include <string>
#include <vector>

#include "doorkit/input/key_decoder.h"
#include "fuzz/fuzz_support.h"

namespace vendaric {
namespace {

std::string Describe(const InputEvent& ev) {
  switch (ev.kind) {
    case InputEvent::Kind::Key:
      return std::string("K") + ev.key;
    case InputEvent::Kind::Enter:
      return "E";
    case InputEvent::Kind::Backspace:
      return "B";
    case InputEvent::Kind::CursorReport:
      return "R" + std::to_string(ev.row) + ";" + std::to_string(ev.col);
  }
  return "?";
}

std::string Drain(KeyDecoder& decoder) {
  std::string events;
  InputEvent ev;
  while (decoder.Next(ev)) {
    if (ev.kind == InputEvent::Kind::CursorReport && (ev.row < 0 || ev.col < 0)) {
      FailIf("a negative cursor report", "key decoder");
    }
    events += Describe(ev) + ",";
  }
  return events;
}

}  // namespace
}  // namespace vendaric

// The input: flags (bit 0 Latin-1 keys, bit 1 an escape wait after every chunk),
// then chunks (each a length byte and its bytes).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vendaric;
  const CallerInput input = ReadCallerInput(data, size);
  const Charset wire = input.Flag(0) ? Charset::Latin1 : Charset::Cp437;
  const bool expire = input.Flag(1);
  const std::vector<std::string_view>& chunks = input.chunks;
  const std::string whole = input.Whole();
  KeyDecoder chunked;
  chunked.SetWire(wire);
  std::string events;
  for (std::string_view chunk : chunks) {
    chunked.Feed(chunk);
    events += Drain(chunked);
    if (expire) {
      chunked.ExpireSequence();
      if (chunked.PendingSequence()) FailIf("a sequence still pending after its wait", "key decoder");
      events += Drain(chunked);
    }
  }
  if (expire) return 0;
  // The same bytes cut another way: in slices of half the type-ahead, taken
  // after each, so that no key is dropped for a full type-ahead (a chunk of
  // the input is at most 255 bytes and never fills it).
  KeyDecoder at_once;
  at_once.SetWire(wire);
  std::string events_at_once;
  const std::string_view all(whole);
  for (std::size_t at = 0; at < all.size(); at += KeyDecoder::kMaxTypeAhead / 2) {
    at_once.Feed(all.substr(at, KeyDecoder::kMaxTypeAhead / 2));
    events_at_once += Drain(at_once);
  }
  if (events_at_once != events) FailIf("the keys depend on the chunks", "key decoder");
  return 0;
}
