// A fresh temporary folder for one test, removed with everything in it, and the
// general file helpers of the tests: whole files, CR LF lines, case names.
#pragma once

#include <cstddef>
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

/// The file's 1-based line `number` replaced by `text`, its line end kept: a
/// configuration's head field edited as a sysop edits it.
void ReplaceFileLine(const std::string& path, int number, const std::string& text);
/// The whole file, or an empty text when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
/// What stands under a name, to see that it was left as it was: "(nothing)",
/// a plain file's mode (in decimal) and bytes, a link with its target, or
/// another kind by its number.
std::string WhatStands(const std::string& path);
/// Another program's hold on a file, as another node's door holds the order
/// log while it appends: `path` opened (created 0600 when missing) and locked
/// with an exclusive flock. The descriptor, closed to let go; -1 when the
/// file cannot be held.
int HoldFileLock(const std::string& path);
/// What the Python script at `script` prints on standard output when run with
/// the given arguments: the tests' independent reader of the pictures, JSON and
/// CSV the sysop's tools write. Empty when it cannot run.
std::string PythonOutput(const std::string& script, const std::vector<std::string>& arguments);
/// A test name made of a table row's description: letters and digits kept,
/// everything else an underscore, the row's index in front to keep it unique.
std::string CaseName(std::size_t index, const std::string& what);

}  // namespace vendaric
