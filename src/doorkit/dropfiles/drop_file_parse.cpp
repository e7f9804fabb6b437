// The drop-file parsers: a drop file's bytes in, the caller out. One function
// per format (drop_text_formats.cpp, drop_pcboard.cpp) over a tolerant line
// reader (drop_fields.cpp); docs/drop-files.md lists every line.
#include "doorkit/base/dos_errors.h"
#include "doorkit/base/failure.h"
#include "doorkit/dropfiles/drop_file.h"
#include "doorkit/dropfiles/drop_parse.h"

namespace vendaric {

namespace {

using namespace drop_parse;

// Six formats are text and go through DropLines first, which can already refuse the bytes, for
// instance for a NUL inside a line, before the format's own parser runs.
CallerRecord ParseAs(DropFormat format, std::string_view contents, std::string_view companion) {
  CallerRecord caller;
  switch (format) {
    case DropFormat::DoorSys:
      caller = ParseDoorSys(DropLines(contents));
      break;
    case DropFormat::DorInfo:
      caller = ParseDorInfo(DropLines(contents));
      break;
    case DropFormat::CallInfo:
      caller = ParseCallInfo(DropLines(contents));
      break;
    case DropFormat::SfDoors:
      caller = ParseSfDoors(DropLines(contents));
      break;
    case DropFormat::PcBoardSys:
      // The one format taken as raw bytes, and the only one that uses the companion.
      caller = ParsePcBoardSys(contents, companion);
      break;
    case DropFormat::Door32Sys:
      caller = ParseDoor32Sys(DropLines(contents));
      break;
    case DropFormat::ChainTxt:
      caller = ParseChainTxt(DropLines(contents));
      break;
  }
  // Set after the switch, since each case replaces the whole record and would overwrite an earlier
  // value.
  caller.format = format;
  return caller;
}

}  // namespace

CallerRecord ParseDropFile(DropFormat format, std::string_view contents,
                           std::string_view companion) {
  try {
    return ParseAs(format, contents, companion);
  } catch (DoorFailure& failure) {
    // The reader's reason becomes a sentence that names the format.
    const std::string name(FormatName(format));
    if (failure.error_number == kErrBadRecord) {
      failure.file_note = "not a " + name + " file: " + failure.file_note;
    } else if (failure.error_number == kErrPastEnd) {
      failure.file_note = "too short for a " + name + " file: " + failure.file_note;
    }
    // Rethrows the same object, caught by reference, so the edited note travels on to
    // ReadKnownFile, which puts the path in front.
    throw;
  }
}

std::string_view FormatName(DropFormat format) {
  switch (format) {
    case DropFormat::DoorSys: return "DOOR.SYS";
    case DropFormat::DorInfo: return "DORINFOn.DEF";
    case DropFormat::CallInfo: return "CALLINFO.BBS";
    case DropFormat::SfDoors: return "SFDOORS.DAT";
    case DropFormat::PcBoardSys: return "PCBOARD.SYS";
    case DropFormat::Door32Sys: return "DOOR32.SYS";
    case DropFormat::ChainTxt: return "CHAIN.TXT";
  }
  // Reached only by a value outside the enumerators; the notes then still read "not a drop file".
  return "drop";
}

}  // namespace vendaric
