// `vendaric orders`: its command line, and the log read under a shared lock so
// that no node's record is half written while it is read.
#include "tools/orders_tool.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "doorkit/kit/kit_options.h"
#include "tools/check_config.h"
#include "tools/sysop_tools.h"

namespace vendaric {

namespace {

constexpr char kOrdersUsage[] =
    "usage: vendaric orders [LOG] [--csv | --json] [--since DATE] [--full]\n"
    "Reads the order log (by default the one vendaric.cfg names) into records:\n"
    "date, time, caller, phone, each question and answer, the card check, and how\n"
    "the record ended (saved, aborted, call ended, cut). Card numbers show their\n"
    "last four digits only, unless --full. --since DATE (YYYY-MM-DD or MM-DD-YYYY)\n"
    "leaves out records of earlier days. Exit status: 0 every record whole, 1 some\n"
    "record cut, glued or damaged, 2 the log could not be read.\n";

// The lock the door takes while it appends a record; waited for a while.
constexpr int kLockTries = 100;
constexpr auto kLockPause = std::chrono::milliseconds(100);

// YYYY-MM-DD or MM-DD-YYYY as YYYYMMDD; 0 when it is neither.
int ParseDate(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3 && text.size() == 10 && text[4] == '-') {
  } else if (std::sscanf(text.c_str(), "%2d-%2d-%4d%c", &m, &d, &y, &tail) == 3 && text.size() == 10) {
  } else {
    return 0;
  }
  if (m < 1 || m > 12 || d < 1 || d > 31) return 0;
  return y * 10000 + m * 100 + d;
}

struct OrdersCommand {
  OrdersOptions options;
  std::string log;
  std::string error;
};

OrdersCommand ParseOrdersArgs(const std::vector<std::string>& args) {
  OrdersCommand c;
  for (std::size_t i = 0; i < args.size() && c.error.empty(); ++i) {
    const std::string& a = args[i];
    if (a == "--csv" || a == "--json") {
      const OrdersFormat format = a == "--csv" ? OrdersFormat::Csv : OrdersFormat::Json;
      if (c.options.format != OrdersFormat::Text && c.options.format != format) {
        c.error = "--csv and --json: give one of them";
      }
      c.options.format = format;
    } else if (a == "--full") {
      c.options.full = true;
    } else if (a == "--since") {
      const std::string date = i + 1 < args.size() ? args[++i] : "nothing";
      c.options.since = ParseDate(date);
      if (c.options.since == 0) c.error = "--since takes a date as YYYY-MM-DD or MM-DD-YYYY: " + date;
    } else if (a.empty()) {
      c.error = "an empty name given for the log";
    } else if (a[0] == '-') {
      c.error = "unknown option: " + a;
    } else if (!c.log.empty()) {
      c.error = "more than one log named: " + c.log + " " + a;
    } else {
      c.log = a;
    }
  }
  return c;
}

// The whole log; "" and the reason in `why` when it cannot be read.
std::string ReadLog(const std::string& path, std::string& why) {
  // Non-blocking, so a FIFO in the log's place cannot hold the tool.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return "";
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a plain file";
    close(fd);
    return "";
  }
  for (int i = 0; i < kLockTries && flock(fd, LOCK_SH | LOCK_NB) != 0; ++i) std::this_thread::sleep_for(kLockPause);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) why = std::strerror(errno);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return bytes;
}

}  // namespace

int RunOrders(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (WantsHelp(args)) {
    out << kOrdersUsage;
    return 0;
  }
  OrdersCommand c = ParseOrdersArgs(args);
  if (!c.error.empty()) {
    err << "vendaric orders: " << c.error << "\n" << kOrdersUsage;
    return 2;
  }
  if (c.log.empty()) {
    const std::string config = CommandLine().config_path;
    std::string why;
    c.log = ConfiguredOrderLog(config, why);
    if (c.log.empty()) {
      err << "vendaric orders: " << config << ": " << why << "; name the log: vendaric orders LOG\n";
      return 2;
    }
  }
  std::string why;
  const std::string bytes = ReadLog(c.log, why);
  if (!why.empty()) {
    err << "vendaric orders: " << c.log << ": " << why << "\n";
    return 2;
  }
  const std::vector<OrderRecord> records = ReadOrderRecords(bytes);
  PrintOrders(records, c.options, out);
  for (const OrderRecord& r : records) {
    if (r.end == RecordEnd::Cut || r.glued || r.Damaged()) return 1;
  }
  return 0;
}

}  // namespace vendaric
