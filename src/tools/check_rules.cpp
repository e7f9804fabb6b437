// The warnings of `vendaric check`: values that do not fit their fields, the
// place where the fields most likely moved, files the door cannot use, texts
// wider than the menus' frame, code that is not code page 437, and a file
// that ends early or goes on past what the door reads.
#include "tools/check_rules.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "doorkit/base/cp437.h"
#include "doorkit/base/detached_program.h"
#include "doorkit/base/dos_errors.h"
#include "doorkit/base/failure.h"
#include "doorkit/base/path_name.h"
#include "doorkit/base/small_file.h"
#include "doorkit/kit/answer_types.h"
#include "doorkit/kit/door_kit.h"
#include "doorkit/options/kit_options.h"
#include "ordering/order_log_file.h"
#include "ordering/sealed_box.h"
#include "tools/config_text.h"

namespace vendaric {

namespace {

// The menus' frame: the title from column 4 and names from column 8 of 80.
constexpr std::size_t kTitleWidth = 75;
constexpr std::size_t kNameWidth = 71;
// A prompt is shown on one line of the screen.
constexpr std::size_t kPromptWidth = 79;

class Rules {
 public:
  Rules(const std::string& folder, CheckReport& report) : folder_(folder), r_(report) {}

  void Warn(const CheckedField& f, const std::string& text) {
    r_.warnings.push_back({f.place.line, FieldName(f) + ": " + text});
  }
  void WarnAt(std::size_t line, const std::string& text) { r_.warnings.push_back({line, text, false}); }

  const CatalogueConfig& Config() const { return r_.config; }
  std::string Resolve(const std::string& name) const { return ResolveInFolder(folder_, name); }

