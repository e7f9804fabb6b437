// A board in the middle of a socket line, for end-to-end tests of what real
// boards do to the bytes between the door and the caller: each way through a
// rewrite of the board's own, with keys the board had queued for the door.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "support/board_harness.h"

namespace vendaric {

/// Carries the bytes between the door's end and the caller's in a thread of
/// its own. What the door sends goes to the caller through `to_caller`, what
/// the caller sends to the door through `to_door` (either may keep state
/// across reads; an empty one passes the bytes as they are). `queued` goes to
/// the door before anything else is carried: keys the board read ahead of the
/// door. Either side closing ends the relay and closes the other.
class BoardRelay {
 public:
  using Rewrite = std::function<std::string(std::string_view)>;

  BoardRelay(OwnedFd door_side, OwnedFd caller_side, Rewrite to_caller, Rewrite to_door,
             std::string queued = "");
  ~BoardRelay();
  BoardRelay(const BoardRelay&) = delete;
  BoardRelay& operator=(const BoardRelay&) = delete;

 private:
  void Run();
  bool Carry(int from, int to, const Rewrite& rewrite);

  OwnedFd door_, caller_, stop_read_, stop_write_;
  Rewrite to_caller_, to_door_;
  std::string queued_;
  std::thread thread_;
};

/// Sends every byte on a socket; false when the other end has gone.
bool SendAll(int fd, std::string_view bytes);

/// What WWIV's STDIO relay does to a caller's keys: a byte 255 is dropped
/// with the two bytes after it, however the reads cut them, and Ctrl-C is
/// dropped.
BoardRelay::Rewrite WwivStdioKeys();

/// What a board that converts a CP437 door's output for a UTF-8 caller sends
/// on (ENiGMA with `encoding: cp437`): each byte from 0x80 up as the UTF-8 of
/// its glyph, every LF as CR LF; control bytes and ASCII as they are.
std::string Cp437OutputAsUtf8(std::string_view bytes);

}  // namespace vendaric
