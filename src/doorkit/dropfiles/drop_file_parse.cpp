// ParseDropFile: a drop file's bytes in, the caller out, through the parser of
// the format's row (drop_formats.cpp). One function per format
// (drop_text_formats.cpp, drop_pcboard.cpp) over a tolerant line reader
// (drop_fields.cpp); docs/drop-files.md lists every line.
#include "doorkit/base/dos_errors.h"
#include "doorkit/base/failure.h"
#include "doorkit/dropfiles/drop_file.h"

namespace vendaric {

CallerRecord ParseDropFile(DropFormat format, std::string_view contents,
                           std::string_view companion) {
  try {
    CallerRecord caller = DropFormatOf(format).parse(contents, companion);
    caller.format = format;
    return caller;
  } catch (DoorFailure& failure) {
    // The reader's reason becomes a sentence that names the format.
    const std::string name(FormatName(format));
    if (failure.error_number == kErrBadRecord) {
      failure.file_note = "not a " + name + " file: " + failure.file_note;
    } else if (failure.error_number == kErrPastEnd) {
      failure.file_note = "too short for a " + name + " file: " + failure.file_note;
    }
    throw;
  }
}


}  // namespace vendaric
