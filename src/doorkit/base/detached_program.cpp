// Starting a sysop's program detached from the door: the double fork, the
// supervisor that feeds, times and reaps it, and the report of its end.
#include "doorkit/base/detached_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "doorkit/base/activity_log.h"
#include "doorkit/base/clock.h"
#include "doorkit/base/write_all.h"

extern char** environ;

namespace vendaric {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The door waits this long at most to hear that the program has started.
constexpr int kStartAnswerMs = 5000;
// How much of the program's standard error is looked at for its first line;
// the rest is read and thrown away so the program never blocks on it.
constexpr std::size_t kFirstLineLimit = 200;
constexpr int kPollTickMs = 50;
// The descriptor the supervisor keeps for its answer to the door.
constexpr int kAnswerFd = 3;

void Record(const DetachedProgram& p, const std::string& event) {
  if (p.activity_log.empty()) return;
  SystemClock clock;
  std::string error;
  std::unique_ptr<ActivityLog> log = ActivityLog::Open(p.activity_log, clock, error);
  if (!log) return;
  log->SetNode(p.node);
  log->Record(p.what + ": " + event);
}

void ReportCannotStart(const DetachedProgram& p, const std::string& why) {
  std::fprintf(stderr, "vendaric: %s %s cannot be started: %s\n", p.what.c_str(), p.path.c_str(),
               why.c_str());
  std::fflush(stderr);
  Record(p, p.path + " cannot be started: " + why);
}

// Writes an int whole to a blocking descriptor; false when that fails.
bool WriteInt(int fd, int value) {
  return WriteAll(fd, std::string_view(reinterpret_cast<const char*>(&value), sizeof value)) == 0;
}

// Reads an int from a descriptor: true with the value, false at end of file.
bool ReadInt(int fd, int& value) {
  std::size_t got = 0;
  char* into = reinterpret_cast<char*>(&value);
  while (got < sizeof value) {
    const ssize_t n = read(fd, into + got, sizeof value - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// Every descriptor from `first` up is closed: whatever the door held (the
// caller's socket or pty, the order log, the activity log) stays out of the
// supervisor and the program.
void CloseFrom(int first) {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, static_cast<unsigned>(first), ~0U, 0U) == 0) return;
#endif
  rlimit limit{};
  long most = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                  ? static_cast<long>(limit.rlim_cur)
                  : 65536;
  for (long fd = first; fd < most; ++fd) close(static_cast<int>(fd));
}

void DefaultSignals() {
  for (int s = 1; s < NSIG; ++s) {
    if (s == SIGKILL || s == SIGSTOP) continue;
    signal(s, SIG_DFL);  // numbers that are no signal fail harmlessly
  }
}

// The environment: the door's own, without the names the entries set, then the entries.
std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& entries) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.find('=') == std::string::npos) continue;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& mine : entries)
      replaced = replaced || mine.compare(0, name.size(), name) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), entries.begin(), entries.end());
  return env;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// What the supervisor learns of the program's standard error: the first
// line, and with `keep` the first `keep` bytes of the whole.
class FirstLine {
 public:
  explicit FirstLine(std::size_t keep = 0) : keep_(keep) {}
  // Reads what is there now; false once the pipe has no writer left.
  bool ReadFrom(int fd) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno == EAGAIN;
      if (n == 0) return false;
      Take(buffer, static_cast<std::size_t>(n));
    }
  }
  const std::string& Text() const { return line_; }
  const std::string& Whole() const { return whole_; }
  bool Cut() const { return cut_; }

 private:
  void Take(const char* bytes, std::size_t size) {
    const std::size_t room = keep_ - std::min(keep_, whole_.size());
    whole_.append(bytes, std::min(room, size));
    cut_ = cut_ || size > room;
    for (std::size_t i = 0; i < size && !done_; ++i) {
      if (bytes[i] == '\n')
        done_ = true;
      else if (bytes[i] != '\r' && line_.size() < kFirstLineLimit)
        line_.push_back(bytes[i]);
    }
  }
  std::size_t keep_;
  std::string line_;
  std::string whole_;
  bool cut_ = false;
  bool done_ = false;
};

