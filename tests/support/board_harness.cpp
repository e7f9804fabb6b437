// The board's side of a door start: sockets and listeners, the door process
// with its descriptors set up as a board leaves them, and the caller's end.
#include "support/board_harness.h"

#include "support/pty_session.h"

#include "support/pty_session.h"
#include "support/temp_folder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <stdexcept>

namespace vendaric {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr unsigned char kIac = 255;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;
// Also the lowest of the four verbs 251 to 254 that are followed by an option byte, so Take can
// test for them with one comparison.
constexpr unsigned char kWill = 251;
constexpr int kFarFd = 100;  ///< where the child parks descriptors before placing them

/// The example shop's six questions, in order.
constexpr const char* kPrompts[] = {
    "Your full name for shipping:", "Daytime telephone number:",
    "Shipping address (street, city, state and ZIP):", "Catalogue items and quantities you want:",
    "Card number (Visa, MasterCard or Discover):", "Card expiry date:"};

// Never negative, because poll takes a negative timeout as "wait for ever". A remainder under one
// millisecond counts as 0, that is, as time up.
int MillisLeft(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// The message comes from errno, so the call being checked has to be the last one made before it.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

// Closes the descriptor held so far before taking the other's. Without the self test, Reset would
// close the very descriptor that is to be kept.
OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

// The number is forgotten once closed: the kernel may give it to a new descriptor, which a second
// Reset or the destructor would then close.
void OwnedFd::Reset() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

// One thread can connect first and accept afterwards, because the kernel completes the connection
// in the listener's queue. The listener closes on return; the connected pair does not depend on
// it.
LoopbackPair MakeLoopbackPair() {
  Listener listener = Listener::Tcp();
  OwnedFd caller(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  Check(caller.Valid(), "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(listener.Target())));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Check(connect(caller.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "connect");
  OwnedFd door = listener.Accept();
  Check(door.Valid(), "accept");
  return {std::move(caller), std::move(door)};
}

OwnedFd BoundLoopbackPort(std::string& port) {
  OwnedFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  Check(fd.Valid(), "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 lets the kernel choose a free port; getsockname below reads back which one it took.
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Check(bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
  socklen_t length = sizeof address;
  Check(getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&address), &length) == 0, "getsockname");
  port = std::to_string(ntohs(address.sin_port));
  return fd;
}

Listener Listener::Tcp() {
  Listener l;
  l.fd_ = BoundLoopbackPort(l.target_);
  Check(listen(l.fd_.Get(), 1) == 0, "listen");
  return l;
}

// The path must not exist yet: bind creates the socket file there and fails when something already
// has that name.
Listener Listener::Unix(const std::string& path) {
  Listener l;
  l.fd_ = OwnedFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  Check(l.fd_.Valid(), "socket");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Refusing an equal length keeps at least one zero byte of the cleared address behind the path.
  // With Linux's 108-byte field, 107 characters fit and 108 throw.
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  std::memcpy(address.sun_path, path.data(), path.size());
  Check(bind(l.fd_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
  Check(listen(l.fd_.Get(), 1) == 0, "listen");
  l.target_ = path;
  return l;
}

// A timeout, a failed poll and a failed accept all give the same invalid descriptor. The
// close-on-exec flag is asked for again because an accepted socket does not take it over from the
// listener.
OwnedFd Listener::Accept(std::chrono::milliseconds limit) {
  pollfd p{fd_.Get(), POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(limit.count())) != 1) return OwnedFd();
  return OwnedFd(accept4(fd_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
}

std::string DoorBinary() {
  const char* other = std::getenv("VENDARIC_DOOR");
  // A variable that is set but empty counts as unset, so the path built into the tests is used.
  return other != nullptr && *other != '\0' ? other : VENDARIC_BINARY;
}

// Pipes, pty and argument list are made before the fork, so the child only moves descriptors and
// starts the program. The parent's copies of the door's ends close when the constructor returns;
// if they stayed open, the caller would not see the end of the line when the door exits.
BoardSession::BoardSession(const DoorLaunch& launch, VtermScreen::Wire wire)
    : screen_(std::make_unique<VtermScreen>(24, 80, wire)) {
  // Everything the test opens here is close-on-exec; the child places what it
  // keeps on fixed numbers and closes the rest, as a board does.
  int err_pipe[2];
  Check(pipe2(err_pipe, O_CLOEXEC) == 0, "pipe");
  OwnedFd err_read(err_pipe[0]), err_write(err_pipe[1]);
  OwnedFd child_in, child_out;
  switch (launch.stdio) {
    // The caller's ends stay invalid until AttachCaller supplies them; until then reads return
    // without waiting and sends do nothing.
    case DoorLaunch::Stdio::DevNull:
      break;
    case DoorLaunch::Stdio::Pipes: {
      int to_door[2], from_door[2];
      Check(pipe2(to_door, O_CLOEXEC) == 0 && pipe2(from_door, O_CLOEXEC) == 0, "pipe");
      child_in = OwnedFd(to_door[0]);
      caller_out_ = OwnedFd(to_door[1]);
      caller_in_ = OwnedFd(from_door[0]);
      child_out = OwnedFd(from_door[1]);
      break;
    }
    case DoorLaunch::Stdio::Pty: {
      int master = -1, slave = -1;
      winsize ws{};
      ws.ws_row = 24;
      ws.ws_col = 80;
      termios tio = BoardTermios(launch.cooked);
      Check(openpty(&master, &slave, nullptr, &tio, &ws) == 0, "openpty");
      // openpty has no close-on-exec option, so both ends get the flag here.
      fcntl(master, F_SETFD, FD_CLOEXEC);
      fcntl(slave, F_SETFD, FD_CLOEXEC);
      caller_in_ = OwnedFd(master);
      // Two descriptors let reading and writing be closed one by one. dup does not copy the
      // close-on-exec flag, but both share one set of file status flags, so the O_NONBLOCK set in
      // SendNow applies to reads too.
      caller_out_ = OwnedFd(dup(master));
      fcntl(caller_out_.Get(), F_SETFD, FD_CLOEXEC);
      child_in = OwnedFd(slave);
      break;
    }
  }
  std::vector<std::string> args;
  if (launch.program.empty()) {
    args.push_back(DoorBinary());
    args.insert(args.end(), launch.args.begin(), launch.args.end());
  } else {
    args.push_back(launch.program);
    args.insert(args.end(), launch.args.begin(), launch.args.end());
  }
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change from here until execv.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_ = fork();
  Check(pid_ >= 0, "fork");
  // The child leaves only through execv or _exit, so none of the test's destructors or exit
  // handlers run twice. Codes 121 to 127 reach WaitExit as the door's exit status and tell which
  // step failed.
  if (pid_ == 0) {
    // Park what the child keeps far away first, so placing one cannot clobber another.
    const bool pty = launch.stdio == DoorLaunch::Stdio::Pty;
    int in = -1, out = -1;
    if (launch.stdio == DoorLaunch::Stdio::DevNull) {
      in = open("/dev/null", O_RDONLY);
      out = open("/dev/null", O_WRONLY);
    } else {
      in = child_in.Get();
      out = pty ? child_in.Get() : child_out.Get();
    }
    // Gives the lowest free number from 100 up, clear of 0, 1, 2 and the default child_fd of 5.
    const int far_in = fcntl(in, F_DUPFD_CLOEXEC, kFarFd);
    const int far_out = fcntl(out, F_DUPFD_CLOEXEC, kFarFd);
    const int far_err = fcntl(err_write.Get(), F_DUPFD_CLOEXEC, kFarFd);
    const int far_handed = launch.handed_fd >= 0 ? fcntl(launch.handed_fd, F_DUPFD_CLOEXEC, kFarFd) : -1;
    if (far_in < 0 || far_out < 0 || far_err < 0) _exit(121);
    if (pty) {
      // Only a session leader without a controlling terminal can take one, so setsid has to come
      // before TIOCSCTTY.
      setsid();
      if (ioctl(far_in, TIOCSCTTY, 0) != 0) _exit(122);
    }
    // dup2 leaves close-on-exec off on the new number, so 0, 1 and 2 survive execv.
    if (dup2(far_in, 0) < 0 || dup2(far_out, 1) < 0 || dup2(far_err, 2) < 0) _exit(123);
    if (far_handed >= 0 && dup2(far_handed, launch.child_fd) < 0) _exit(124);
    // Also closes what the test process itself inherited without close-on-exec. child_fd is spared
    // only when something was placed there: with nothing handed over, 5 is closed like the rest.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != launch.child_fd || far_handed < 0) close(fd);
    }
    // Comes before execv, so a relative program path is looked up from cwd. execv does not search
    // PATH, so a bare command name is not found there.
    if (!launch.cwd.empty() && chdir(launch.cwd.c_str()) != 0) _exit(125);
    execv(argv[0], argv.data());
    _exit(127);
  }
  stderr_ = std::move(err_read);
  // Lets DrainStderr stop at an empty pipe instead of waiting for the door to write more.
  fcntl(stderr_.Get(), F_SETFL, O_NONBLOCK);
}

// Hangs up first, then kills and reaps a door that WaitExit has not already collected, so no
// process outlives the session.
BoardSession::~BoardSession() {
  caller_in_.Reset();
  caller_out_.Reset();
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void BoardSession::AttachCaller(OwnedFd caller) {
  // Copied before the move below, which leaves `caller` empty.
  caller_out_ = OwnedFd(dup(caller.Get()));
  fcntl(caller_out_.Get(), F_SETFD, FD_CLOEXEC);
  caller_in_ = std::move(caller);
}

void BoardSession::Send(const std::string& bytes) {
  first_screen_.WaitToAnswer();
  SendNow(bytes);
}

// Sends everything or gives up without a report when the line fails; callers notice only by the
// screen that does not come. Non-blocking mode turns a full line into EAGAIN, which the loop uses
// to read meanwhile.
void BoardSession::SendNow(const std::string& bytes) {
  if (caller_out_.Valid()) fcntl(caller_out_.Get(), F_SETFL, fcntl(caller_out_.Get(), F_GETFL) | O_NONBLOCK);
  std::size_t done = 0;
  while (done < bytes.size() && caller_out_.Valid()) {
    ssize_t n = send(caller_out_.Get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    // Pipes and ptys refuse send with ENOTSOCK and get a plain write instead.
    if (n < 0 && errno == ENOTSOCK) n = write(caller_out_.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // While the line is full the caller's terminal goes on reading, so a
      // door that is itself waiting to write never waits on the caller.
      pollfd p[2] = {{caller_out_.Get(), POLLOUT, 0}, {caller_in_.Get(), POLLIN, 0}};
      // With the reading end closed only the first entry is polled, and p[1].revents keeps its
      // initial 0. Take may call SendNow again to answer a cursor question; `done` is local, so
      // this send resumes at its own offset.
      if (poll(p, caller_in_.Valid() ? 2 : 1, 100) > 0 && (p[1].revents & POLLIN) != 0) {
        char buffer[4096];
        const ssize_t got = read(caller_in_.Get(), buffer, sizeof buffer);
        if (got > 0) Take(buffer, static_cast<std::size_t>(got));
      }
      continue;
    }
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::size_t BoardSession::Offer(std::string_view bytes) {
  if (!caller_out_.Valid() || bytes.empty()) return 0;
  // MSG_DONTWAIT holds for this one call. A pipe or pty has no such option, so below its flags are
  // switched for the write and then put back. A full line and a failed one both return 0.
  ssize_t n = send(caller_out_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n < 0 && errno == ENOTSOCK) {
    const int flags = fcntl(caller_out_.Get(), F_GETFL);
    fcntl(caller_out_.Get(), F_SETFL, flags | O_NONBLOCK);
    n = write(caller_out_.Get(), bytes.data(), bytes.size());
    fcntl(caller_out_.Get(), F_SETFL, flags);
  }
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Every byte from the door passes through here: kept raw, freed of telnet commands when decoding,
// fed to the screen, shown to the watcher, and last searched for cursor questions. The screen
// comes before the answers, since its own answer depends on where its cursor then stands.
void BoardSession::Take(const char* bytes, std::size_t n) {
  wire_.append(bytes, n);
  first_screen_.Saw(std::string_view(bytes, n));
  std::string data;
  if (!telnet_) {
    data.assign(bytes, n);
  } else {
    // A command may be split between two reads. When 255 arrives alone, the loop stops at it, the
    // erase below keeps it, and the next piece completes it.
    pending_.append(bytes, n);
    std::size_t i = 0;
    while (i < pending_.size()) {
      const auto b = static_cast<unsigned char>(pending_[i]);
      if (b != kIac) {
        data.push_back(pending_[i++]);
        continue;
      }
      if (i + 1 >= pending_.size()) break;
      const auto verb = static_cast<unsigned char>(pending_[i + 1]);
      if (verb == kIac) {
        data.push_back(pending_[i]);
        i += 2;
      } else if (verb >= kWill) {
        if (i + 2 >= pending_.size()) break;
        commands_.push_back(pending_.substr(i, 3));
        i += 3;
      } else if (verb == kSb) {
        // Without an end mark the whole sequence waits for more bytes. For 255 250 24 1 255 240 at
        // i = 0, end is 4, six bytes are kept as one command and i becomes 6.
        std::size_t end = pending_.find(std::string{'\xFF', '\xF0'}, i + 2);
        if (end == std::string::npos) break;
        commands_.push_back(pending_.substr(i, end + 2 - i));
        i = end + 2;
      } else {
        // A two-byte command: nothing the door has reason to send.
        ++malformed_;
        commands_.push_back(pending_.substr(i, 2));
        i += 2;
      }
    }
    pending_.erase(0, i);
  }
  data_ += data;
  screen_->Feed(data);
  if (watch_) watch_(data);
  if (answers_off_) {
    screen_->TakeAnswers();
    return;
  }
  if (answers_from_screen_) {
    SendNow(screen_->TakeAnswers());
    return;
  }
  // Answer every cursor question once, as the terminal the session plays.
  for (auto at = data_.find("\x1b[6n", probe_scan_); at != std::string::npos;
       at = data_.find("\x1b[6n", at + 1)) {
    ++probes_answered_;
    // Moved on before the answer goes out, because SendNow on a full line reads and calls Take
    // again, which would otherwise answer this question a second time.
    probe_scan_ = at + 1;
    SendNow("\x1b[1;" + std::to_string(ProbeAnswerColumn(probe_utf8_, probes_answered_ - 1)) + "R");
  }
}

// The condition is tested before each read, so what has already arrived counts at once, and once
// more at the deadline or when the line closes. With a limit of 0 nothing is read.
bool BoardSession::ReadUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = SteadyClock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (!caller_in_.Valid()) return false;
    const int left = MillisLeft(deadline);
    if (left == 0) return done();
    pollfd p{caller_in_.Get(), POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(caller_in_.Get(), buffer, sizeof buffer);
    if (n > 0) {
      Take(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      return done();  // the door's side has closed
    }
  }
}

bool BoardSession::ReadUntilText(const std::string& text, std::chrono::milliseconds limit) {
  std::size_t at = std::string::npos;
  const bool found = ReadUntil([&] { return (at = data_.find(text, text_cursor_)) != std::string::npos; }, limit);
  // Moves past the match only on success. With "ab ab" received, two calls for "ab" match at 0 and
  // 3 and leave the cursor at 2 and then 5; a failed search can be repeated from the same place.
  if (found) text_cursor_ = at + text.size();
  return found;
}

// Judges the screen as it stands, so text left from an earlier step satisfies it at once. Wait for
// something the next step newly shows.
bool BoardSession::ReadUntilScreen(const std::string& text, std::chrono::milliseconds limit) {
  return ReadUntil([&] { return ScreenHas(text); }, limit);
}

std::string BoardSession::ScreenRow(int r) const {
  std::string row = screen_->Row(r);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// Rows count from 1 and are searched one at a time, so text that wraps onto the next row is not
// found.
bool BoardSession::ScreenHas(const std::string& text) const {
  for (int r = 1; r <= screen_->Rows(); ++r) {
    if (screen_->Row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string BoardSession::ScreenDump() const {
  std::string out;
  for (int r = 1; r <= screen_->Rows(); ++r) out += ScreenRow(r) + "\n";
  return out;
}

void BoardSession::HangUp() {
  caller_in_.Reset();
  caller_out_.Reset();
}

void BoardSession::DrainStderr() {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(stderr_.Get(), buffer, sizeof buffer);
    if (n <= 0) return;
    stderr_text_.append(buffer, static_cast<std::size_t>(n));
  }
}

// The first result is kept and returned by later calls, since a process can be reaped only once.
// The door is checked before the deadline, so even a limit of 0 collects one that has already
// ended.
int BoardSession::WaitExit(std::chrono::milliseconds limit) {
  if (exited_) return status_;
  const auto deadline = SteadyClock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      // A door ended by SIGTERM, signal 15, gives 143, as a shell would report it.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      DrainStderr();
      // What the door wrote last is on its way or there already.
      for (pollfd p{caller_in_.Get(), POLLIN, 0}; caller_in_.Valid() && poll(&p, 1, 0) == 1;) {
        char buffer[4096];
        const ssize_t n = read(caller_in_.Get(), buffer, sizeof buffer);
        if (n <= 0) break;
        Take(buffer, static_cast<std::size_t>(n));
      }
      return status_;
    }
    if (MillisLeft(deadline) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      exited_ = true;
      status_ = -1;
      return -1;
    }
    // Keep reading the caller's end and standard error, so the door never
    // blocks on a full buffer while it ends.
    DrainStderr();
    pollfd p{caller_in_.Get(), POLLIN, 0};
    // The 5 milliseconds also set the pace at which the door's exit is checked.
    if (caller_in_.Valid() && poll(&p, 1, 5) == 1) {
      char buffer[4096];
      const ssize_t n = read(caller_in_.Get(), buffer, sizeof buffer);
      if (n > 0) Take(buffer, static_cast<std::size_t>(n));
      // A closed line is always ready to read, so keeping it would make the loop spin; once it is
      // dropped, the empty poll below does the waiting.
      if (n == 0) caller_in_.Reset();
    } else if (!caller_in_.Valid()) {
      poll(nullptr, 0, 5);
    }
  }
}

std::string BoardSession::Stderr() {
  DrainStderr();
  return stderr_text_;
}

namespace {

// Returns false in each case, so a step can report and leave in one statement; `why` may be null.
bool FailedAt(const BoardSession& s, const std::string& step, std::string* why) {
  if (why != nullptr) *why = step + "\n" + s.ScreenDump();
  return false;
}

// From the opening screen through "1" and the continue question to the form's first question.
bool ReachFirstQuestion(BoardSession& s, const OrderAnswers& order, std::string* why) {
  if (!s.ReadUntilScreen("Press any key to continue...")) return FailedAt(s, "opening screen", why);
  s.Send(order.first_key);
  if (!s.ReadUntilScreen("MINLEFT")) return FailedAt(s, "main menu", why);
  s.Send("1");
  if (!s.ReadUntilScreen("Do you want to continue [y/N]?")) return FailedAt(s, "continue question", why);
  s.Send(order.continue_answer + order.enter);
  if (!s.ReadUntilScreen(kPrompts[0])) return FailedAt(s, kPrompts[0], why);
  return true;
}

}  // namespace

// Each answer waits for its question to be on the screen. `order.answers` must hold at least six
// entries, as they are taken by index without a check.
bool PlaceOrder(BoardSession& s, const OrderAnswers& order, std::string* why) {
  if (!ReachFirstQuestion(s, order, why)) return false;
  for (std::size_t q = 0; q < 6; ++q) {
    // The first question is skipped because ReachFirstQuestion has already waited for it.
    if (q > 0 && !s.ReadUntilScreen(kPrompts[q])) return FailedAt(s, kPrompts[q], why);
    s.Send(order.answers[q] + order.enter);
  }
  if (!s.ReadUntilScreen("Do you want to save your answers [y/N]??")) return FailedAt(s, "save question", why);
  s.Send(order.save_answer + order.enter);
  if (!s.ReadUntilScreen("Thank you for your order!")) return FailedAt(s, "closing file", why);
  s.Send(" ");
  // Both conditions are needed: a screen still showing the closing file's thanks must not pass for
  // the menu.
  if (!s.ReadUntil([&] { return s.ScreenHas("MINLEFT") && !s.ScreenHas("Thank you"); })) {
    return FailedAt(s, "main menu after the order", why);
  }
  return true;
}

std::string OrderedBy(const DoorLaunch& launch, const std::string& order_log, std::string* why) {
  BoardSession s(launch);
  if (!PlaceOrder(s, OrderAnswers{}, why)) {
    if (why != nullptr) *why += s.Stderr();
    return "";
  }
  // The door gets to see the hang-up and end by itself; only an exit status of 0 lets the order
  // log be read.
  s.HangUp();
  if (const int status = s.WaitExit(); status != 0) {
    if (why != nullptr) *why = "exit status " + std::to_string(status) + "\n" + s.Stderr();
    return "";
  }
  return StampedName(order_log, why);
}

std::string StampedName(const std::string& order_log, std::string* why) {
  const std::vector<std::string> log = SplitCrLfLines(ReadFileBytes(order_log));
  std::smatch stamp;
  // The stamp is the log's second line. It must start with a blank, and the greedy match takes
  // what follows the last " | ": " x | y | Ada Lovelace" gives "Ada Lovelace".
  if (log.size() < 2 || !std::regex_match(log[1], stamp, std::regex(R"( .* \| (.*))"))) {
    if (why != nullptr) *why = "no record's stamp in the order log:\n" + ReadFileBytes(order_log);
    return "";
  }
  return stamp[1].str();
}

// No line end is sent, so the answer stays open in the field. `typed` has to fit on one row and
// not be on the screen beforehand, or the wait proves nothing.
bool EnterOrderForm(BoardSession& s, const std::string& typed, std::string* why) {
  if (!ReachFirstQuestion(s, OrderAnswers{}, why)) return false;
  s.Send(typed);
  if (!s.ReadUntilScreen(typed)) return FailedAt(s, "the typed answer", why);
  return true;
}

std::string Door32Sys(const std::string& comm_type, const std::string& socket,
                      const std::string& software, const std::string& name, int minutes,
                      const std::string& emulation) {
  // Eleven lines in fixed order, with the same name in both name fields.
  return comm_type + "\n" + socket + "\n38400\n" + software + "\n1\n" + name + "\n" + name +
         "\n100\n" + std::to_string(minutes) + "\n" + emulation + "\n1\n";
}

// A shell line takes precedence: when both are given, the wrapper is ignored.
ToolRun RunTool(const std::string& cwd, const std::vector<std::string>& args, const std::string& shell,
                const std::vector<std::string>& wrapper) {
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pipes;
  launch.cwd = cwd;
  launch.args = args;
  if (!shell.empty()) {
    launch.program = "/bin/sh";
    // After -c and its script, sh takes the next argument as $0 and the rest as $@, so the door's
    // arguments pass unchanged by the shell's word splitting. exec replaces the shell, so the exit
    // status and a kill at the limit are the door's own.
    launch.args.insert(launch.args.begin(), {"-c", shell + "; exec \"$0\" \"$@\"", DoorBinary()});
  } else if (!wrapper.empty()) {
    launch.program = wrapper[0];
    launch.args.insert(launch.args.begin(), DoorBinary());
    // Inserted in front of the door's path: wrapper {"/w", "a"} with args {"-x"} runs /w a, then
    // the door, then -x.
    launch.args.insert(launch.args.begin(), wrapper.begin() + 1, wrapper.end());
  }
  BoardSession s(launch);
  ToolRun run;
  run.status = s.WaitExit(std::chrono::milliseconds(20000));
  // The condition never holds, so this reads whatever output is left until the pipe closes or 50
  // milliseconds pass.
  s.ReadUntil([] { return false; }, std::chrono::milliseconds(50));
  run.out = s.Output();
  run.err = s.Stderr();
  return run;
}

}  // namespace vendaric
