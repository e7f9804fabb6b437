// The relay thread and the boards' rewrites.
#include "support/board_relay.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "doorkit/base/cp437.h"
#include "support/vterm_screen.h"

namespace vendaric {

// Relays bytes both ways between a door's socket and a caller's on one thread, each read passing
// through an optional rewrite. Run sends the queued keys first, then polls both ends and has Carry
// do one read and one complete send for an end that is ready. The destructor wakes the untimed
// poll through a pipe and joins the thread.
bool SendAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

BoardRelay::BoardRelay(OwnedFd door_side, OwnedFd caller_side, Rewrite to_caller, Rewrite to_door,
                       std::string queued)
    : door_(std::move(door_side)),
      caller_(std::move(caller_side)),
      to_caller_(std::move(to_caller)),
      to_door_(std::move(to_door)),
      queued_(std::move(queued)) {
  int ends[2];
  if (pipe(ends) == 0) {
    stop_read_ = OwnedFd(ends[0]);
    stop_write_ = OwnedFd(ends[1]);
  }
  // Started last, because Run uses the descriptors, the rewrites and the stop pipe at once.
  thread_ = std::thread([this] { Run(); });
}

BoardRelay::~BoardRelay() {
  if (stop_write_.Valid()) (void)!write(stop_write_.Get(), "x", 1);
  thread_.join();
}

void BoardRelay::Run() {
  bool open = SendAll(door_.Get(), queued_);
  while (open) {
    pollfd p[3] = {{door_.Get(), POLLIN, 0}, {caller_.Get(), POLLIN, 0}, {stop_read_.Get(), POLLIN, 0}};
    if (poll(p, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Tested before the data, so a stop request wins even while bytes are waiting.
    if (p[2].revents != 0) break;
    if (p[0].revents != 0 && !Carry(door_.Get(), caller_.Get(), to_caller_)) break;
    if (p[1].revents != 0 && !Carry(caller_.Get(), door_.Get(), to_door_)) break;
  }
  door_.Reset();
  caller_.Reset();
}

bool BoardRelay::Carry(int from, int to, const Rewrite& rewrite) {
  char buffer[4096];
  const ssize_t n = read(from, buffer, sizeof buffer);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  const std::string_view bytes(buffer, static_cast<std::size_t>(n));
  return SendAll(to, rewrite ? rewrite(bytes) : std::string(bytes));
}

BoardRelay::Rewrite WwivStdioKeys() {
  // Shared between copies of the returned function, so the count outlives a read: after FF FD ends
  // one read, 01 is dropped from the next.
  auto still_to_drop = std::make_shared<int>(0);
  return [still_to_drop](std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
      // Checked before the 255 test, so a 255 among the two dropped bytes starts no new count: FF
      // FF 01 41 gives 41.
      if (*still_to_drop > 0) {
        --*still_to_drop;
      } else if (static_cast<unsigned char>(c) == 0xFF) {
        *still_to_drop = 2;
      } else if (c != '\x03') {
        out.push_back(c);
      }
    }
    return out;
  };
}

std::string Cp437OutputAsUtf8(std::string_view bytes) {
  std::string out;
  for (char c : LineFeedsAsCrLf(bytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) out.push_back(c);
    else AppendUtf8(out, Cp437ToUnicode(byte));
  }
  return out;
}

}  // namespace vendaric
