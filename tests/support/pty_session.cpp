// The end-to-end harness: a pseudo-terminal around the real door process.
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "doorkit/base/write_all.h"

namespace vendaric {

namespace {
using Clock = std::chrono::steady_clock;
}

termios BoardTermios(bool cooked) {
  termios tio{};
  cfmakeraw(&tio);
  if (cooked) {
    tio.c_iflag = ICRNL | IXON | IXANY | ISTRIP | BRKINT;
    tio.c_oflag = OPOST | ONLCR;
    tio.c_cflag = CS7 | PARENB | CREAD | HUPCL;
    tio.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
  }
  // The speeds are set after the flags: Linux keeps the speed bits in c_cflag, so the assignment
  // in the cooked branch would wipe them if it came later.
  cfsetispeed(&tio, B38400);
  cfsetospeed(&tio, B38400);
  return tio;
}

PtySession::PtySession(const std::vector<std::string>& args, const std::string& cwd, bool cooked) {
  struct winsize ws {};
  ws.ws_row = 24;
  ws.ws_col = 80;
  struct termios tio = BoardTermios(cooked);
  // The child starts with the pty's other side as its controlling terminal and standard streams,
  // with the settings and the 24 by 80 size already in force before the door runs.
  pid_ = forkpty(&master_, nullptr, &tio, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // A status of 120 means the folder could not be entered, 127 that the binary could not be run.
    // _exit keeps the child from flushing stdio buffers and running exit handlers copied from the
    // test process.
    if (chdir(cwd.c_str()) != 0) _exit(120);
    std::vector<char*> argv;
    std::string binary = VENDARIC_BINARY;
    argv.push_back(binary.data());
    // execv takes pointers to writable characters, so the const arguments are copied first.
    // `copies` must not grow once argv points into its strings.
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  // WaitExit reads without polling first and SendNow waits on EAGAIN, so both need a master that
  // never blocks.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (master_ >= 0) close(master_);
  // A process that WaitExit has already reaped is left alone, since its number may by now belong
  // to another one. Otherwise waitpid follows the kill so that no zombie stays behind.
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void FirstScreen::Saw(std::string_view bytes) {
  // Only the first bytes that are not empty decide. Whatever comes later changes neither the time
  // nor whether a probe was seen.
  if (seen_ || bytes.empty()) return;
  seen_ = true;
  probe_ = bytes.find("\x1b[6n") != std::string_view::npos;
  at_ = std::chrono::steady_clock::now();
}

void FirstScreen::WaitToAnswer() const {
  // The wait runs to a fixed moment, not for a fixed span: a key sent 150 ms after the first
  // screen waits 250 ms more, one sent after 500 ms does not wait at all.
  if (seen_ && !probe_) std::this_thread::sleep_until(at_ + kCallerReadsFirstScreen);
}

void PtySession::Send(const std::string& bytes) {
  first_screen_.WaitToAnswer();
  SendNow(bytes);
}

void PtySession::SendNow(const std::string& bytes) {
  // The master is non-blocking: a full one is waited on, any other error ends the send.
  std::size_t done = 0;
  while (WriteAll(master_, bytes, done) == EAGAIN) {
    struct pollfd p {master_, POLLOUT, 0};
    poll(&p, 1, 100);
  }
}

bool PtySession::ReadUntil(const std::function<bool(const std::string&)>& done,
                           std::chrono::milliseconds limit) {
  auto deadline = Clock::now() + limit;
  for (;;) {
    // The test comes before any reading, so text that is already in output_ counts at once, even
    // if an earlier call matched it too. TakeOutput is the way to wait for a fresh occurrence.
    if (done(output_)) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || master_ < 0) return done(output_);
    struct pollfd p {master_, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left.count()));
    if (r <= 0) continue;
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<std::size_t>(n));
      first_screen_.Saw(std::string_view(buffer, static_cast<std::size_t>(n)));
      // Probes are counted over all of output_ and not in the new chunk, so one cut between two
      // reads is found once its last byte arrives. probes_answered_ keeps the earlier ones from
      // being answered again.
      std::size_t probes = 0;
      for (auto at = output_.find("\x1b[6n"); at != std::string::npos;
           at = output_.find("\x1b[6n", at + 1)) {
        ++probes;
      }
      for (; probes_answered_ < probes; ++probes_answered_) {
        // SendNow, because the terminal answers by itself and does not wait as a reading caller
        // does. As CP437 the first two answers are ESC[1;3R and ESC[1;2R.
        SendNow("\x1b[1;" + std::to_string(ProbeAnswerColumn(probe_utf8_, probes_answered_)) + "R");
      }
    } else if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      return done(output_);  // the door has closed its side
    }
  }
}

