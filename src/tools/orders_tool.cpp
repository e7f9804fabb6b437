// `vendaric orders`: its command line, and the log read under a shared lock so
// that no node's record is half written while it is read.
#include "tools/orders_tool.h"

#include <unistd.h>

#include <cstdio>

#include "doorkit/options/kit_options.h"
#include "tools/check_config.h"
#include "tools/orders_files.h"
#include "tools/sysop_tools.h"

namespace vendaric {

namespace {

constexpr char kOrdersUsage[] =
    "usage: vendaric orders [LOG] [--csv | --json] [--since DATE] [--full] [--key KEYFILE] [--follow]\n"
    "Reads the order log (by default the one vendaric.cfg names) into records:\n"
    "date, time, caller, phone, each question and answer, the card check, and how\n"
    "the record ended (saved, aborted, call ended, cut). Card numbers show their\n"
    "last four digits only, unless --full. --since DATE (YYYY-MM-DD or MM-DD-YYYY)\n"
    "leaves out records of earlier days. The log's side files (LOG.node<N> and\n"
    "LOG.node<N>.<K>, records a node could not append to the log) are read after it. --follow prints records\n"
    "as they are appended, from the end of the log (or from --since DATE), and\n"
    "follows a new file under the log's name, until interrupted; --json then\n"
    "prints one object a line. Exit status: 0 every record whole, 1 some record\n"
    "cut, glued or damaged, or a sealed card the key does not open, 2 the log or\n"
    "a side file could not be read. Sealed card numbers (SEAL= in the door's head)\n"
    "show their last four digits; --key KEYFILE (the secret key of vendaric keygen)\n"
    "opens them, so that --full shows them whole.\n";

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
  std::string key_file;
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
    } else if (a == "--follow") {
      c.options.follow = true;
    } else if (a == "--key") {
      if (i + 1 >= args.size()) {
        c.error = "--key takes the secret key file of vendaric keygen";
        continue;
      }
      c.key_file = args[++i];
    } else if (a == "--since") {
      const std::string date = i + 1 < args.size() ? args[++i] : "nothing";
      c.options.since = ParseDate(date);
      if (c.options.since == 0) c.error = "--since takes a date as YYYY-MM-DD or MM-DD-YYYY: " + date;
    } else {
      TakeLogWord(a, c.log, c.error);
    }
  }
  return c;
}

}  // namespace

int ReadOrders(const std::string& log, const OrdersOptions& options, std::ostream& out, std::ostream& err) {
  RecordReading reading;
  const bool opened = reading.Open(log);
  std::size_t said = 0;
  auto say_problems = [&] {
    for (; said < reading.Problems().size(); ++said) err << "vendaric orders: " << reading.Problems()[said] << "\n";
  };
  say_problems();
  if (!opened) return 2;
  bool all_read = reading.Problems().empty();
  CsvColumns columns;
  if (options.format == OrdersFormat::Csv) {
    // The header names as many questions as the longest record has.
    all_read = reading.Read([&](OrderRecord&& r) { if (SinceKeeps(r, options.since)) columns.Take(r); }) && all_read;
    say_problems();
  }
  OrdersPrinter printer(options, columns, out, &err);
  printer.Begin();
  bool damaged = false;
  all_read = reading.Read([&](OrderRecord&& r) {
               damaged = damaged || r.end == RecordEnd::Cut || r.glued || r.Damaged();
               printer.Print(r);
             }) && all_read;
  printer.End();
  say_problems();
  if (!all_read) return 2;
  return damaged || printer.Unopened() > 0 ? 1 : 0;
}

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
  c.log = GivenOrConfiguredLog(c.log, "vendaric orders", "vendaric orders LOG", err);
  if (c.log.empty()) return 2;
  if (!c.key_file.empty()) {
    try {
      c.options.key = ReadSecretKeyFile(c.key_file);
    } catch (const DoorFailure& failure) {
      err << "vendaric orders: " << failure.file_note << "\n";
      return 2;
    }
  }
  if (c.options.follow) return FollowOrders(c.log, c.options, out, err);
  return ReadOrders(c.log, c.options, out, err);
}

}  // namespace vendaric
