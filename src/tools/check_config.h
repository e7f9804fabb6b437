// `vendaric check`: reads a configuration with the door's own reader, lists
// every field as the door reads it, and warns of what would go wrong.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "doorkit/base/field_file.h"
#include "session/catalogue_config.h"
#include "startup/config_reader.h"

namespace vendaric {

/// The tool's synopsis: its usage line after "vendaric ", and its line in the door's list of tools.
inline constexpr char kCheckSynopsis[] = "check [--user NAME] [CONFIG]";

/// One field as the door read it.
struct CheckedField {
  int head = 0;                      ///< kHeadDropFile..kHeadCharset for the kit's head, else 0
  int number = 0;                    ///< the program field's number, 1..379
  ConfigFieldId id;                  ///< which program field (when head is 0)
  std::string text;                  ///< the text as read
  FieldFile::FieldPlace place;
};

struct CheckWarning {
  std::size_t line = 0;   ///< 0 for the file as a whole
  std::string text;
  bool of_field = true;   ///< about one field's value, not the file as a whole
};

struct CheckReport {
  std::string path;
  std::string bytes;                 ///< the file as it stands on disk
  std::vector<CheckedField> fields;
  CatalogueConfig config;            ///< what the door holds after reading
  bool ended_early = false;          ///< the read ran past the end of the file
  std::size_t unread_from_line = 0;  ///< the first line after twenty questions, 0 if none
  std::optional<int> failure;        ///< the error number when the door could not start
  std::string failure_note;          ///< what in the file made it fail, "" when the number says it
  bool unreadable = false;           ///< the failure is the file itself: failure_note says what it is
  std::vector<CheckWarning> warnings;

  /// 0 clean, 1 warnings, 2 the door could not start.
  int Status() const;
};

/// Reads the configuration as the door does and collects every warning.
CheckReport CheckConfiguration(const std::string& path);

/// What a file that is not a plain file is: "a folder", "a FIFO", "a
/// character device", "a block device", "a socket"; "" for a plain file.
std::string KindOfFile(unsigned mode);

/// Why the door cannot read the configuration at `path`, in the system's
/// words and saying what stands under the name: "a FIFO, not a
/// configuration file", "Too many levels of symbolic links", "it cannot be
/// read: Input/output error", "2000000 bytes, more than the 1 MiB the door reads".
std::string UnreadableConfiguration(const std::string& path, const DoorFailure& failure);

/// The sysop's name of a field: "department C, item 4, file", "question 7, answer type".
std::string FieldName(const CheckedField& field);

/// A text of the configuration for the sysop's terminal: CP437 shown in
/// UTF-8, in double quotes.
std::string QuotedForTerminal(const std::string& text);

/// For a report whose configuration the door cannot start with: why, for a
/// tool's one line of complaint ("No such file or directory", "the door
/// could not start with it (error 64: ...)").
std::string WhyTheDoorCannotStart(const CheckReport& report);

/// The order log a configuration names, resolved as the door resolves it;
/// "" when the door could not start with it or it names none, and then in
/// `why` what is wrong with the configuration.
std::string ConfiguredOrderLog(const std::string& config_path, std::string& why);

void PrintCheckReport(const CheckReport& report, std::ostream& out);

/// The tool: `vendaric check [CONFIG]`.
int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vendaric
