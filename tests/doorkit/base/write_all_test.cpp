// The write-everything loop over real pipes: short writes and signals in the
// middle of a blocking write, a full non-blocking pipe, a pipe nobody reads.
#include "doorkit/base/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace vendaric {
namespace {

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
};

// Many times what a pipe holds, in bytes that show a slip or a repeat.
std::string Payload() {
  std::string bytes;
  for (int i = 0; bytes.size() < 1024 * 1024; ++i)
    bytes += std::to_string(i) + (i % 7 == 0 ? "\r\n" : " ");
  return bytes;
}

std::string ReadToEnd(int fd) {
  std::string got;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return got;
    got.append(chunk, static_cast<std::size_t>(n));
  }
}

std::atomic<int> alarms{0};
void CountAlarm(int) { alarms.fetch_add(1); }

TEST(WriteAll, ABlockingWriteGoesOnThroughShortWritesAndSignals) {
  Pipe pipe;
  ASSERT_GE(pipe.write, 0);
  const std::string bytes = Payload();

  // A timer's signal every few milliseconds, its handler installed without
  // SA_RESTART so that a write blocked on the full pipe returns EINTR.
  struct sigaction count {
  }, before{};
  count.sa_handler = CountAlarm;
  sigemptyset(&count.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &count, &before), 0);
  // The reader blocks the signal, so that it lands on the writing thread.
  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &alarm_only, nullptr);
  std::string got;
  std::thread reader([&] {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(100));  // the writer fills the pipe and waits
    got = ReadToEnd(pipe.read);
  });
  pthread_sigmask(SIG_UNBLOCK, &alarm_only, nullptr);
  alarms = 0;
  itimerval every{{0, 5000}, {0, 5000}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);

  std::size_t done = 0;
  const int error = WriteAll(pipe.write, bytes, done);

  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  ::close(pipe.write);
  pipe.write = -1;
  reader.join();
  sigaction(SIGALRM, &before, nullptr);

  EXPECT_EQ(error, 0);
  EXPECT_EQ(done, bytes.size());
  EXPECT_GT(alarms.load(), 0);
  EXPECT_TRUE(got == bytes) << got.size() << " bytes of " << bytes.size();
}

TEST(WriteAll, AFullNonBlockingDescriptorStopsWithEagainAndGoesOnFromWhereItStopped) {
  Pipe pipe;
  ASSERT_GE(pipe.write, 0);
  ASSERT_EQ(::fcntl(pipe.write, F_SETFL, ::fcntl(pipe.write, F_GETFL) | O_NONBLOCK), 0);
  const std::string bytes = Payload();

  std::size_t done = 0;
  EXPECT_EQ(WriteAll(pipe.write, bytes, done), EAGAIN);
  EXPECT_GT(done, 0u);
  EXPECT_LT(done, bytes.size());

  // Drained by a reader, the rest follows from `done` on: nothing twice, nothing lost.
  std::string got;
  std::thread reader([&] { got = ReadToEnd(pipe.read); });
  ASSERT_EQ(::fcntl(pipe.write, F_SETFL, ::fcntl(pipe.write, F_GETFL) & ~O_NONBLOCK), 0);
  EXPECT_EQ(WriteAll(pipe.write, bytes, done), 0);
  EXPECT_EQ(done, bytes.size());
  ::close(pipe.write);
  pipe.write = -1;
  reader.join();
  EXPECT_TRUE(got == bytes) << got.size() << " bytes of " << bytes.size();
}

TEST(WriteAll, WhatStopsItIsTheSystemsErrorNumber) {
  // A pipe nobody reads any more.
  const auto ignored = ::signal(SIGPIPE, SIG_IGN);
  {
    Pipe pipe;
    ::close(pipe.read);
    pipe.read = -1;
    std::size_t done = 0;
    EXPECT_EQ(WriteAll(pipe.write, "lost", done), EPIPE);
    EXPECT_EQ(done, 0u);
  }
  ::signal(SIGPIPE, ignored);
  // A descriptor that is not open.
  EXPECT_EQ(WriteAll(-1, "x"), EBADF);
  // Nothing to write is done at once, even on a descriptor that could take nothing.
  EXPECT_EQ(WriteAll(-1, ""), 0);
}

}  // namespace
}  // namespace vendaric
