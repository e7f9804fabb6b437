// The terminal raw-mode guard: a terminal handed to the door is switched to
// raw 8-bit input and output, and its saved settings come back on every way out.
#pragma once

#include <termios.h>

namespace vendaric {

/// The raw settings made from a terminal's own: no line editing, echo, signal
/// keys, flow control, CR/LF translation, bit stripping or output processing;
/// 8-bit characters without parity; a read returns as soon as one byte is there.
termios RawTermios(termios settings);

/// Switches a terminal to raw mode for the guard's lifetime. On a descriptor
/// that is not a terminal (a pipe, a file, a socket) it does nothing.
class RawModeGuard {
 public:
  explicit RawModeGuard(int fd);
  ~RawModeGuard();
  RawModeGuard(const RawModeGuard&) = delete;
  RawModeGuard& operator=(const RawModeGuard&) = delete;

 private:
  int fd_;
  bool active_ = false;
  termios saved_{};
};

}  // namespace vendaric
