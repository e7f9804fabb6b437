// A fresh temporary folder for one test, removed with everything in it.
#pragma once

#include <string>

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

}  // namespace vendaric
