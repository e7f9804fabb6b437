// `vendaric orders` on a generated log: the built binary run on it with its
// output thrown away, timed by the wall clock, its peak memory read as the
// kernel's high-water mark of its resident set (VmHWM) at the moment it
// exits. (ru_maxrss would not do: it keeps the figure of the process before
// exec, the forked copy of this benchmark.)
#include "orders_bench.h"

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fstream>

#include "ordering/record_layout.h"
#include "support/temp_folder.h"

namespace vendaric {

namespace {

// Saved orders of six questions and a few aborted ones, as the example shop's
// form writes them, each caller and card a little different.
std::string RecordsLog(std::size_t bytes) {
  std::string log;
  log.reserve(bytes + 4096);
  for (std::size_t n = 0; log.size() < bytes; ++n) {
    const std::string who = "Caller " + std::to_string(n);
    OrderLines lines = OrderRecordHeader({2026, 12, 1 + static_cast<int>(n % 28), 9, 30, static_cast<int>(n % 60)},
                                         who, "555-0" + std::to_string(100 + n % 900));
    if (n % 10 == 9) {
      const OrderLines end = AbortedRecordEnd();
      lines.insert(lines.end(), end.begin(), end.end());
    } else {
      const std::string card = "4111 1111 1111 " + std::to_string(1000 + n % 9000) + "!!! - OK";
      const std::string street = std::to_string(n % 999) + " Alder Lane, Portland OR 97201";
      const OrderLines end = SavedRecordEnd({{"Your full name for shipping:", who},
                                             {"Daytime telephone number:", "555-0142"},
                                             {"Shipping address (street, city, state and ZIP):", street},
                                             {"Catalogue items and quantities you want:", "Two boxes of paper"},
                                             {"Card number (Visa, MasterCard or Discover):", card},
                                             {"Card expiry date:", "12/27"}});
      lines.insert(lines.end(), end.begin(), end.end());
    }
    log += OrderLogBytes(lines);
  }
  return log;
}

void WriteLog(const std::string& path, std::size_t bytes, bool empty_lines) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Written in pieces of about 16 MiB, so a log of gigabytes is never held whole.
  constexpr std::size_t kPiece = std::size_t{16} << 20;
  const std::string piece = empty_lines ? std::string(kPiece, '\n') : std::string();
  for (std::size_t written = 0; fd >= 0 && written < bytes;) {
    const std::string chunk = empty_lines ? piece.substr(0, std::min(kPiece, bytes - written))
                                          : RecordsLog(std::min(kPiece, bytes - written));
    if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) break;
    written += chunk.size();
  }
  if (fd >= 0) close(fd);
}

OrdersRun RunTool(const std::string& what, const std::string& log, std::vector<std::string> options) {
  OrdersRun run{what, static_cast<std::size_t>(0), 0, 0};
  if (FILE* f = std::fopen(log.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    run.bytes = static_cast<std::size_t>(std::ftell(f));
    std::fclose(f);
  }
  std::vector<std::string> args{VENDARIC_BINARY, "orders", log};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Stopped after exec; then stopped again as it exits, its memory still there.
  int status = 0;
  waitpid(pid, &status, 0);
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  while (waitpid(pid, &status, 0) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
    int signal = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::ifstream proc("/proc/" + std::to_string(pid) + "/status");
      for (std::string line; std::getline(proc, line);) {
        if (line.rfind("VmHWM:", 0) == 0) run.peak_kib = std::atol(line.c_str() + 6);
      }
    } else if (WIFSTOPPED(status)) {
      signal = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
  }
  return run;
}

}  // namespace

std::vector<OrdersRun> MeasureOrdersTool(std::size_t log_bytes) {
  TempFolder folder;
  const std::string records = folder.File("orders.log"), empty = folder.File("empty.log");
  WriteLog(records, log_bytes, false);
  std::vector<OrdersRun> runs;
  runs.push_back(RunTool("orders, text", records, {}));
  runs.push_back(RunTool("orders --csv (reads the log twice)", records, {"--csv"}));
  runs.push_back(RunTool("orders --json", records, {"--json"}));
  unlink(records.c_str());
  WriteLog(empty, log_bytes, true);
  runs.push_back(RunTool("orders on empty lines only", empty, {}));
  return runs;
}

}  // namespace vendaric
