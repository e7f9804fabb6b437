// Temporary folders for tests, and the general file helpers.
#include "support/temp_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vendaric {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vendaric-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer, and the
  // folder's real name is known only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// Both calls take an error code instead of throwing, as an exception leaving a destructor would
// end the test program.
TempFolder::~TempFolder() {
  std::error_code ignored;
  // A test may have taken the folder's own permissions away.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& contents) const {
  std::string path = File(name);
  WriteFileBytes(path, contents);
  return path;
}

std::string TempFolder::Read(const std::string& name) const { return ReadFileBytes(File(name)); }

// Only the pair CR LF ends a line; a lone LF stays in the text. "a\r\n\r\nb" gives "a", "" and
// "b", while a closing CR LF adds no empty line.
std::vector<std::string> SplitCrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

}  // namespace vendaric

namespace vendaric {

// Lines count from 1 and the file must have at least that many. The line's own ending is kept, and
// a last line without one is replaced up to the end of the file.
void ReplaceFileLine(const std::string& path, int number, const std::string& text) {
  std::string bytes = ReadFileBytes(path);
  std::size_t at = 0;
  for (int line = 1; line < number; ++line) at = bytes.find('\n', at) + 1;
  bytes.replace(at, bytes.find_first_of("\r\n", at) - at, text);
  WriteFileBytes(path, bytes);
}

// A file that can't be opened reads as "", the same as an empty one.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Describes a path as one string, so that a test can compare it before and after. lstat keeps a
// link from being followed, so a link is told by its target and not by the file behind it.
std::string WhatStands(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return "(nothing)";
  if (S_ISLNK(info.st_mode)) {
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    // readlink adds no closing zero, so the length comes from its result.
    return "link to " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  if (!S_ISREG(info.st_mode)) return "kind " + std::to_string(info.st_mode & S_IFMT);
  // The mode is printed in decimal: 0600 reads as "mode 384".
  return "mode " + std::to_string(info.st_mode & 07777) + ": " + ReadFileBytes(path);
}

// Returns only standard output; the exit status is dropped, and a pipe that can't be opened gives
// "". The single quotes keep the shell from splitting arguments at spaces.
std::string PythonOutput(const std::string& script, const std::vector<std::string>& arguments) {
  std::string command = "/usr/bin/python3 '" + script + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// GoogleTest takes only letters, digits and underscores in case names. The index keeps names apart
// when their texts become alike: 2 and "a cut" give "n2_a_cut".
std::string CaseName(std::size_t index, const std::string& what) {
  std::string name = "n" + std::to_string(index) + "_";
  for (char c : what) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += keep ? c : '_';
  }
  return name;
}

// Waits until the exclusive lock is free, creating the file if needed. The caller owns the
// returned descriptor and holds the lock until closing it; -1 means there is no lock.
int HoldFileLock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0 && flock(fd, LOCK_EX) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

}  // namespace vendaric