bool PtySession::ReadUntilText(const std::string& text, std::chrono::milliseconds limit) {
  return ReadUntil([&](const std::string& out) { return out.find(text) != std::string::npos; },
                   limit);
}

std::string PtySession::TakeOutput() {
  std::string out;
  out.swap(output_);
  // ReadUntil counts probes in output_, which is now empty. With the old count kept, the next
  // probe would pass for one already answered.
  probes_answered_ = 0;
  return out;
}

void PtySession::HangUp() {
  if (master_ >= 0) close(master_);
  // With -1 here the destructor does not close the descriptor again, and ReadUntil returns without
  // polling.
  master_ = -1;
}

int PtySession::WaitExit(std::chrono::milliseconds limit) {
  // A process can be reaped only once, so later calls get the status that was kept.
  if (exited_) return status_;
  auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      // A door ended by SIGKILL, signal 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (Clock::now() >= deadline) return -1;
    // Keep draining the pty so the door never blocks on a full buffer.
    if (master_ >= 0) {
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
    }
    struct pollfd p {master_, POLLIN, 0};
    // After HangUp there is no descriptor to watch, and the poll is just a pause of 5 ms between
    // two looks at the process.
    poll(master_ >= 0 ? &p : nullptr, master_ >= 0 ? 1 : 0, 5);
  }
}

long PtySession::UnsharedKib() const { return vendaric::UnsharedKib(pid_); }

long UnsharedKib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Anonymous:", 0) == 0) return std::atol(line.c_str() + 10);
  }
  return -1;
}

int ProbeAnswerColumn(bool utf8, std::size_t index) {
  if (utf8) return 2;
  return index % 2 == 0 ? 3 : 2;
}

std::string ExampleShopFolder() { return std::string(VENDARIC_SOURCE_DIR) + "/examples/shop"; }

std::string CopyExampleShop(const TempFolder& folder) {
  std::filesystem::copy(ExampleShopFolder(), folder.Path(),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
  // Orders left in the source tree's example must not count as the test's own. A file that is not
  // there is no error.
  std::filesystem::remove(folder.Path() + "/orders.log");
  return folder.Path() + "/vendaric.cfg";
}

std::string CopyExampleShopWithCharset(const TempFolder& folder, const std::string& charset) {
  std::string config = CopyExampleShop(folder);
  std::string text = folder.Read("vendaric.cfg");
  // The head is the file's first four lines; the fourth is the character set.
  std::size_t at = 0;
  // Each pass moves `at` past one line end, so after three it stands at the start of the fourth
  // line.
  for (int line = 1; line < 4; ++line) at = text.find('\n', at) + 1;
  // Stopping at either character leaves the line's own ending in place, CRLF or LF.
  std::size_t end = text.find_first_of("\r\n", at);
  text.replace(at, end - at, charset);
  folder.Write("vendaric.cfg", text);
  return config;
}

std::string SampleDoorSys(const std::string& name, const std::string& phone, int minutes) {
  return SampleDoorSys(name, phone, std::to_string(minutes * 60), std::to_string(minutes));
}

std::string SampleDoorSys(const std::string& name, const std::string& phone,
                          const std::string& seconds, const std::string& minutes,
                          const std::string& graphics) {
  std::vector<std::string> lines(52, "");
  const char* fixed[] = {"COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y"};
  for (std::size_t i = 0; i < std::size(fixed); ++i) lines[i] = fixed[i];
  lines[9] = name;
  lines[10] = "Springfield, OR";
  lines[11] = phone;
  lines[12] = phone;
  lines[13] = "SECRET";
  lines[14] = "30";
  lines[15] = "12";
  lines[16] = "12/20/26";
  lines[17] = seconds;
  lines[18] = minutes;
  lines[19] = graphics;
  lines[20] = "24";
  lines[21] = "N";
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

}  // namespace vendaric