// The program's child side between fork and exec: only async-signal-safe
// calls. Reports exec's errno on `report` (close-on-exec) and ends.
// `output` becomes its standard output when it is not -1.
[[noreturn]] void ExecProgram(const char* path, char* const argv[], char* const envp[], int input,
                              int error, int report, int output = -1) {
  setpgid(0, 0);
  DefaultSignals();
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  dup2(input, 0);
  if (output >= 0) dup2(output, 1);
  dup2(error, 2);
  execve(path, argv, envp);
  const int why = errno;
  WriteInt(report, why);
  _exit(127);
}

// The program's process group gets the signal; a program that left its group
// (a session of its own) gets it alone.
void SignalProgram(pid_t child, int signal_number) {
  if (kill(-child, signal_number) != 0) kill(child, signal_number);
}

// Feeds the program its input (made here when `p` makes it), watches its
// standard error and its end, and ends it at the time limit. Returns its
// wait status.
int Supervise(pid_t child, const DetachedProgram& p, int input, int error, bool& timed_out, FirstLine& first) {
  const std::string bytes = p.make_input ? p.make_input() : p.input;
  SetNonBlocking(input);
  SetNonBlocking(error);
  std::size_t fed = 0;
  if (bytes.empty()) {
    close(input);
    input = -1;
  }
  const auto deadline = steady_clock::now() + p.time_limit;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    const auto now = steady_clock::now();
    if (now >= deadline) {
      timed_out = true;
      SignalProgram(child, SIGTERM);
      const auto grace = now + kKillGrace;
      while (waitpid(child, &status, WNOHANG) == 0 && steady_clock::now() < grace) {
        poll(nullptr, 0, kPollTickMs);
      }
      if (waitpid(child, &status, WNOHANG) == 0) {
        SignalProgram(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
      }
      break;
    }
    pollfd fds[2] = {{input, POLLOUT, 0}, {error, POLLIN, 0}};
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - now).count();
    poll(fds, 2, static_cast<int>(std::min<long long>(left, kPollTickMs)));
    if (input >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(input, bytes.data() + fed, bytes.size() - fed);
      if (n > 0) fed += static_cast<std::size_t>(n);
      // Done, or the program closed its input: the rest is not for it.
      if (fed == bytes.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        close(input);
        input = -1;
      }
    }
    if (error >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
        !first.ReadFrom(error)) {
      close(error);
      error = -1;
    }
  }
  // What it wrote just before it ended (a child of its own may still hold the pipe).
  if (error >= 0) first.ReadFrom(error);
  if (input >= 0) close(input);
  if (error >= 0) close(error);
  return status;
}

// A program started and running, or the errno that kept it from starting.
struct Launched {
  pid_t child = -1;
  int why = 0;     ///< exec's (or pipe's, fork's) errno; 0 once it runs
  int input = -1;  ///< the writing end of its standard input
  int error = -1;  ///< the reading end of its standard error
};

