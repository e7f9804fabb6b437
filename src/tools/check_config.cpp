// `vendaric check`: the reading, the listing and the tool's command line.
#include "tools/check_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "doorkit/base/dos_errors.h"
#include "doorkit/base/path_name.h"
#include "doorkit/base/small_file.h"
#include "doorkit/options/kit_options.h"
#include "errors/error_messages.h"
#include "errors/error_trap.h"
#include "ordering/order_log_file.h"
#include "tools/check_rules.h"
#include "tools/config_text.h"
#include "tools/tool_args.h"
#include "tools/user_rights.h"

namespace vendaric {

namespace {

// Runs one configuration through the door's own reader, collects the outcome in a CheckReport, and
// prints it with an exit status of 0, 1 or 2. CheckConfiguration reads the kit's head first and
// the program's fields second, since the head stands first in the file; observers add each field
// to the report as it is read. A failed step arrives as DoorExited and becomes the report's
// failure; warnings are added only when the reading got through. RunCheck settles the arguments
// and whose rights apply before anything is read, then runs the same check either directly or
// under another user's rights.
constexpr ToolUsage kCheckUsage{kCheckSynopsis,
    "Reads the configuration (vendaric.cfg when none is named) exactly as the door\n"
    "does, lists every field with its line, its name and the value read, then warns\n"
    "of what would go wrong for a caller. --user NAME checks every file and folder\n"
    "with the rights of the user the board runs the door as (root only, for\n"
    "another user); run as root without it, check takes the rights of the owner\n"
    "of the shop's folder when that is another user. Exit status: 0 clean,\n"
    "1 warnings, 2 the door could not start with this file.\n"};

// Decides each failure as the door's trap does; while the program's fields
// are read, a read past the end ends the reading instead of the door.
class CheckFailures : public FailureHandler {
 public:
  // Stays false while the file is opened and the head is read, so a file that ends inside the head
  // counts as a door that cannot start. CheckConfiguration sets it just before the program's
  // fields.
  bool reading_config = false;

  // CheckConfiguration takes just the exit code from DoorExited; the file note and the system
  // error that explain it are kept here.
  std::optional<DoorFailure> last;  ///< the last failure handed over

  TrapOutcome Handle(const DoorFailure& failure) override {
    last = failure;
    return Handle(failure.error_number);
  }
  // The trap decides with blank door variables, as no caller is online. Any outcome other than the
  // end of the configuration read is turned into the end of the door.
  TrapOutcome Handle(int error_number) override {
    const DoorVars nothing_announced;
    const TrapDecision d = DecideTrap(error_number, nothing_announced, reading_config ? 1 : 0);
    if (d.outcome == TrapOutcome::EndConfigurationRead) return d.outcome;
    return TrapOutcome::EndDoor;
  }
};

class FieldRecorder : public ConfigFieldObserver {
 public:
  explicit FieldRecorder(CheckReport& report) : report_(report) {}
  void FieldRead(const ConfigFieldId& id, const std::string& text,
                 const FieldFile::FieldPlace& place) override {
    // Head 0 marks a program field. The count is raised before use, so the first field is number
    // 1.
    report_.fields.push_back({0, ++count_, id, text, place});
  }

 private:
  CheckReport& report_;
  int count_ = 0;
};

// The kit's head, read by the kit's own reader; each field listed as read.
class HeadRecorder : public HeadFieldObserver {
 public:
  explicit HeadRecorder(CheckReport& report) : report_(report) {}
  void HeadFieldRead(int head, const std::string& text, const FieldFile::FieldPlace& place) override {
    report_.fields.push_back({head, 0, {}, text, place});
  }

