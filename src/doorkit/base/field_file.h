// File number 1: the configuration file read field by field, the way a
// sequential DOS text file is read. The kit reads its own head through it and
// leaves it positioned at the program's first field.
//
// Field syntax:
// - A field ends at a comma or at the end of its line (CR LF or LF).
// - Blanks before a field are skipped; blank lines are skipped before a field
//   that starts a line. So an empty text is written "" or as nothing between
//   two commas (or after a comma at the end of a line).
// - A field that starts with a double quote ends at the closing quote and may
//   hold commas; anything after the closing quote up to the field's end is dropped.
// - Trailing blanks of an unquoted field are dropped.
// - A 0x1A byte ends the file.
// - A field longer than kMaxFieldLength bytes is cut there.
#pragma once

#include <cstdint>
#include <string>

namespace vendaric {

class FieldFile {
 public:
  static constexpr std::size_t kMaxFieldLength = 255;

  /// Reads the whole file with ReadSmallFile (a plain file of at most
  /// kMaxSmallFileBytes); throws DoorFailure with the error number of the failure.
  void Open(const std::string& path);
  /// Reads a file's bytes as they stand (tests and in-memory use).
  void OpenText(std::string contents);
  void Close();
  bool IsOpen() const { return open_; }

  /// The next text field; throws DoorFailure{62} when no field is left.
  std::string ReadText();
  /// The next field as a whole number: its leading digits with an optional
  /// sign, anything else 0, held to the 16-bit range. Throws like ReadText.
  std::int16_t ReadInteger();
  /// True when nothing but blanks, empty lines or an end-of-file byte remains.
  bool AtEnd() const;

  /// How the last field read stood in the file, for the sysop's check of a
  /// configuration: the line it starts on (1-based), whether it was quoted,
  /// whether it ended at a comma and whether it was cut at kMaxFieldLength.
  struct FieldPlace {
    std::size_t line = 0;
    bool quoted = false;
    bool ended_at_comma = false;
    bool cut = false;
  };
  const FieldPlace& LastField() const { return last_; }

  /// The folder of the opened file ("" when opened from text), so that
  /// relative names in the file can be taken from there.
  const std::string& Folder() const { return folder_; }
  /// The path it was opened from ("" when opened from text), for the sysop's messages.
  const std::string& Path() const { return path_; }

 private:
  std::string data_;
  std::size_t pos_ = 0;
  bool after_comma_ = false;
  bool open_ = false;
  std::string folder_;
  std::string path_;
  FieldPlace last_;
  std::size_t line_ = 1;         ///< the line that line_start_ begins
  std::size_t counted_to_ = 0;   ///< line ends before this position are counted in line_

  void CountLinesTo(std::size_t pos);
};

/// A file name from the configuration: a relative name is taken from the
/// configuration file's folder (as Folder() gives it, ending in '/').
std::string ResolveInFolder(const std::string& folder, const std::string& name);

/// The leading whole number of a text with an optional sign, 0 when there is
/// none, held to the 16-bit range. Leading blanks are skipped.
std::int16_t LeadingInteger16(const std::string& text);

}  // namespace vendaric