// Forks and execs the program in a process group of its own, and waits to
// hear that exec took it (the report pipe closes on exec) or why it did not.
// `output` is its standard output, -1 for the caller's own.
Launched Launch(const DetachedProgram& p, int output = -1) {
  // Everything exec needs, made before the fork.
  std::vector<std::string> env = ProgramEnvironment(p.environment);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = p.path;
  char* argv[] = {path.data(), nullptr};

  Launched run;
  int input[2], error[2], report[2];
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(error, O_CLOEXEC) != 0 ||
      pipe2(report, O_CLOEXEC) != 0) {
    run.why = errno != 0 ? errno : EMFILE;
    return run;
  }
  const pid_t child = fork();
  if (child == 0) ExecProgram(path.c_str(), argv, envp.data(), input[0], error[1], report[1], output);
  close(input[0]);
  close(error[1]);
  close(report[1]);
  if (child < 0) {
    run.why = errno;
  } else {
    setpgid(child, child);  // as the child does itself, whichever runs first
    if (!ReadInt(report[0], run.why)) run.why = 0;
  }
  close(report[0]);
  if (run.why != 0) {
    close(input[1]);
    close(error[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return run;
  }
  run.child = child;
  run.input = input[1];
  run.error = error[0];
  return run;
}

// The supervisor: a session of its own, none of the door's descriptors but the
// answer to the door (kAnswerFd), deaf to the hang-up the door's end may bring.
[[noreturn]] void RunSupervisor(const DetachedProgram& p) {
  setsid();
  DefaultSignals();
  signal(SIGHUP, SIG_IGN);
  signal(SIGINT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    for (int fd = 0; fd <= 2; ++fd) {
      if (null != fd) dup2(null, fd);
    }
    if (null > 2 && null != kAnswerFd) close(null);
  }
  CloseFrom(kAnswerFd + 1);
  // The answer to the door is the supervisor's alone: the program it starts
  // gets descriptors 0, 1 and 2 and nothing else.
  fcntl(kAnswerFd, F_SETFD, FD_CLOEXEC);

  const Launched run = Launch(p);
  const bool told = WriteInt(kAnswerFd, run.why);
  close(kAnswerFd);
  if (run.why != 0) {
    // The door reports it; only a door that stopped listening leaves it here.
    if (!told) Record(p, p.path + " cannot be started: " + std::strerror(run.why));
    _exit(1);
  }
  bool timed_out = false;
  FirstLine first;
  const int status = Supervise(run.child, p, run.input, run.error, timed_out, first);
  Record(p, p.path + " " + ProgramEndWords(status, timed_out, p.time_limit, first.Text()));
  _exit(0);
}

}  // namespace

std::string CannotStart(const std::string& path) {
  if (path.empty()) return "no program named";
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "not a plain file";
  if (access(path.c_str(), X_OK) != 0) return std::strerror(errno);
  return "";
}

std::string ScriptHeadFault(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return "";
  char head[256];
  ssize_t n;
  do {
    n = read(fd, head, sizeof head);
  } while (n < 0 && errno == EINTR);
  close(fd);
  if (n < 2 || head[0] != '#' || head[1] != '!') return "";
  std::string line(head + 2, static_cast<std::size_t>(n) - 2);
  line = line.substr(0, line.find('\n'));
  const std::size_t from = line.find_first_not_of(" \t");
  if (from == std::string::npos) return "its first line \"#!\" names no interpreter";
  const std::size_t to = std::min(line.find_first_of(" \t", from), line.size());
  std::string interpreter = line.substr(from, to - from);
  const bool cr = !line.empty() && line.back() == '\r';
  const std::string shown = "\"#!" + line.substr(0, line.size() - (cr ? 1 : 0)) + "\"";
  if (cr && interpreter.back() == '\r') {
    interpreter.pop_back();
    return "its first line " + shown + " ends in a CR (it was saved with CR LF line ends), so the system "
           "looks for an interpreter named \"" + interpreter + "\\r\", which is not there; save it with LF "
           "line ends";
  }
  if (cr) {
    return "its first line " + shown + " ends in a CR (it was saved with CR LF line ends), which " + interpreter +
           " gets at the end of its argument; save it with LF line ends";
  }
  if (const std::string why = CannotStart(interpreter); !why.empty()) {
    return "its interpreter \"" + interpreter + "\", named on its first line, cannot be started: " + why;
  }
  return "";
}

std::string StartFailureWords(const std::string& path, int exec_errno) {
  std::string words = std::strerror(exec_errno);
  if (exec_errno == ENOENT || exec_errno == EACCES || exec_errno == ENOEXEC) {
    if (const std::string fault = ScriptHeadFault(path); !fault.empty()) words += ": " + fault;
  }
  return words;
}