 private:
  const std::string& folder_;
  CheckReport& r_;
};

std::string Q(const std::string& text) { return QuotedForTerminal(text); }

void CheckWidth(Rules& rules, const CheckedField& f, const std::string& shown, std::size_t width,
                const std::string& what) {
  if (shown.size() <= width) return;
  rules.Warn(f, what + " is " + std::to_string(shown.size()) + " characters; the menu's frame holds " +
                    std::to_string(width));
}

void CheckName(Rules& rules, const CheckedField& f) {
  const CatalogueConfig& c = rules.Config();
  switch (f.id.field) {
    case ConfigField::Title:
      return CheckWidth(rules, f, f.text, kTitleWidth, "the title");
    case ConfigField::DepartmentName:
      CheckWidth(rules, f, f.text, kNameWidth, "the name");
      if (f.text.empty()) return;
      return CheckWidth(rules, f, c.CatalogueTitle + "-" + f.text, kTitleWidth,
                        "the department menu's heading " + Q(c.CatalogueTitle + "-" + f.text));
    default:
      return CheckWidth(rules, f, f.text, kNameWidth, "the name");
  }
}

void CheckItemSwitch(Rules& rules, const CheckedField& f) {
  const std::string& t = f.text;
  if (t.empty() || t == "0" || t == "1") return;
  rules.Warn(f, Q(t) + " is not exactly 1, so the item is on (only 1 turns an item off)");
}

// Read as the door reads a file it shows; its bytes go to the caller as they
// stand, as code page 437.
void CheckShownBytes(Rules& rules, const CheckedField& f, const std::string& path) {
  std::string bytes;
  FileIdentity identity;
  try {
    bytes = ReadSmallFile(path, kMaxSmallFileBytes, &identity);
  } catch (const DoorFailure& failure) {
    rules.Warn(f, "the door cannot show " + Q(path) + " (error " + std::to_string(failure.error_number) +
                      (failure.error_number == kErrPathAccess ? ": larger than the door reads" : "") + ")");
    return;
  }
  // The door's own guard on shown files: an order log is never shown.
  const std::string& log = rules.Config().OrderLogFile;
  if (const std::string why = OrderLogShownRefusal(log.empty() ? "" : rules.Resolve(log), identity, bytes);
      !why.empty()) {
    rules.Warn(f, "the door never shows " + Q(path) + " to a caller: " + why + "; the caller is told that "
                  "the file is not available");
    return;
  }
  if (IsUtf8Text(bytes)) {
    rules.Warn(f, Q(path) + " is saved in UTF-8; the door shows its bytes as code page 437, so the "
                  "caller sees " + Q(bytes.substr(0, std::min<std::size_t>(bytes.find_first_of("\r\n"), 60))));
  } else if (LooksLikeLatin1(bytes)) {
    for (const std::string& line : FileLines(bytes)) {
      if (!LooksLikeLatin1(line)) continue;
      const std::string shown = line.substr(0, 60);
      rules.Warn(f, Q(path) + " looks like text saved as Windows-1252 or Latin-1; the door shows its bytes as "
                    "code page 437, so the caller sees " + Q(shown) + " for \"" + Latin1Reading(shown) + "\"");
      break;
    }
  }
}

// A file the door will show: it must be there and readable.
void CheckReadable(Rules& rules, const CheckedField& f) {
  const std::string path = rules.Resolve(f.text);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    const int e = errno;
    if (e == ENOENT) rules.Warn(f, "the file " + Q(path) + " does not exist");
    else rules.Warn(f, "the file " + Q(path) + " cannot be reached: " + std::strerror(e));
  } else if (S_ISDIR(st.st_mode)) {
    rules.Warn(f, Q(path) + " is a folder, not a file");
  } else if (!S_ISREG(st.st_mode)) {
    rules.Warn(f, Q(path) + " is not a plain file");
  } else if (access(path.c_str(), R_OK) != 0) {
    rules.Warn(f, "the file " + Q(path) + " cannot be read: " + std::strerror(errno));
  } else {
    CheckShownBytes(rules, f, path);
  }
}

void CheckShownFile(Rules& rules, const CheckedField& f, bool used) {
  if (!used) return;
  if (f.text.empty()) {
    rules.Warn(f, "is on but names no file: the caller is told that the file is not available");
    return;
  }
  CheckReadable(rules, f);
}

bool ItemUsed(const CatalogueConfig& c, const ConfigFieldId& id) {
  return c.Departments[id.department].Disabled != 1 &&
         c.Departments[id.department].Items[id.item].Disabled != "1";
}

bool OrderingOn(const CatalogueConfig& c) { return c.OrderingDisabled != 1; }

// The door's own verdict on the log's name (ordering/order_log_file.h), with
// what a sysop can do about it.
void CheckOrderLog(Rules& rules, const CheckedField& f) {
  if (!OrderingOn(rules.Config())) return;
  if (f.text.empty()) {
    rules.Warn(f, "names no order log: the first caller who orders ends the door (error 64)");
    return;
  }
  const std::string path = rules.Resolve(f.text);
  const OrderLogFacts facts = OrderLogFactsAt(path);
  const OrderLogVerdict v = JudgeOrderLog(facts);
  const std::string number = std::to_string(v.error_number);
  const std::string ends = "the first order ends the door (error " + number + ")";
  const std::string at_first = " (error " + number + " at the first order)";
  switch (v.fault) {
    case OrderLogFault::None: return;
    case OrderLogFault::DanglingLink:
      return rules.Warn(f, Q(path) + " is a link to a file that does not exist, and the door creates no "
                                     "file through a link: " + ends);
    case OrderLogFault::NoFolder:
      return rules.Warn(f, "the folder " + Q(FolderOf(path)) + " does not exist: " + ends);
    case OrderLogFault::CannotCreate:
      return rules.Warn(f, "the door cannot create the log in " + Q(FolderOf(path)) + ": " + v.reason + at_first);
    case OrderLogFault::Unreachable:
      if (v.system_error == ELOOP) return rules.Warn(f, Q(path) + " is a link loop: " + v.reason + ": " + ends);
      if (v.system_error == EISDIR) return rules.Warn(f, Q(path) + " is a folder: " + ends + ": " + v.reason);
      return rules.Warn(f, "the door cannot open " + Q(path) + ": " + v.reason + at_first);
    case OrderLogFault::NotPlainFile:
      return rules.Warn(f, Q(path) + " is not a plain file: " + ends + ": it is " + KindOfFile(facts.mode));
    case OrderLogFault::ReadableByOthers:
      return rules.Warn(f, Q(path) + ": " + v.reason + at_first);
    case OrderLogFault::NotOrderLog:
      // A fault of this file alone: a shop whose fields moved is told by the detector.
      return rules.Warn(f, Q(path) + ": " + v.reason + at_first);
  }
}

// The codes of the card types, as "106, 107 or 108".
std::string CardTypeCodes() {
  std::vector<std::string_view> codes;
  for (const AnswerType& type : AnswerTypes()) {
    if (type.IsCard()) codes.push_back(type.code);
  }
  std::string text;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    text += std::string(i == 0 ? "" : i + 1 == codes.size() ? " or " : ", ") + std::string(codes[i]);
  }
  return text;
}

std::string AnswerTypeWords(const CheckedField& f) {
  const std::span<const AnswerType> types = AnswerTypes();
  std::string words = "reads " + Q(f.text) + ", which is none of the answer types (" +
                      std::string(types.front().code) + " to " + std::string(types.back().code) +
                      ", or a line length from 1 to " + std::to_string(DoorKit::kLongestLineLimit) +
                      "): the caller gets a line of up to " +
                      std::to_string(DoorKit::kOrdinaryLineLength) + " characters";
  // A text of a code's shape was meant as one of them.
  if (f.text.size() == types.front().code.size() && f.text[0] == types.front().code[0]) {
    words += "; a card number is " + CardTypeCodes();
  }
  return words;
}

