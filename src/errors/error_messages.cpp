// One table of messages, and the text for every number it does not hold.
#include "errors/error_messages.h"

namespace vendaric {

namespace {
struct MessageEntry {
  int error_number;
  std::string_view text;
};

// Rows may stand in any order, since the lookup scans from the top; of two rows with the same
// number, only the first would ever be used.
constexpr MessageEntry kMessages[] = {
    {53, "File not found."},
    {54, "Bad file mode or file not open. (Contact Author)"},
    {57, "Comm Port I/O Error. Check your modem settings and settings in config."},
    {61, "Disk is full! Make some disk space"},
    {62, "Input past end of file. Check your config file!"},
    {63, "Bad record number. (Contact Author)"},
    {64, "Bad file name specified. (Contact Author)"},
    {70, "Permission denied. (File Error)"},
    {75, "Path/File access error."},
    {76, "Path not found."},
};

constexpr std::string_view kUnknownError = "Unknown error. (Contact Author)";
}  // namespace

// The view points into a string literal, so it stays valid for the whole run and the caller need
// not copy it.
std::string_view ErrorMessage(int error_number) {
  for (const auto& entry : kMessages) {
    if (entry.error_number == error_number) return entry.text;
  }
  // Reached for 0, negatives and gaps such as 55, so the report's first line is never empty.
  return kUnknownError;
}

}  // namespace vendaric
