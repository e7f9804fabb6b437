// `vendaric orders`: its command line, and the log read under a shared lock so
// that no node's record is half written while it is read.
#include "tools/orders_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "doorkit/options/kit_options.h"
#include "ordering/record_layout.h"
#include "ordering/record_json.h"
#include "tools/check_config.h"
#include "tools/orders_files.h"
#include "tools/tool_args.h"

namespace vendaric {

namespace {

// RunOrders prints this text alone with status 0 when help is asked for, and after the message
// with status 2 when ParseOrdersArgs finds an error. An option added there has to be told here
// too.
constexpr char kOrdersUsage[] =
    "usage: vendaric orders [LOG | CONFIG] [--csv | --json] [--since DATE] [--full]\n"
    "                       [--key KEYFILE] [--follow | --new[=NAME]]\n"
    "       vendaric orders --record FILE   (- for standard input)\n"
    "Reads the order log (by default the one vendaric.cfg names, or the one the\n"
    "configuration CONFIG names) into records:\n"
    "date, time, caller, phone, each question and answer, the card check, and how\n"
    "the record ended (saved, aborted, call ended, cut). Card numbers show their\n"
    "last four digits only, unless --full. --since DATE (YYYY-MM-DD or MM-DD-YYYY)\n"
    "leaves out records of earlier days. The log's side files (LOG.node<N> and\n"
    "LOG.node<N>.<K>, records a node could not append to the log) are read after it. --follow prints records\n"
    "as they are appended, from the end of the log (or from --since DATE), and\n"
    "follows a new file under the log's name, until interrupted; --json then\n"
    "prints one object a line. --new prints only the records that no earlier\n"
    "--new run printed (nothing at all when there are none) and keeps where it\n"
    "stopped in LOG.mark (--new=NAME: LOG.mark.NAME, for a second reader).\n"
    "--record reads one record as JSON (what a notification program gets on\n"
    "standard input) and prints it as text. Exit status: 0 every record whole,\n"
    "1 some record cut, glued or damaged, or a sealed card the key does not open,\n"
    "2 the log or a side file could not be read. Sealed card numbers (SEAL= in\n"
    "the door's head) show their last four digits; --key KEYFILE (the secret key\n"
    "of vendaric keygen) opens them, so that --full shows them whole.\n";

// A name of a second mark: letters, digits, '-' and '_'.
bool MarkNameFits(const std::string& name) {
  // MarkPath puts the name at the end of a file name, LOG.mark.NAME, so a '/' must not pass: it
  // would move the mark out of the log's folder. An empty name is refused because "--new=" would
  // otherwise share the mark of a plain --new.
  return !name.empty() && name.size() <= 64 &&
         name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
             std::string::npos;
}

// YYYY-MM-DD or MM-DD-YYYY as YYYYMMDD; 0 when it is neither.
int ParseDate(const std::string& text) {
  int y = 0, m = 0, d = 0;
  // Takes a character left over after the third number; sscanf then returns 4 and the form does
  // not match.
  char tail = 0;
  // The widths are only upper limits, so the length of 10 is what refuses "2024-3-5". "03-15-2024"
  // tried here gives 3, 15, 20 and the tail '2', a count of 4, and so falls to the second form.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3 && text.size() == 10 && text[4] == '-') {
  } else if (std::sscanf(text.c_str(), "%2d-%2d-%4d%c", &m, &d, &y, &tail) == 3 && text.size() == 10) {
  } else {
    return 0;
  }
  // The day is held to 31 whatever the month. 2024-02-31 passes as 20240231, which as a limit
  // falls after every day of February and before 20240301.
  if (m < 1 || m > 12 || d < 1 || d > 31) return 0;
  // Numbers in this form sort as the dates do, and SinceKeeps compares them with a record's
  // DateKey: 2024-03-15 gives 20240315. Month and day add at least 101, so no accepted date gives
  // the 0 that means no --since.
  return y * 10000 + m * 100 + d;
}

// What the command line asked for. When error is not empty the other fields may be half filled and
// are not to be used. An empty log means none was named; key_file is only a path here, and
// RunOrders reads the key from it later.
struct OrdersCommand {
  OrdersOptions options;
  std::string log;
  std::optional<std::string> record;  ///< --record FILE
  std::string key_file;
  std::string error;
};

// Stops at the first error. Options that exclude each other across the line are judged after the
// loop, so their order does not matter.
OrdersCommand ParseOrdersArgs(const std::vector<std::string>& args) {
  OrdersCommand c;
  for (std::size_t i = 0; i < args.size() && c.error.empty(); ++i) {
    const std::string& a = args[i];
    if (a == "--csv" || a == "--json") {
      const OrdersFormat format = a == "--csv" ? OrdersFormat::Csv : OrdersFormat::Json;
      // Text doubles as "no format chosen yet", so repeating the same option passes and only the
      // other one is an error.
      if (c.options.format != OrdersFormat::Text && c.options.format != format) {
        c.error = "--csv and --json: give one of them";
      }
      c.options.format = format;
    } else if (a == "--full") {
      c.options.full = true;
    } else if (a == "--follow") {
      c.options.follow = true;
    } else if (a == "--new" || a.starts_with("--new=")) {
      // The optional being set is what asks for --new; an empty string in it is the plain form,
      // for which MarkPath gives LOG.mark.
      c.options.mark = a == "--new" ? "" : a.substr(6);
      if (a != "--new" && !MarkNameFits(*c.options.mark)) {
        c.error = "--new=NAME takes a name of letters, digits, '-' and '_' (at most 64): " + a;
      }
    } else if (a == "--record") {
      if (i + 1 >= args.size()) c.error = "--record takes a file, or - for standard input";
      else c.record = args[++i];
    } else if (a == "--key") {
      if (i + 1 >= args.size()) {
        c.error = "--key takes the secret key file of vendaric keygen";
        continue;
      }
      c.key_file = args[++i];
    } else if (a == "--since") {
      // A missing date becomes a word that ParseDate refuses, so both mistakes end in the one
      // message below.
      const std::string date = i + 1 < args.size() ? args[++i] : "nothing";
      c.options.since = ParseDate(date);
      if (c.options.since == 0) c.error = "--since takes a date as YYYY-MM-DD or MM-DD-YYYY: " + date;
    } else {
      TakeLogWord(a, c.log, c.error);
    }
  }
  if (!c.error.empty()) return c;
  if (c.options.follow && c.options.mark) {
    c.error = "--new and --follow: --follow prints records as they come, --new those since the last run; give one";
  } else if (c.record && (!c.log.empty() || !c.key_file.empty() || c.options.follow || c.options.mark ||
                          c.options.since != 0 ||
                          c.options.full || c.options.format != OrdersFormat::Text)) {
    c.error = "--record prints the one record it reads as text, as it comes: it takes no log and no other option";
  }
  return c;
}

// What the word on the command line turned out to be. Log is also the answer for a path that
// cannot be opened or is no plain file; PartlyConfiguration only adds a warning before the file is
// read as a log.
enum class NamedFile {
  Log,            ///< read as an order log
  Configuration,  ///< the log it names is read
  PartlyConfiguration,  ///< read as a log, though the door could start with it
};

// A configuration rather than an order log: it reads whole as one (the door
// can start with it, every line read and none left over) and does not open as
// an order log (its first bytes are not those of order records, and no
// record's stamp stands anywhere in it). A damaged log fails one or the
// other, and is read as a log.
NamedFile WhatIsNamed(const std::string& path) {
  // Without O_NONBLOCK, opening a named pipe that has no writer would wait here.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return NamedFile::Log;
  struct stat st {};
  std::string first(kOrderLogStartBytes, '\0');
  const bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const ssize_t got = plain ? pread(fd, first.data(), first.size(), 0) : -1;
  close(fd);
  if (got <= 0) return NamedFile::Log;  // an empty file is a new log
  // A file shorter than the buffer would otherwise be judged with the zero bytes that pad it.
  first.resize(static_cast<std::size_t>(got));
  if (!NotOrderRecords(first)) return NamedFile::Log;
  const CheckReport report = CheckConfiguration(path);
  if (report.failure) return NamedFile::Log;
  if (report.ended_early || report.unread_from_line != 0) return NamedFile::PartlyConfiguration;
  for (const OrderRecord& r : ReadOrderRecords(report.bytes)) {
    if (!r.date.empty()) return NamedFile::PartlyConfiguration;
  }
  return NamedFile::Configuration;
}

// --record: one record's JSON from the file (or standard input) printed as text.
int PrintJsonRecord(const std::string& file, std::ostream& out, std::ostream& err) {
  constexpr std::size_t kMaxJsonBytes = std::size_t{16} << 20;
  const std::string name = file == "-" ? "standard input" : file;
  const int fd = file == "-" ? STDIN_FILENO : open(file.c_str(), O_RDONLY | O_CLOEXEC);
  std::string json;
  ssize_t got = 0;
  if (fd >= 0) {
    char buffer[65536];
    // Reads until the end of input or until the text has passed the limit, by at most one buffer;
    // that excess is how the size test below knows the input was too long.
    while ((got = read(fd, buffer, sizeof buffer)) != 0 && json.size() <= kMaxJsonBytes) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      json.append(buffer, static_cast<std::size_t>(got));
    }
    if (fd != STDIN_FILENO) close(fd);
  }
  // A failed open never enters the loop and leaves got at 0, so it needs its own test.
  if (fd < 0 || got < 0) {
    err << "vendaric orders: " << name << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  std::string why = json.size() > kMaxJsonBytes ? "more than 16 MiB, far more than any record" : "";
  const std::optional<PrintedRecord> record = why.empty() ? ReadRecordJson(json, why) : std::nullopt;
  if (!record) {
    err << "vendaric orders: " << name << ": not a record as `vendaric orders --json` writes it: " << why << "\n";
    return 2;
  }
  PrintRecordText(*record, out);
  // Buffered text may fail only when it is flushed; without this the stream could still look good
  // and the status be 0.
  out.flush();
  if (!out) {
    err << "vendaric orders: the record could not be written\n";
    return 2;
  }
  return 0;
}

}  // namespace