void CheckAnswerType(Rules& rules, const CheckedField& f) {
  if (!AnswerTypeReading(f.text)) rules.Warn(f, AnswerTypeWords(f));
}

void CheckPrompt(Rules& rules, const CheckedField& f) {
  if (f.text.size() > kPromptWidth) {
    rules.Warn(f, "the prompt is " + std::to_string(f.text.size()) + " characters; a line of the screen holds " +
                      std::to_string(kPromptWidth));
  }
}

// What a field holds is, in the sysop's words.
const char* FieldKind(ConfigField field) {
  switch (field) {
    case ConfigField::HeadingSeparator:
    case ConfigField::ItemsSeparator:
    case ConfigField::DepartmentEnd:
    case ConfigField::QuestionsSeparator: return "a separator";
    case ConfigField::QuestionPrompt: return "a prompt";
    default: return "a name";
  }
}

// A value out of place (the door's own detector, startup/field_shift.h), in words.
std::string MisfitWords(Misfit misfit, const CheckedField& f) {
  const std::string looks = misfit == Misfit::FileName ? "a file name"
                            : misfit == Misfit::Rule   ? "a separator"
                            : misfit == Misfit::Switch ? "a switch"
                            : misfit == Misfit::Title  ? "a title"
                                                       : "an answer type";
  switch (misfit) {
    case Misfit::None: return "";
    case Misfit::NotNumber: return "reads " + Q(f.text) + ", which is not a number: the door reads 0, so it is on";
    case Misfit::NotSwitch: return "reads " + Q(f.text) + ", which is not a switch: the item is on";
    case Misfit::NotAnswerType: return AnswerTypeWords(f);
    default: break;
  }
  switch (f.id.field) {
    case ConfigField::ItemFile:
    case ConfigField::OrderIntroFile:
    case ConfigField::OrderClosingFile:
    case ConfigField::OrderLogFile:
      return "names the file " + Q(f.text) + ", which looks like " + looks + ", not a file name";
    default: return "reads " + Q(f.text) + ", which looks like " + looks + ", not " + FieldKind(f.id.field);
  }
}

void CheckProgramField(Rules& rules, const CheckedField& f) {
  if (const Misfit misfit = FieldMisfit(f.id, f.text, f.place); misfit != Misfit::None) {
    // A value out of place: what else the field would say means little.
    rules.Warn(f, MisfitWords(misfit, f));
    return;
  }
  const CatalogueConfig& c = rules.Config();
  switch (f.id.field) {
    case ConfigField::Title:
    case ConfigField::DepartmentName:
    case ConfigField::ItemName: return CheckName(rules, f);
    case ConfigField::Note: return;
    case ConfigField::HeadingSeparator:
    case ConfigField::ItemsSeparator:
    case ConfigField::DepartmentEnd:
    case ConfigField::QuestionsSeparator:
    case ConfigField::DepartmentSwitch:
    case ConfigField::OrderingSwitch: return;
    case ConfigField::ItemSwitch: return CheckItemSwitch(rules, f);
    case ConfigField::ItemFile: return CheckShownFile(rules, f, ItemUsed(c, f.id));
    case ConfigField::OrderIntroFile:
    case ConfigField::OrderClosingFile: return CheckShownFile(rules, f, OrderingOn(c));
    case ConfigField::OrderLogFile: return CheckOrderLog(rules, f);
    case ConfigField::QuestionPrompt: return CheckPrompt(rules, f);
    case ConfigField::QuestionAnswerType: return CheckAnswerType(rules, f);
  }
}

// The activity log named in the head: a log the door cannot open is reported
// on standard error and the call goes on without it.
void CheckActivityLog(Rules& rules, const CheckedField& f, const std::string& path) {
  const std::string folder = FolderOf(path);
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    rules.Warn(f, "the activity log " + Q(path) + " is a link, which the door never follows: the door keeps none");
  } else if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      rules.Warn(f, "the activity log " + Q(path) + " is not a plain file: the door keeps none");
    } else if (access(path.c_str(), W_OK) != 0) {
      rules.Warn(f, "the door cannot write the activity log " + Q(path) + ": " + std::strerror(errno) +
                        ": the door keeps none");
    }
  } else if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    rules.Warn(f, "the activity log's folder " + Q(folder) + " does not exist: the door keeps no activity log");
  } else if (access(folder.c_str(), W_OK | X_OK) != 0) {
    rules.Warn(f, "the door cannot create the activity log in " + Q(folder) + ": " + std::strerror(errno) +
                      ": the door keeps none");
  }
}

