// A file of records read line by line, with each line's place in the file,
// by the same rule as the record reader: a line ends with CR LF, LF or a lone
// CR. For `vendaric seal`, which rewrites single lines and copies every
// other byte, and for `--follow`, which compares a rewritten log with the
// one it replaced.
#pragma once

#include <sys/types.h>

#include <string>

namespace vendaric {

struct FileLine {
  std::string text;        ///< the line without its end; only its first kMaxKeptLineBytes
  bool overlong = false;   ///< the text was longer than that
  bool ended = false;      ///< a line end follows; false for a last line without one
  off_t start = 0;         ///< where the line begins in the file
  off_t length = 0;        ///< the text's length in the file, the end not counted
  off_t next = 0;          ///< where the next line begins
};

/// The most of a line's text that is kept; a card's line is far shorter.
inline constexpr std::size_t kMaxKeptLineBytes = 4096;

/// Reads the lines of a file from its start up to `to` bytes (or its end).
class FileLines {
 public:
  FileLines(int fd, off_t to);
  /// The next line; false at the end, or when a read fails (Failed()).
  bool Next(FileLine& line);
  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }

 private:
  bool Fill();

  int fd_;
  off_t to_;
  off_t read_ = 0;          ///< bytes read from the file so far
  std::string buffer_;
  std::size_t at_ = 0;      ///< the first unused byte of buffer_
  off_t buffer_start_ = 0;  ///< the file offset of buffer_[0]
  int error_ = 0;
};

}  // namespace vendaric
