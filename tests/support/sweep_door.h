// The door on a copy of the example shop, started as a board starts it on a
// pty or on an inherited socket, for the end-to-end sweeps that cut, flood
// and crowd it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/board_harness.h"
#include "support/temp_folder.h"

namespace vendaric {

enum class Transport { Pty, Socket };

/// "pty" or "socket", for test names.
const char* TransportName(Transport transport);

class SweepDoor {
 public:
  /// Starts the door in the folder SweepShop made, on its configuration and
  /// DOOR.SYS (unless `options` name a drop file with -D), `options` in front; on a socket "-S 5"
  /// goes first too and the caller holds the other end, reading on a terminal of the wire. With
  /// `wrapper` (a program and its first arguments) that program starts the door, its path and
  /// arguments following.
  SweepDoor(Transport transport, const TempFolder& folder, std::vector<std::string> options = {},
            VtermScreen::Wire wire = VtermScreen::Wire::Cp437,
            std::vector<std::string> wrapper = {});

  BoardSession& Session() { return *session_; }
  /// Reads what the door has sent so far without waiting for anything.
  void Drain();
  /// Sends the bytes in pieces, reading the door's output between them, so
  /// that a door that writes while it reads never waits for the caller.
  void SendReading(const std::string& bytes, std::size_t piece = 4096);

 private:
  std::optional<LoopbackPair> pair_;
  std::unique_ptr<BoardSession> session_;
};

/// The example shop copied into the folder with the CP437 character set (no
/// start-up probe), and a DOOR.SYS beside it for Ada Lovelace, 60 minutes.
void SweepShop(const TempFolder& folder);

/// The example shop's six questions, in the order the form asks them.
extern const char* const kExampleShopPrompts[6];

/// From the opening screen of the example shop into its order form, past the
/// continue question; what the screen showed when it never got there.
testing::AssertionResult OpenExampleOrderForm(BoardSession& s);

}  // namespace vendaric
