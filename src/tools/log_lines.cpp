// Lines of a file with their places, read in pieces.
#include "tools/log_lines.h"

#include <unistd.h>

#include <cerrno>
#include <limits>

namespace vendaric {

namespace {

constexpr std::size_t kPieceBytes = 65536;

}  // namespace

FileLines::FileLines(int fd, off_t to) : fd_(fd), to_(to < 0 ? std::numeric_limits<off_t>::max() : to) {}

bool FileLines::Fill() {
  if (read_ >= to_ || error_ != 0) return false;
  buffer_.erase(0, at_);
  buffer_start_ += static_cast<off_t>(at_);
  at_ = 0;
  char piece[kPieceBytes];
  const auto want = static_cast<std::size_t>(std::min<off_t>(to_ - read_, static_cast<off_t>(sizeof piece)));
  for (;;) {
    const ssize_t got = pread(fd_, piece, want, read_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error_ = errno;
    if (got <= 0) {
      to_ = read_;
      return false;
    }
    buffer_.append(piece, static_cast<std::size_t>(got));
    read_ += got;
    return true;
  }
}

bool FileLines::Next(FileLine& line) {
  line = FileLine();
  line.start = buffer_start_ + static_cast<off_t>(at_);
  for (;;) {
    if (at_ >= buffer_.size() && !Fill()) {
      line.next = line.start + line.length;
      return line.length > 0;
    }
    const char c = buffer_[at_];
    if (c == '\n' || c == '\r') {
      ++at_;
      line.ended = true;
      // A CR and the LF right after it are one line end.
      if (c == '\r' && (at_ < buffer_.size() || Fill()) && at_ < buffer_.size() && buffer_[at_] == '\n') ++at_;
      line.next = buffer_start_ + static_cast<off_t>(at_);
      return true;
    }
    if (line.text.size() < kMaxKeptLineBytes) line.text += c;
    else line.overlong = true;
    ++line.length;
    ++at_;
    // Whole pieces of a long line need not stay in memory.
    if (at_ == buffer_.size()) {
      buffer_start_ += static_cast<off_t>(at_);
      buffer_.clear();
      at_ = 0;
    }
  }
}

}  // namespace vendaric