std::string ProgramEndWords(int status, bool timed_out, milliseconds limit,
                            const std::string& first) {
  std::string words;
  if (timed_out)
    words = "ran past its time limit of " + std::to_string(limit.count() / 1000) + " s, ";
  if (WIFEXITED(status)) {
    words += "exited with status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    words += "ended by signal " + std::to_string(WTERMSIG(status));
  } else {
    words += "ended";
  }
  if (!first.empty()) words += ", standard error " + Quoted(first);
  return words;
}

std::string StartDetached(const DetachedProgram& p) {
  std::string why = CannotStart(p.path);
  if (!why.empty()) {
    ReportCannotStart(p, why);
    return why;
  }
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) {
    why = std::strerror(errno);
    ReportCannotStart(p, why);
    return why;
  }
  // No signal of the door's runs in the children before they set their own.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &before);
  const pid_t middle = fork();
  if (middle == 0) {
    close(answer[0]);
    if (answer[1] != kAnswerFd) {
      if (dup2(answer[1], kAnswerFd) < 0) _exit(1);
      close(answer[1]);
    }
    // dup2 leaves the copy without close-on-exec; the supervisor sets it again
    // before it starts the program.
    const pid_t supervisor = fork();
    if (supervisor == 0) RunSupervisor(p);
    _exit(supervisor < 0 ? 1 : 0);
  }
  const int fork_errno = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(answer[1]);
  if (middle < 0) {
    close(answer[0]);
    why = std::strerror(fork_errno);
    ReportCannotStart(p, why);
    return why;
  }
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  pollfd ready{answer[0], POLLIN, 0};
  int exec_errno = 0;
  bool answered = false;
  if (poll(&ready, 1, kStartAnswerMs) > 0) answered = ReadInt(answer[0], exec_errno);
  close(answer[0]);
  // No answer in time: the supervisor still runs it and reports what comes.
  if (ready.revents == 0) return "";
  if (!answered) {
    why = "no process could be started for it";
  } else if (exec_errno != 0) {
    why = StartFailureWords(p.path, exec_errno);
  } else {
    return "";
  }
  ReportCannotStart(p, why);
  return why;
}

namespace {

// The program RunAndWait waits for, which an interrupt of the waiting
// process passes on to: Ctrl-C ends the program with the wait, never leaves
// it running on its own.
volatile sig_atomic_t waited_group = 0;

void PassOn(int signal_number) {
  if (waited_group > 0) kill(-static_cast<pid_t>(waited_group), signal_number);
}

}  // namespace

ProgramRun RunAndWait(const DetachedProgram& p, std::size_t keep_error) {
  ProgramRun run;
  run.cannot_start = CannotStart(p.path);
  if (!run.cannot_start.empty()) return run;
  // A program that closes its input early must not end the caller by SIGPIPE.
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  struct sigaction pass {}, before_int {}, before_term {}, before_hup {};
  pass.sa_handler = PassOn;
  sigemptyset(&pass.sa_mask);
  sigaction(SIGINT, &pass, &before_int);
  sigaction(SIGTERM, &pass, &before_term);
  sigaction(SIGHUP, &pass, &before_hup);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::fflush(nullptr);
  const Launched launched = Launch(p, null);
  if (null >= 0) close(null);
  if (launched.why != 0) {
    run.cannot_start = StartFailureWords(p.path, launched.why);
  } else {
    waited_group = launched.child;
    FirstLine error(keep_error);
    run.wait_status = Supervise(launched.child, p, launched.input, launched.error, run.timed_out, error);
    run.standard_error = error.Whole();
    run.error_cut = error.Cut();
    waited_group = 0;
  }
  sigaction(SIGPIPE, &before, nullptr);
  sigaction(SIGINT, &before_int, nullptr);
  sigaction(SIGTERM, &before_term, nullptr);
  sigaction(SIGHUP, &before_hup, nullptr);
  return run;
}

}  // namespace vendaric