// The notification program named in the head: one the door cannot start is
// reported at each stored order, and nobody hears of the order.
void CheckNotifyProgram(Rules& rules, const CheckedField& f, const std::string& path) {
  std::string why = CannotStart(path);
  if (why.empty()) why = ScriptHeadFault(path);
  if (!why.empty()) {
    rules.Warn(f, "the notification program " + Q(path) + " cannot be started (" + why +
                      "): no program hears of the orders; vendaric notify-test runs it once");
  }
}

// The door reads the SEAL= key when the order form opens, and takes no order
// while it cannot: said here with the door's own reason.
void CheckSealKey(Rules& rules, const CheckedField& f, const std::string& path) {
  try {
    ReadPublicKeyFile(path);
  } catch (const DoorFailure& failure) {
    const std::string why = failure.file_note.rfind(path + ": ", 0) == 0 ? failure.file_note.substr(path.size() + 2)
                                                                          : failure.file_note;
    rules.Warn(f, "the key to seal card numbers to " + Q(path) + " cannot be used (" + why +
                      "): the order form ends with error " + std::to_string(failure.error_number) +
                      " before its first question");
  }
}

// The connection and the character set are checked as the kit reads them:
// an unknown word ends the door at start.
void CheckHeadField(Rules& rules, const CheckedField& f) {
  const ConnectionField connection = f.head == kHeadConnection ? SplitConnectionField(f.text) : ConnectionField{};
  if (!connection.activity_log.empty()) CheckActivityLog(rules, f, rules.Resolve(connection.activity_log));
  if (!connection.notify.program.empty()) CheckNotifyProgram(rules, f, rules.Resolve(connection.notify.program));
  if (!connection.seal_key.empty()) CheckSealKey(rules, f, rules.Resolve(connection.seal_key));
  for (const std::string& name : connection.repeated) {
    const std::string& taken = name == "LOG"    ? connection.activity_log
                               : name == "SEAL" ? connection.seal_key
                                                : connection.notify.program;
    rules.Warn(f, name + "= is given more than once; the door takes the last one, " + Q(taken) +
                      ", and ignores the others");
  }
  if (f.head == kHeadIdleMinutes && !f.text.empty() && !IsWholeNumberText(f.text)) {
    // The head is read before the program's fields and by its own rules: a
    // word here is a mistake of this field alone, never a sign that they moved.
    rules.Warn(f, "reads " + Q(f.text) + ", which is not a whole number: no idle limit");
  }
}

// In a file that is not UTF-8 as a whole the door keeps every byte, so a text
// saved in UTF-8 reaches the caller as code page 437 glyphs.
void CheckEncoding(Rules& rules, const CheckedField& f) {
  const std::string& text = f.text;
  if (IsUtf8Text(text)) {
    rules.Warn(f, "is written in UTF-8 (\"" + text + "\"); the door sends its bytes as code page 437, "
                  "so the caller sees " + Q(text) + ": write it in code page 437");
  }
  else if (LooksLikeLatin1(text)) {
    rules.Warn(f, "reads " + Q(text) + " as code page 437; it looks like text saved as Windows-1252 or "
                  "Latin-1 (\"" + Latin1Reading(text) + "\"): save the file in code page 437 or UTF-8");
  }
  if (f.place.cut) rules.Warn(f, "is longer than 255 characters: the door cuts it there");
}

// A file saved in UTF-8 as a whole the door turns into code page 437 as it
// reads it; a character code page 437 lacks becomes "?".
void CheckFileEncoding(Rules& rules, const std::string& bytes) {
  if (HasByteOrderMark(bytes)) {
    rules.WarnAt(1, "the file starts with a UTF-8 byte-order mark, which the door drops; save it as "
                    "plain code page 437 text");
  }
  const std::string body = HasByteOrderMark(bytes) ? bytes.substr(3) : bytes;
  if (TextFileAsCp437(body) == body) return;
  rules.WarnAt(0, "the file is saved in UTF-8: the door reads each character as its code page 437 glyph");
  std::size_t n = 0;
  for (const std::string& line : FileLines(body)) {
    ++n;
    const std::string read = TextFileAsCp437(line);
    if (std::count(read.begin(), read.end(), '?') > std::count(line.begin(), line.end(), '?')) {
      rules.WarnAt(n, "holds characters that code page 437 lacks; the caller sees " + Q(read));
    }
  }
}

}  // namespace

void AddCheckWarnings(const std::string& folder, CheckReport& report) {
  Rules rules(folder, report);
  CheckFileEncoding(rules, report.bytes);
  for (const CheckedField& f : report.fields) {
    if (f.head != 0) CheckHeadField(rules, f);
    else CheckProgramField(rules, f);
    CheckEncoding(rules, f);
  }
  AddEndWarnings(report);
  std::stable_sort(report.warnings.begin(), report.warnings.end(),
                   [](const CheckWarning& a, const CheckWarning& b) { return a.line < b.line; });
  AddShiftWarning(report);
  AddOrderingDistrust(folder, report);
}

}  // namespace vendaric