// Prints the whole log and its side files. CSV takes two passes, one to size the columns and one
// to print; the other formats take one.
int ReadOrders(const std::string& log, const OrdersOptions& options, std::ostream& out, std::ostream& err) {
  RecordReading reading(RecordIdentities::Left);  // printed records carry no identity
  const bool opened = reading.Open(log);
  reading.SayNewProblems("vendaric orders", err);
  if (!opened) return 2;
  // Open can succeed with problems noted. What could be read is still printed, but the status will
  // be 2.
  bool all_read = reading.Problems().empty();
  CsvColumns columns;
  if (options.format == OrdersFormat::Csv) {
    // The header names as many questions as the longest record has.
    all_read = reading.Read([&](OrderRecord&& r) { if (SinceKeeps(r, options.since)) columns.Take(r); }) && all_read;
    reading.SayNewProblems("vendaric orders", err);
  }
  OrdersPrinter printer(options, columns, out, &err);
  printer.Begin();
  bool damaged = false;
  // Read stands left of && so that it runs even after an earlier problem; the other way round
  // nothing would be printed then.
  all_read = reading.Read([&](OrderRecord&& r) {
               // Judged before Print applies --since, so a damaged record of an earlier day gives
               // status 1 though it is not shown.
               damaged = damaged || r.end == RecordEnd::Cut || r.glued || r.Damaged();
               printer.Print(r);
             }) && all_read;
  printer.End();
  reading.SayNewProblems("vendaric orders", err);
  // A file not read whole outranks damage: 2 is returned even when some record would have given 1.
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
  // Comes before any search for a log, since a single record needs neither log nor configuration.
  if (c.record) return PrintJsonRecord(*c.record, out, err);
  const NamedFile named = c.log.empty() ? NamedFile::Log : WhatIsNamed(c.log);
  if (named == NamedFile::PartlyConfiguration) {
    err << "vendaric orders: " << c.log << ": read as an order log; the door could start with it as a "
        << "configuration, but it does not read whole as one (vendaric check " << c.log << " says where)\n";
  }
  if (named == NamedFile::Configuration) {
    // The log the configuration names, as the door would write it.
    std::string why;
    // Kept because c.log is overwritten next, and the message must still name the configuration.
    const std::string config = c.log;
    c.log = ConfiguredOrderLog(config, why);
    if (c.log.empty()) {
      err << "vendaric orders: " << config << ": a configuration that " << why
          << "; name the log: vendaric orders LOG\n";
      return 2;
    }
  }
  c.log = GivenOrConfiguredLog(c.log, "vendaric orders", "vendaric orders LOG", err);
  if (c.log.empty()) return 2;
  // The key is read before any record is printed, so a key file that fails ends the run with no
  // output.
  if (!c.key_file.empty()) {
    try {
      c.options.key = ReadSecretKeyFile(c.key_file);
    } catch (const DoorFailure& failure) {
      err << "vendaric orders: " << failure.file_note << "\n";
      return 2;
    }
  }
  if (c.options.follow) return FollowOrders(c.log, c.options, out, err);
  // NewOrders uses the mark's name without testing for it, so it may be called only when the
  // option is set.
  if (c.options.mark) return NewOrders(c.log, c.options, out, err);
  return ReadOrders(c.log, c.options, out, err);
}

}  // namespace vendaric
