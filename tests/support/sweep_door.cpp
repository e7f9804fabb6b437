// Starting the door for the sweeps.
#include "support/sweep_door.h"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>

#include "support/pty_session.h"

namespace vendaric {

const char* TransportName(Transport transport) {
  return transport == Transport::Pty ? "pty" : "socket";
}

// Puts the command line together from the inside out, since later inserts go in front. With a
// wrapper on a socket the order ends as: the wrapper's own arguments, the door's path, -S and its
// number, the options, -D and its file, the configuration.
SweepDoor::SweepDoor(Transport transport, const TempFolder& folder,
                     std::vector<std::string> options, VtermScreen::Wire wire,
                     std::vector<std::string> wrapper) {
  std::vector<std::string> args = std::move(options);
  if (std::find(args.begin(), args.end(), "-D") == args.end()) {
    args.insert(args.end(), {"-D", folder.File("DOOR.SYS")});
  }
  args.push_back(folder.File("vendaric.cfg"));
  DoorLaunch launch;
  launch.cwd = folder.Path();
  if (transport == Transport::Pty) {
    launch.stdio = DoorLaunch::Stdio::Pty;
  } else {
    pair_ = MakeLoopbackPair();
    // Small buffers both ways, as over a slow line: what the caller sends
    // waits for the door to take it, so a flood is the door's to read.
    const int small = 4096;
    setsockopt(pair_->door.Get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    setsockopt(pair_->caller.Get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    // The door gets this descriptor under the number child_fd, which is the one -S has to name.
    launch.handed_fd = pair_->door.Get();
    args.insert(args.begin(), {"-S", std::to_string(launch.child_fd)});
  }
  if (!wrapper.empty()) {
    launch.program = wrapper.front();
    // The door's path goes in first and the wrapper's arguments then go before it, so the path
    // follows them.
    args.insert(args.begin(), DoorBinary());
    args.insert(args.begin(), wrapper.begin() + 1, wrapper.end());
  }
  launch.args = std::move(args);
  // The launch comes before the door's end is closed below, because the child has to inherit that
  // end while it is open.
  session_ = std::make_unique<BoardSession>(launch, wire);
  if (pair_) {
    session_->AttachCaller(std::move(pair_->caller));
    // Only the door holds its end now, as after a board that closed its copy.
    pair_->door.Reset();
  }
}

// The condition never holds, so the one-millisecond limit is what bounds the read.
void SweepDoor::Drain() {
  session_->ReadUntil([] { return false; }, std::chrono::milliseconds(1));
}

// The last piece may be shorter: 10000 bytes go as 4096, 4096 and 1808. The piece size must be
// above zero, or the loop wouldn't advance.
void SweepDoor::SendReading(const std::string& bytes, std::size_t piece) {
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    session_->Send(bytes.substr(at, piece));
    Drain();
  }
}

void SweepShop(const TempFolder& folder) {
  CopyExampleShopWithCharset(folder, "CP437");
  folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "555-0100", 60));
}

const char* const kExampleShopPrompts[6] = {"Your full name for shipping:", "Daytime telephone number:",
                                           "Shipping address (street, city, state and ZIP):",
                                           "Catalogue items and quantities you want:",
                                           "Card number (Visa, MasterCard or Discover):", "Card expiry date:"};

// Sends each key only after its prompt has shown, waiting up to 15 seconds for each of the three.
// A prompt that never comes ends the walk with a dump of the screen.
testing::AssertionResult OpenExampleOrderForm(BoardSession& s) {
  for (const auto& [wait, keys] : std::vector<std::pair<std::string, std::string>>{
           {"Press any key to continue...", " "}, {"MINLEFT", "1"}, {"Do you want to continue [y/N]?", "y\r"}}) {
    if (!s.ReadUntilScreen(wait, std::chrono::milliseconds(15000))) {
      return testing::AssertionFailure() << "never showed " << wait << "\n" << s.ScreenDump();
    }
    s.Send(keys);
  }
  return testing::AssertionSuccess();
}

}  // namespace vendaric
