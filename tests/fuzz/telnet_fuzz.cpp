// The telnet filter over any bytes in any chunks: the data does not depend on
// how the input was cut, answers are whole commands (none on a board's line),
// and the door's output escaped for the wire reads back as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "doorkit/input/telnet.h"
#include "fuzz/fuzz_support.h"

namespace vendaric {
namespace {

constexpr std::uint8_t kIac = 255;

// Every answer is IAC, WILL/WONT/DO/DONT (251 to 254) and an option.
void CheckReplies(const std::string& replies, TelnetMode mode) {
  if (mode == TelnetMode::Board && !replies.empty())
    FailIf("an answer on a board's line", "telnet");
  if (replies.size() % 3 != 0) FailIf("a cut answer", "telnet");
  for (std::size_t i = 0; i + 2 < replies.size(); i += 3) {
    const auto verb = static_cast<std::uint8_t>(replies[i + 1]);
    if (static_cast<std::uint8_t>(replies[i]) != kIac || verb < 251)
      FailIf("a malformed answer", "telnet");
  }
}

// IAC IAC back to one 255; anything else after IAC is a fault of the escaping.
std::string Unescape(const std::string& wire) {
  std::string data;
  for (std::size_t i = 0; i < wire.size(); ++i) {
    if (static_cast<std::uint8_t>(wire[i]) == kIac) {
      if (i + 1 >= wire.size() || static_cast<std::uint8_t>(wire[i + 1]) != kIac) {
        FailIf("a lone IAC in the output", "telnet");
      }
      ++i;
    }
    data += wire[i];
  }
  return data;
}

}  // namespace
}  // namespace vendaric

// The input: flags (bit 0 raw telnet, else a board's line), then chunks
// (each a length byte and its bytes).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vendaric;
  const CallerInput input = ReadCallerInput(data, size);
  const TelnetMode mode = input.Flag(0) ? TelnetMode::Raw : TelnetMode::Board;
  const std::vector<std::string_view>& chunks = input.chunks;
  const std::string whole = input.Whole();
  TelnetFilter chunked(mode);
  std::string data_chunked, replies;
  for (std::string_view chunk : chunks) {
    data_chunked += chunked.Input(chunk);
    replies += chunked.TakeReplies();
  }
  TelnetFilter at_once(mode);
  const std::string data_at_once = at_once.Input(whole);
  if (data_chunked != data_at_once) FailIf("the data depends on the chunks", "telnet");
  if (data_chunked.size() > whole.size()) FailIf("more data than input", "telnet");
  CheckReplies(replies, mode);
  const std::string wire = chunked.EncodeOutput(whole);
  if ((mode == TelnetMode::Raw ? Unescape(wire) : wire) != whole) {
    FailIf("the output does not read back", "telnet");
  }
  return 0;
}
