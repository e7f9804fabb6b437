// The warnings about the file as a whole: where it ends, and where its fields
// most likely moved.
#include <algorithm>

#include "tools/check_rules.h"
#include "doorkit/options/kit_options.h"
#include "startup/field_shift.h"
#include "startup/ordering_trust.h"
#include "tools/config_text.h"

namespace vendaric {

namespace {

// Line n (1-based) of the file.
std::string LineText(const std::string& bytes, std::size_t n) {
  // The whole file is split into lines again at each call, which suits one quoted line per warning
  // but not a loop.
  const std::vector<std::string> lines = FileLines(bytes);
  return n >= 1 && n <= lines.size() ? lines[n - 1] : std::string();
}

// The pointer leads into report.fields and holds only while that vector is unchanged; adding
// warnings does not disturb it. Null means that no field outside the head has this id, as when the
// file ends before it.
const CheckedField* FindField(const CheckReport& report, ConfigField which) {
  for (const CheckedField& f : report.fields) {
    if (f.head == 0 && f.id.field == which) return &f;
  }
  return nullptr;
}

// The false marks a warning that belongs to no single field value, so CutWarningsAfter keeps it
// wherever it stands.
CheckWarning Whole(std::size_t line, std::string text) { return {line, std::move(text), false}; }

// The program's fields as the door's detector takes them, and where each
// stands in report.fields.
std::vector<ReadField> ProgramFields(const CheckReport& report, std::vector<std::size_t>* at = nullptr) {
  std::vector<ReadField> read;
  for (std::size_t k = 0; k < report.fields.size(); ++k) {
    const CheckedField& f = report.fields[k];
    // Skipping head fields makes an index into the result differ from one into report.fields. A
    // caller that must get back to the full list passes `at`, which holds the original index for
    // each entry.
    if (f.head != 0) continue;
    read.push_back({f.id, f.text, f.place});
    if (at != nullptr) at->push_back(k);
  }
  return read;
}

// Once the fields have moved, the values after the first that does not fit
// mean little: a few are kept, the rest counted in one line.
constexpr std::size_t kKeptAfterShift = 6;

void CutWarningsAfter(CheckReport& report, std::size_t first_misfit) {
  std::vector<CheckWarning> kept;
  std::size_t after = 0, cut = 0, cut_from = 0;
  for (CheckWarning& w : report.warnings) {
    // The count rises only when the first two tests hold, so warnings on the misfit's own line,
    // earlier ones and those about the whole file use up none of the six.
    if (w.of_field && w.line > first_misfit && ++after > kKeptAfterShift) {
      if (cut++ == 0) cut_from = w.line;
      continue;
    }
    kept.push_back(std::move(w));
  }
  report.warnings = std::move(kept);
  if (cut == 0) return;
  // Searched in the list already cut, so that the summary lands after the kept warnings of its
  // line and the order by line still holds.
  auto at = std::find_if(report.warnings.begin(), report.warnings.end(),
                         [&](const CheckWarning& w) { return w.line > cut_from; });
  report.warnings.insert(at, {cut_from, std::to_string(cut) + " more warnings from here on, most of them "
                                        "values read out of place: mend the place where the fields moved "
                                        "and check again", false});
}

// Keeps the warnings in line order: after those of the same line.
void InsertAt(CheckReport& report, CheckWarning warning) {
  // Finds the first warning of a later line, which is the right place only if the list is already
  // sorted.
  auto at = std::find_if(report.warnings.begin(), report.warnings.end(),
                         [&](const CheckWarning& w) { return w.line > warning.line; });
  report.warnings.insert(at, std::move(warning));
}

}  // namespace

// These warnings are appended without regard to their line, while the cutting and inserting
// helpers above need line order: the list must be sorted before either of them runs.
void AddEndWarnings(CheckReport& report) {
  const CheckedField* ordering = FindField(report, ConfigField::OrderingSwitch);
  if (report.ended_early && !report.fields.empty()) {
    const CheckedField& last = report.fields.back();
    // A prompt as the very last field means that its answer type never came. This is tested first
    // because it names the exact loss; the general message is for a file that stops before the
    // ordering switch.
    if (last.head == 0 && last.id.field == ConfigField::QuestionPrompt) {
      report.warnings.push_back(Whole(last.place.line, "question " + std::to_string(last.id.question) +
                                 " has a prompt, but the file ends before its answer type: the door drops the question"));
    } else if (ordering == nullptr) {
      report.warnings.push_back(Whole(last.place.line, "the file ends early, after " + FieldName(last) +
                                 ": every later department and item is empty and on, the order "
                                 "files are empty and the ordering section is off"));
    }
  }
  // Only a leading 1 means off, so any other number in the switch counts as on.
  if (ordering != nullptr && LeadingInteger16(ordering->text) != 1 && report.config.QuestionCount == 0) {
    report.warnings.push_back(Whole(ordering->place.line, "the ordering section is on, but no complete question "
                               "follows: the door turns it off"));
  }
  // Lines count from 1, so 0 stands for a file without unread lines.
  if (report.unread_from_line != 0) {
    report.warnings.push_back(Whole(report.unread_from_line, "more than twenty questions: the door never reads "
                               "this line or any after it"));
  }
}

void AddShiftWarning(CheckReport& report) {
  // The door's own detector, on the program's fields as read.
  std::vector<std::size_t> at;  // each one's place in report.fields
  const std::vector<ReadField> read = ProgramFields(report, &at);
  std::optional<std::size_t> first_misfit;
  if (const std::optional<FieldShift> shift = FindFieldShift(read)) {
    // The detector answers with an index into `read`; warnings are ordered by file line, so the
    // index is turned into one here.
    first_misfit = read[shift->first_misfit].place.line;
  }
  if (!first_misfit) return;
  CutWarningsAfter(report, *first_misfit);
  const std::optional<std::size_t> comma_split = CommaSplitBefore(read, *first_misfit);
  if (!comma_split) {
    InsertAt(report, Whole(*first_misfit, "the first value that does not fit its field: a field is most "
                               "likely missing or extra before it, and every later field has moved"));
    return;
  }
  // The split is an index into `read`, which lacks the head fields. It goes through `at` before
  // the loop below walks report.fields.
  const std::size_t split = at[*comma_split];
  const CheckedField& f = report.fields[split];
  std::size_t moves = 0;
  // Counts the commas that broke one text apart, staying on the split's line. If a line gives
  // three fields and SplitsText holds for the first two, moves is 2 and the message says "2
  // places".
  for (std::size_t k = split; k + 1 < report.fields.size() && SplitsText(report.fields[k].place) &&
                              report.fields[k + 1].place.line == f.place.line;
       ++k) {
    ++moves;
  }
  const CheckedField& next = report.fields[split + 1];
  InsertAt(report, Whole(f.place.line, "the fields most likely moved here: an unquoted comma splits " +
                         QuotedForTerminal(LineText(report.bytes, f.place.line)) + ", so " +
                         QuotedForTerminal(next.text) + " is read as " + FieldName(next) +
                         " and every later field moves " + std::to_string(moves) +
                         (moves == 1 ? " place" : " places") + "; put a text that holds a comma in double quotes"));
}

void AddOrderingDistrust(const std::string& folder, CheckReport& report) {
  // One resolver serves both the head's names and those DistrustOfOrdering looks up, so that all
  // are taken from the same folder.
  const auto resolve = [&](const std::string& name) { return ResolveInFolder(folder, name); };
  std::vector<HeadFile> head_files;
  for (const CheckedField& f : report.fields) {
    // One connection field can yield two entries, the log and the notification program; a name
    // left empty adds none.
    if (f.head != kHeadConnection) continue;
    const ConnectionField connection = SplitConnectionField(f.text);
    if (!connection.activity_log.empty()) head_files.push_back({"the activity log", resolve(connection.activity_log)});
    if (!connection.notify.program.empty()) {
      head_files.push_back({"the notification program", resolve(connection.notify.program)});
    }
  }
  const std::optional<OrderingDistrust> distrust =
      DistrustOfOrdering(ProgramFields(report), report.config, resolve, head_files);
  if (!distrust) return;
  InsertAt(report, Whole(distrust->line, "the ordering section is off: " + distrust->reason +
                                             "; the door takes no orders until it is mended"));
}

}  // namespace vendaric