 private:
  CheckReport& report_;
};

// Past the twentieth question the door stops reading; note where that is.
void NoteUnreadFields(FieldFile& file, CheckReport& report) {
  // A question table that is not full means the reading stopped for want of fields, so nothing can
  // be left over. At the end of the file there is no further field to locate either.
  if (report.config.QuestionCount < report.config.Questions.Size() || file.AtEnd()) return;
  // The text itself is dropped; the read is needed because LastField then gives the line of the
  // first field the door ignores.
  file.ReadText();
  report.unread_from_line = file.LastField().line;
}

// Binary mode keeps the bytes as they stand on disk, which the encoding checks depend on. A file
// that cannot be opened gives an empty string, not an error.
std::string WholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace

int CheckReport::Status() const {
  if (failure) return 2;
  return warnings.empty() ? 0 : 1;
}

CheckReport CheckConfiguration(const std::string& path) {
  CheckReport report;
  report.path = path;
  FieldFile file;
  CheckFailures failures;
  try {
    try {
      // The open has its own inner try, so that only a failure here is explained by what stands
      // under the path. The rethrow lets the outer handler record the error number.
      RunStep(failures, [&] { file.Open(path); });
    } catch (const DoorExited&) {
      if (failures.last) {
        report.failure_note = UnreadableConfiguration(path, *failures.last);
        report.unreadable = true;
      }
      throw;
    }
    // Must come before the head is read: if the head fails, WideEncoding looks at these bytes for
    // the cause.
    report.bytes = WholeFile(path);
    HeadRecorder head(report);
    try {
      ReadKitHead(file, failures, path, &head);
    } catch (const DoorExited&) {
      // A file in UTF-16 or UTF-32 reads as words with NUL bytes in them:
      // the encoding is what the sysop must mend.
      if (const std::string wide = WideEncoding(report.bytes); !wide.empty()) {
        report.failure_note = "the file is saved in " + wide + "; the door reads a configuration as plain text, "
                              "one byte a character: save it as code page 437 (or UTF-8) text";
        // Makes both PrintCheckReport and WhyTheDoorCannotStart give the note as the reason, in
        // place of the standard message for the error number.
        report.unreadable = true;
      } else if (failures.last && failures.last->error_number == kErrBadFileName) {
        // A head word the kit refuses: its own words, for the sysop's terminal.
        report.failure_note = TerminalText(failures.last->file_note);
      }
      throw;
    }
    failures.reading_config = true;
    FieldRecorder recorder(report);
    try {
      ReadConfigurationFields(file, failures, report.config, &recorder);
    } catch (const ConfigurationReadEnded&) {
      // Not a failure: the fields read so far stay in the report, and the warnings are still
      // worked out.
      report.ended_early = true;
    }
    NoteUnreadFields(file, report);
    // Applied after an early end too, and before the warnings, which judge the fields against the
    // finished configuration.
    ApplyEndOfReadRules(report.config);
  } catch (const DoorExited& exited) {
    // Fields recorded before the failure remain in the report, but no warnings are added and
    // PrintCheckReport does not list them.
    report.failure = exited.exit_code;
    return report;
  }
  AddCheckWarnings(file.Folder(), report);
  return report;
}

std::string KindOfFile(unsigned mode) {
  return S_ISDIR(mode)    ? "a folder"
         : S_ISFIFO(mode) ? "a FIFO"
         : S_ISCHR(mode)  ? "a character device"
         : S_ISBLK(mode)  ? "a block device"
         : S_ISSOCK(mode) ? "a socket"
         : S_ISREG(mode)  ? ""
                          : "not a plain file";
}

std::string UnreadableConfiguration(const std::string& path, const DoorFailure& failure) {
  struct stat st {};
  // Looks at the path afresh after the failed open. stat follows links, so a link loop or a
  // missing target is told here in the system's words.
  if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (const std::string kind = KindOfFile(st.st_mode); !kind.empty()) return kind + ", not a configuration file";
  // Either the reader's own error or the present size is enough. Shifting by 20 bits turns bytes
  // into MiB: a limit of 1048576 would print as 1.
  if (failure.system_error == EFBIG || static_cast<unsigned long long>(st.st_size) > kMaxSmallFileBytes) {
    return std::to_string(st.st_size) + " bytes, more than the " + std::to_string(kMaxSmallFileBytes >> 20) +
           " MiB the door reads of a configuration";
  }
  if (failure.system_error != 0) return std::string("it cannot be read: ") + std::strerror(failure.system_error);
  return "it cannot be read";
}

std::string QuotedForTerminal(const std::string& text) { return "\"" + TerminalText(text) + "\""; }

// The report must hold a failure, because the second branch reads its number without testing for
// one.
std::string WhyTheDoorCannotStart(const CheckReport& report) {
  // A file that is not there or cannot be read is said in the system's words.
  return report.unreadable ? report.failure_note
                           : "the door could not start with it (error " + std::to_string(*report.failure) + ": " +
                                 std::string(ErrorMessage(*report.failure)) + ")";
}

// Goes through the full check, warnings included, though only the failure and the log's name are
// used. `why` is left untouched on success, so the empty result is what tells a caller to read it.
std::string ConfiguredOrderLog(const std::string& config_path, std::string& why) {
  const CheckReport report = CheckConfiguration(config_path);
  if (report.failure) {
    why = WhyTheDoorCannotStart(report);
    return "";
  }
  if (report.config.OrderLogFile.empty()) {
    why = "names no order log";
    return "";
  }
  return ResolveInFolder(FolderPrefix(config_path), report.config.OrderLogFile);
}

void PrintCheckReport(const CheckReport& report, std::ostream& out) {
  if (report.failure && report.unreadable) {
    out << report.path << ": the door could not start (error " << *report.failure << "): " << report.failure_note
        << "\n";
    return;
  }
  if (report.failure) {
    out << report.path << ": the door could not start: Error # " << *report.failure << ": "
        << ErrorMessage(*report.failure) << "\n";
    if (*report.failure == kErrPastEnd) {
      out << "The file ends before the kit's four head fields are read.\n";
    }
    if (!report.failure_note.empty()) out << report.failure_note << "\n";
    return;
  }
  out << report.path << ", as the door reads it:\n line  field  what\n";
  for (const CheckedField& f : report.fields) {
    char left[64];
    const std::string number = f.head != 0 ? "H" + std::to_string(f.head) : std::to_string(f.number);
    std::snprintf(left, sizeof left, "%5zu  %-5s  ", f.place.line, number.c_str());
    std::string name = FieldName(f);
    // Shorter names are padded so the values line up; a longer one is kept whole and pushes its
    // value to the right.
    if (name.size() < 34) name.resize(34, ' ');
    out << left << name << " " << QuotedForTerminal(f.text) << FieldReading(f) << "\n";
  }
  if (report.warnings.empty()) {
    out << "No warnings: " << report.fields.size() << " fields read.\n";
    return;
  }
  out << "\nWarnings:\n";
  for (const CheckWarning& w : report.warnings) {
    out << (w.line != 0 ? "  line " + std::to_string(w.line) + ": " : "  ") << w.text << "\n";
  }
  out << report.warnings.size() << (report.warnings.size() == 1 ? " warning, " : " warnings, ")
      << report.fields.size() << " fields read.\n";
}

int RunCheck(const std::vector<std::string>& all_args, std::ostream& out, std::ostream& err) {
  if (WantsHelp(all_args)) {
    out << kCheckUsage;
    return 0;
  }
  std::vector<std::string> args;
  std::optional<std::string> user;
  for (std::size_t i = 0; i < all_args.size(); ++i) {
    // Only --user is taken out here; the other words go on to MisusedArguments. When it is given
    // twice, the last name wins.
    if (all_args[i] != "--user") {
      args.push_back(all_args[i]);
    } else if (i + 1 >= all_args.size() || all_args[i + 1].empty()) {
      err << "vendaric check: --user needs the name of the board's user\n" << kCheckUsage;
      return 2;
    } else {
      user = all_args[++i];
    }
  }
  if (const std::string wrong = MisusedArguments(args, 0, "configuration"); !wrong.empty()) {
    err << "vendaric check: " << wrong << "\n" << kCheckUsage;
    return 2;
  }
  const std::string path = args.empty() ? CommandLine().config_path : args[0];
  // Kept as one callable so that the reading and the printing both happen under whichever rights
  // are chosen below.
  const auto check = [&](std::ostream& to) {
    const CheckReport report = CheckConfiguration(path);
    PrintCheckReport(report, to);
    return report.Status();
  };
  // As root, every file opens: the rights that matter are the board user's,
  // named by --user or, without it, the owner of the shop's folder.
  std::optional<BoardUser> as;
  std::string whose;
  if (user) {
    as = UserNamed(*user);
    if (!as) {
      err << "vendaric check: no user named " << *user << " on this system\n";
      return 2;
    }
  } else if ((as = FolderOwnerForRoot(FolderOf(path)))) {
    whose = ", the owner of the shop's folder; --user NAME checks as another";
  }
  if (as) {
    // Composed before the rights change, and written by the callback so that it stands ahead of
    // the report.
    const std::string header = "Checked with the rights of " + UserWords(*as) + whose + ".\n";
    return RunWithRightsOf(*as, "vendaric check", [&](std::ostream& to) {
      to << header;
      return check(to);
    }, out, err);
  }
  const int status = check(out);
  // Reached as root only when no --user was given and FolderOwnerForRoot named nobody, so access
  // tests for files said little about the board's user.
  if (geteuid() == 0) {
    out << "Run as root: the board user's rights were not tested (root reads and writes every file); "
           "run vendaric check --user NAME with the user the board runs the door as.\n";
  }
  return status;
}

}  // namespace vendaric
