// The configuration reader over any bytes: the program's fields read as
// start-up reads them, each a step under the trap, and the field reader alone
// with every field taken as a text and as a number. No file can crash the
// read, and what it leaves stays in its ranges.
#include <cstdint>
#include <string>

#include "doorkit/base/failure.h"
#include "doorkit/base/field_file.h"
#include "fuzz/fuzz_support.h"

namespace vendaric {
namespace {

void ReadAsStartupDoes(std::string_view text) {
  const ConfigurationRead read = ReadLikeStartup(text);
  if (read.config.QuestionCount < 0 || read.config.QuestionCount > 20)
    FailIf("question count", "configuration");
  if (read.still_reading) FailIf("still reading after the read", "configuration");
}

void ReadEveryField(std::string_view text) {
  FieldFile file;
  file.OpenText(std::string(text));
  for (int field = 0; field < 4096 && !file.AtEnd(); ++field) {
    try {
      const std::string value =
          field % 2 == 0 ? file.ReadText() : std::to_string(file.ReadInteger());
      if (value.size() > FieldFile::kMaxFieldLength) FailIf("a field past its limit", "field file");
    } catch (const DoorFailure& failure) {
      if (failure.error_number != 62)
        FailIf("failure " + std::to_string(failure.error_number), "field file");
      break;
    }
  }
}

}  // namespace
}  // namespace vendaric

// The input: the configuration's program fields.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vendaric::ReadAsStartupDoes(text);
  vendaric::ReadEveryField(text);
  return 0;
}
