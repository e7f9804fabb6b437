// The ANSI file reader over any bytes, painted after every piece as the kit
// paints at each wait: every paint, and the end of the call, is valid for the
// caller's wire (UTF-8 on a UTF-8 wire, no escape on a plain one), and the
// model's cursor stays on the screen.
#include <cstdint>
#include <string>

#include "doorkit/screen/screen_writer.h"
#include "fuzz/fuzz_support.h"

namespace vendaric {
namespace {

void Check(const ScreenWriter& writer, const std::string& bytes, Wire wire, const char* what) {
  FailIf(WireFault(bytes, wire), what);
  const int rows = writer.Options().rows;
  if (writer.Row() < 1 || writer.Row() > rows || writer.Col() < 1 ||
      writer.Col() > ScreenModel::kCols + 1) {
    FailIf("the cursor left the screen", what);
  }
}

}  // namespace
}  // namespace vendaric

// The input: the terminal (bit 0 UTF-8, bit 1 plain, bit 2 25 rows, bit 3 full
// repaints), then pieces of the file (each a length byte and its bytes); a
// piece's first byte may also clear the screen or show a text of the door's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vendaric;
  const CallerInput input = ReadCallerInput(data, size);
  TerminalOptions options;
  options.charset = input.Flag(0) ? Charset::Utf8 : Charset::Cp437;
  options.ansi = !input.Flag(1);
  options.rows = input.Flag(2) ? 25 : 24;
  options.paint_by_difference = !input.Flag(3);
  const Wire wire{options.ansi, options.charset == Charset::Utf8};
  ScreenWriter writer(options);
  Check(writer, writer.StartBytes(), wire, "start");
  for (const std::string_view piece : input.chunks) {
    const auto how = piece.empty() ? 0 : static_cast<std::uint8_t>(piece[0]);
    if (how == 0xF0) writer.Clear();
    if (how == 0xF1) writer.Write(piece.substr(1));
    if (how < 0xF0) writer.ShowFileBytes(piece);
    Check(writer, writer.TakeOutput(), wire, "a paint");
  }
  Check(writer, writer.FinishBytes(), wire, "the end");
  return 0;
}
