// `vendaric notify-test`: runs the notification program the configuration's
// head names once, on a sample record, with the time limit, the input and
// the environment the door gives it after an order (VENDARIC_RECORD=test),
// and, as root, with the rights of the shop folder's owner, the board's user.
#include "tools/notify_test.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "doorkit/base/clock.h"
#include "doorkit/base/cp437.h"
#include "doorkit/base/detached_program.h"
#include "doorkit/base/field_file.h"
#include "doorkit/base/path_name.h"
#include "doorkit/kit/answer_types.h"
#include "doorkit/options/kit_options.h"
#include "ordering/order_log_file.h"
#include "ordering/order_notify.h"
#include "ordering/record_json.h"
#include "tools/check_config.h"
#include "tools/config_text.h"
#include "tools/tool_args.h"
#include "tools/user_rights.h"

namespace vendaric {

namespace {

// Choosing the program and running it are separate steps. ConfiguredProgram turns the
// configuration into a complete DetachedProgram, with its path, environment and input, before
// anything is started. RunAndReport then runs it and reduces the outcome to 0 or 1, while wrong
// arguments and an unusable configuration return 2 before that. RunNotifyTest joins the two and
// decides whether RunAndReport is called directly or under the folder owner's rights.
constexpr ToolUsage kNotifyTestUsage{kNotifyTestSynopsis,
    "Runs the notification program that the configuration's head names\n"
    "(vendaric.cfg when none is named) once, on a sample record, as the door runs\n"
    "it after an order: the record as one line of JSON on its standard input,\n"
    "VENDARIC_RECORD=test, the door's time limit and, run as root, the rights of\n"
    "the owner of the shop's folder. Waits for it and prints how it ended and what\n"
    "it wrote on standard error. Exit status: 0 the program exited with 0, 1 it\n"
    "failed, ran past its time limit or could not be started, 2 nothing to run.\n"};

// As much of the program's standard error as the sysop is shown.
constexpr std::size_t kShownErrorBytes = 16384;

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// An answer in the form the question's answer type reads.
RecordAnswer SampleAnswer(const OrderQuestion& q, const LocalDateTime& now) {
  RecordAnswer a;
  a.prompt = q.Prompt;
  const std::string& type = q.AnswerType;
  const AnswerType* known = AnswerTypeOf(type);
  // A type that AnswerTypeOf has no entry for is answered as free text, so each question gets an
  // answer.
  const AnswerStep step = known != nullptr ? known->step : AnswerStep::FreeText;
  if (step == AnswerStep::CardNumber) {
    // The number satisfies the Luhn sum: the doubled digits give 8 + 7 x 2 = 22, the others 8, and
    // 30 divides by ten. card_passed is set by hand because nothing here runs the check.
    a.answer = "4111 1111 1111 1111";
    a.card_passed = true;
  } else if (step == AnswerStep::Telephone) {
    a.answer = "555-0100";
  } else if (step == AnswerStep::Date) {
    a.answer = TwoDigits(now.month) + "/" + TwoDigits(now.day) + "/" + std::to_string(now.year);
  } else {
    a.answer = "A sample answer";
    // A type that is a whole number limits the answer's length: "10" cuts the 15 characters to "A
    // sample a", "30" leaves them whole. Any other type gives 0, which means no limit.
    const int length = IsWholeNumberText(type) ? std::atoi(type.c_str()) : 0;
    if (length > 0 && length < static_cast<int>(a.answer.size())) a.answer.resize(static_cast<std::size_t>(length));
  }
  return a;
}

// The program's standard error for the sysop's terminal: each line indented,
// control characters made harmless.
void PrintStandardError(const ProgramRun& run, std::ostream& out) {
  if (run.standard_error.empty()) {
    out << "It wrote nothing on standard error.\n";
    return;
  }
  out << "Its standard error:\n";
  // The text is split before it is cleaned, so PrintableUtf8 gets one line at a time and the line
  // breaks are the ones written here.
  for (const std::string& line : FileLines(run.standard_error)) out << "  " << PrintableUtf8(line) << "\n";
  if (run.error_cut) out << "  (more, not shown: the first " << kShownErrorBytes << " bytes are)\n";
}

// The folder travels with the program because RunNotifyTest needs it to find whose rights to run
// under.
struct TestedProgram {
  DetachedProgram program;
  std::string shop_folder;
};

// The program and what it is given, from the configuration; "" in `why`
// when there is one to run.
std::optional<TestedProgram> ConfiguredProgram(const std::string& config_path, std::string& why) {
  const CheckReport report = CheckConfiguration(config_path);
  if (report.failure) {
    why = WhyTheDoorCannotStart(report);
    return std::nullopt;
  }
  NotifyChoice choice;
  for (const CheckedField& f : report.fields) {
    // Without a connection field the choice stays empty and is refused just below.
    if (f.head == kHeadConnection) choice = SplitConnectionField(f.text).notify;
  }
  if (choice.program.empty()) {
    why = "names no notification program (NOTIFY=PROGRAM after the connection word, on the head's second field)";
    return std::nullopt;
  }
  TestedProgram tested;
  // Names in the configuration are resolved from the configuration's own folder, not from the
  // folder the tool is run in.
  tested.shop_folder = FolderOf(config_path);
  const std::string folder = tested.shop_folder + "/";
  // An empty name stays empty instead of being resolved, so the environment is built as for a shop
  // without an order log.
  const std::string log = report.config.OrderLogFile.empty() ? "" : ResolveInFolder(folder, report.config.OrderLogFile);
  Notification notify;
  notify.choice = choice;
  DetachedProgram& p = tested.program;
  p.path = ResolveInFolder(folder, choice.program);
  p.what = "notification";
  p.environment = NotifyEnvironment(notify, RecordEnd::Saved, log);
  for (std::string& entry : p.environment) {
    // rfind from position 0 can match only at the start, so this is a test for the prefix. The
    // entry is replaced in place; none is added if the environment has none.
    if (entry.rfind("VENDARIC_RECORD=", 0) == 0) entry = "VENDARIC_RECORD=test";
  }
  // The newline ends the record for programs that read their input by lines. full_cards passes on
  // the configuration's choice for card numbers.
  p.input = RecordJson(SampleRecord(report.config), choice.full_cards) + "\n";
  return tested;
}

// Writes only to the stream it is given, so that it works both directly and inside
// RunWithRightsOf.
int RunAndReport(const DetachedProgram& p, std::ostream& out) {
  const ProgramRun run = RunAndWait(p, kShownErrorBytes);
  // A reason here means that no program ran, so wait_status is not looked at.
  if (!run.cannot_start.empty()) {
    out << p.path << " cannot be started: " << PrintableUtf8(run.cannot_start) << "\n";
    return 1;
  }
  out << p.path << " " << ProgramEndWords(run.wait_status, run.timed_out, p.time_limit, "") << "\n";
  PrintStandardError(run, out);
  // WEXITSTATUS means something only after WIFEXITED, hence the order. The program's own status is
  // not passed on: an exit with 3, a signal and a timeout all give 1.
  const bool passed = !run.timed_out && WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == 0;
  return passed ? 0 : 1;
}

}  // namespace

OrderRecord SampleRecord(const CatalogueConfig& config) {
  SystemClock clock;
  // The clock is read once, so the record's date and the sample date answers agree even when the
  // test runs at midnight.
  const LocalDateTime now = clock.LocalNow();
  OrderRecord r;
  r.date = TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + std::to_string(now.year);
  r.time = TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
  r.caller = "Test Caller";
  r.phone = "555-0100";
  r.end = RecordEnd::Saved;
  // Questions are numbered from 1 up to and including QuestionCount; a count of 0 leaves the
  // record without answers.
  for (int q = 1; q <= config.QuestionCount; ++q) r.answers.push_back(SampleAnswer(config.Questions[q], now));
  return r;
}

int RunNotifyTest(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (WantsHelp(args)) {
    out << kNotifyTestUsage;
    return 0;
  }
  if (const std::string wrong = MisusedArguments(args, 0, "configuration"); !wrong.empty()) {
    err << "vendaric notify-test: " << wrong << "\n" << kNotifyTestUsage;
    return 2;
  }
  const std::string path = args.empty() ? CommandLine().config_path : args[0];
  std::string why;
  const std::optional<TestedProgram> tested = ConfiguredProgram(path, why);
  if (!tested) {
    err << "vendaric notify-test: " << path << ": " << why << "\n";
    return 2;
  }
  const DetachedProgram& p = tested->program;
  // With no owner returned, the program runs with the rights the tool already has.
  const std::optional<BoardUser> owner = FolderOwnerForRoot(tested->shop_folder);
  out << "Running " << p.path << " once on a sample record (VENDARIC_RECORD=test), as the door runs it after "
      << "an order, with its time limit of " << p.time_limit.count() / 1000 << " s"
      << (owner ? ", with the rights of " + UserWords(*owner) + ", the owner of the shop's folder" : "")
      << "...\n";
  // The announcement must be out before a run that can last up to the time limit. Text left in the
  // buffer would also be copied into a child made by a fork.
  out.flush();
  if (!owner) return RunAndReport(p, out);
  // The report goes to the stream that RunWithRightsOf hands over, not straight to out.
  return RunWithRightsOf(*owner, "vendaric notify-test", [&](std::ostream& to) { return RunAndReport(p, to); }, out,
                         err);
}

}  // namespace vendaric
