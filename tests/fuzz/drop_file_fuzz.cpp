// Every board's drop-file reader over any bytes: a record or failure 62 or 63,
// never anything else, and a record whose texts hold only printable bytes and
// whose values stay in their ranges.
#include <cstdint>
#include <string>

#include "doorkit/base/failure.h"
#include "doorkit/dropfiles/drop_file.h"
#include "fuzz/fuzz_support.h"

namespace vendaric {
namespace {

// The board's texts reach the order log and the caller's screen: only bytes
// with a glyph of their own (no control byte, DEL or 255).
void CheckText(const std::string& text, const char* what) {
  for (char c : text) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x20 || b == 0x7F || b == 0xFF)
      FailIf(std::string("a control byte in the ") + what, "drop file");
  }
}

void CheckRecord(const CallerRecord& record) {
  CheckText(record.real_name, "real name");
  CheckText(record.alias, "alias");
  CheckText(record.phone, "phone");
  if (record.seconds_left && (*record.seconds_left < 0 || *record.seconds_left > kMaxSecondsLeft)) {
    FailIf("seconds left " + std::to_string(*record.seconds_left), "drop file");
  }
}

}  // namespace
}  // namespace vendaric

// The input: the format (its row in the table of formats), for a format with a
// companion file (PCBOARD.SYS) the length of the companion's bytes (USERS.SYS),
// then the file's bytes (and the companion's after them).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vendaric;
  FuzzBytes input(data, size);
  const DropFormatRow& row = DropFormats()[input.Byte() % DropFormats().size()];
  std::string_view companion;
  if (row.HasCompanion()) companion = input.Piece();
  const std::string_view contents = input.Rest();
  try {
    CheckRecord(ParseDropFile(row.format, contents, companion));
  } catch (const DoorFailure& failure) {
    if (failure.error_number != 62 && failure.error_number != 63) {
      FailIf("failure " + std::to_string(failure.error_number), "drop file");
    }
  }
  FormatFromFileName(contents);
  return 0;
}
