// The verdict on the order form's fields: moved before them, out of shape,
// or naming as the order log a file that is also something else.
#include "startup/ordering_trust.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace vendaric {

namespace {

bool IsOrderingField(ConfigField field) {
  return field == ConfigField::OrderIntroFile || field == ConfigField::OrderClosingFile ||
         field == ConfigField::OrderLogFile || field == ConfigField::OrderingSwitch;
}

std::string Line(std::size_t line) { return "line " + std::to_string(line); }

// A misfit before the ordering fields: every field after it, the four
// included, is most likely read out of place.
std::optional<OrderingDistrust> MovedBefore(const std::vector<ReadField>& before) {
  const std::optional<FieldShift> shift = FindFieldShift(before);
  if (!shift) return std::nullopt;
  const ReadField& misfit = before[shift->first_misfit];
  const std::size_t line = shift->Line(before);
  std::string reason = "the fields most likely moved at " + Line(line);
  if (shift->comma_split) reason += " (an unquoted comma splits it)";
  reason += ", before the ordering fields: " + ConfigFieldName(misfit.id);
  if (misfit.place.line != line) reason += " at " + Line(misfit.place.line);
  reason += " does not fit its field, so the order files are read out of place";
  return OrderingDistrust{line, reason};
}

// Three file names and a number.
std::optional<OrderingDistrust> OutOfShape(const ReadField& f) {
  const bool shaped = f.id.field == ConfigField::OrderingSwitch
                          ? IsWholeNumberText(f.text)
                          : FieldMisfit(f.id, f.text, f.place) == Misfit::None;
  if (shaped) return std::nullopt;
  const char* wanted = f.id.field == ConfigField::OrderingSwitch ? "a number" : "a file name";
  return OrderingDistrust{f.place.line, "the " + ConfigFieldName(f.id) + " at " + Line(f.place.line) +
                                            " does not hold " + wanted + ", so the ordering fields have most "
                                            "likely moved"};
}

bool NamesShownFile(ConfigField field) {
  return field == ConfigField::ItemFile || field == ConfigField::OrderIntroFile ||
         field == ConfigField::OrderClosingFile;
}

// The order log may be no other file the configuration names: a file shown
// to callers would show them the cards, the activity log or the notification
// program would be written over or run.
std::optional<OrderingDistrust> SharedLog(const std::vector<ReadField>& fields, const ReadField& log,
                                          const ResolveName& resolve, const std::vector<HeadFile>& head_files) {
  if (log.text.empty()) return std::nullopt;
  const std::string log_path = resolve(log.text);
  const std::string here = "the order log at " + Line(log.place.line) + " is the same file as ";
  for (const ReadField& f : fields) {
    if (!NamesShownFile(f.id.field) || f.text.empty() || !SameFile(resolve(f.text), log_path)) continue;
    return OrderingDistrust{log.place.line, here + "the " + ConfigFieldName(f.id) + " at " + Line(f.place.line) +
                                                ", which callers are shown"};
  }
  for (const HeadFile& f : head_files) {
    if (!f.path.empty() && SameFile(f.path, log_path)) {
      return OrderingDistrust{log.place.line, here + f.what};
    }
  }
  return std::nullopt;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  const bool a_there = stat(a.c_str(), &sa) == 0, b_there = stat(b.c_str(), &sb) == 0;
  if (a_there && b_there) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a_there != b_there) return false;
  // Neither is there yet: one name would create the file the other names.
  std::error_code ea, eb;
  const std::filesystem::path ca = std::filesystem::weakly_canonical(a, ea);
  const std::filesystem::path cb = std::filesystem::weakly_canonical(b, eb);
  if (ea || eb) return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
  return ca == cb;
}

std::optional<OrderingDistrust> DistrustOfOrdering(const std::vector<ReadField>& fields,
                                                   const CatalogueConfig& cfg, const ResolveName& resolve,
                                                   const std::vector<HeadFile>& head_files) {
  if (cfg.OrderingDisabled == 1) return std::nullopt;
  std::size_t first = 0;
  while (first < fields.size() && !IsOrderingField(fields[first].id.field)) ++first;
  const std::vector<ReadField> before(fields.begin(), fields.begin() + static_cast<long>(first));
  if (auto moved = MovedBefore(before)) return moved;
  const ReadField* log = nullptr;
  for (std::size_t k = first; k < fields.size() && IsOrderingField(fields[k].id.field); ++k) {
    if (auto shape = OutOfShape(fields[k])) return shape;
    if (fields[k].id.field == ConfigField::OrderLogFile) log = &fields[k];
  }
  return log != nullptr ? SharedLog(fields, *log, resolve, head_files) : std::nullopt;
}

}  // namespace vendaric
