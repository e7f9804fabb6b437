// A fresh temporary folder for one test, removed with everything in it, and
// text files read back as CR LF lines.
#pragma once

#include <string>
#include <vector>

namespace vendaric {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  /// The path of a file in the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  /// Writes a file into the folder and returns its path.
  std::string Write(const std::string& name, const std::string& contents) const;
  /// A file's whole contents, or an empty text when it cannot be read.
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

/// Splits at CR LF. The last element is what follows the last CR LF, so a
/// well-formed file ends in an empty element that this drops; a bare LF or CR
/// stays inside its line, where a comparison shows it.
std::vector<std::string> SplitCrLfLines(const std::string& bytes);

}  // namespace vendaric
