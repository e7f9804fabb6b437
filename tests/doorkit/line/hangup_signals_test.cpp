// The hang-up signals: one ends a wait on the line as a hang-up, they are
// taken one set at a time, and the board's dispositions come back after.
#include "doorkit/line/hangup_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

#include "doorkit/line/line.h"
#include "support/board_harness.h"

namespace vendaric {
namespace {

using namespace std::chrono_literals;

TEST(HangupSignals, SignalWhileReadWaitsEndsItAsCarrierLost) {
  for (int signal_number : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal_number));
    HangupSignals hangups;
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    const OwnedFd in_read(in[0]), in_write(in[1]), out_read(out[0]), out_write(out[1]);
    auto line = OpenDescriptorLine(in_read.Get(), out_write.Get(), &hangups);
    // The board's signal may be taken by either thread; the self-pipe wakes the wait regardless.
    std::thread board([signal_number] { kill(getpid(), signal_number); });
    char buffer[8];
    EXPECT_THROW(line->Read(buffer, sizeof buffer, 60s), CarrierLost);
    board.join();
    EXPECT_EQ(HangupSignalArrived(), signal_number);
    EXPECT_THROW(line->WriteAll("x"), CarrierLost);
  }
  EXPECT_EQ(HangupSignalArrived(), 0) << "cleared with its HangupSignals";
}

extern "C" void IgnoreForTest(int) {}

TEST(HangupSignals, OneAtATimeAndThePreviousDispositionsComeBack) {
  struct sigaction custom {};
  custom.sa_handler = IgnoreForTest;
  sigemptyset(&custom.sa_mask);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  struct sigaction old_hup {};
  struct sigaction old_term {};
  struct sigaction old_pipe {};
  struct sigaction old_int {};
  struct sigaction old_quit {};
  ASSERT_EQ(sigaction(SIGHUP, &custom, &old_hup), 0);
  ASSERT_EQ(sigaction(SIGTERM, &ignore, &old_term), 0);
  ASSERT_EQ(sigaction(SIGPIPE, &defaults, &old_pipe), 0);
  // A board that ignores SIGINT keeps it ignored; SIGQUIT at its default is caught.
  ASSERT_EQ(sigaction(SIGINT, &ignore, &old_int), 0);
  ASSERT_EQ(sigaction(SIGQUIT, &defaults, &old_quit), 0);

  auto handler_of = [](int s) {
    struct sigaction now {};
    sigaction(s, nullptr, &now);
    return now.sa_handler;
  };
  {
    HangupSignals hangups;
    EXPECT_THROW(HangupSignals second, std::logic_error);
    EXPECT_EQ(handler_of(SIGPIPE), SIG_IGN);
    EXPECT_EQ(handler_of(SIGXFSZ), SIG_IGN);
    EXPECT_NE(handler_of(SIGHUP), IgnoreForTest);
    EXPECT_NE(handler_of(SIGTERM), SIG_IGN) << "a board's hang-up signal is always caught";
    EXPECT_EQ(handler_of(SIGINT), SIG_IGN);
    EXPECT_EQ(handler_of(SIGQUIT), handler_of(SIGHUP));
  }
  EXPECT_EQ(handler_of(SIGHUP), IgnoreForTest);
  EXPECT_EQ(handler_of(SIGTERM), SIG_IGN);
  EXPECT_EQ(handler_of(SIGPIPE), SIG_DFL);
  EXPECT_EQ(handler_of(SIGINT), SIG_IGN);
  EXPECT_EQ(handler_of(SIGQUIT), SIG_DFL);
  EXPECT_EQ(handler_of(SIGXFSZ), SIG_DFL);
  HangupSignals again;  // the slot is free once the first is gone

  sigaction(SIGHUP, &old_hup, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
}

}  // namespace
}  // namespace vendaric
