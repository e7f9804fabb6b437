// The show subcommand: the door's real call up to one screen, its bytes kept,
// and written as the caller's bytes, a picture, or painted on the sysop's terminal.
#include "tools/show.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "doorkit/base/ascii.h"
#include "doorkit/base/clock.h"
#include "doorkit/base/cp437.h"
#include "doorkit/base/failure.h"
#include "doorkit/base/field_file.h"
#include "doorkit/base/path_name.h"
#include "doorkit/base/write_all.h"
#include "doorkit/kit/ansi_door_kit.h"
#include "doorkit/line/raw_mode.h"
#include "doorkit/line/scripted_line.h"
#include "doorkit/options/kit_options.h"
#include "doorkit/screen/ansi_codes.h"
#include "screens/menu_frame.h"
#include "startup/run_door.h"
#include "tools/screen_picture.h"
#include "tools/show_png.h"
#include "tools/tool_args.h"

namespace vendaric {

namespace {

constexpr ToolUsage kShowUsage{kShowSynopsis,
    "SCREEN: opening | main | department X | item X N | order | support\n"
    "  X is a department's letter (A to J), N an item's number (1 to 10) or letter.\n"
    "  --ansi FILE  write the bytes the caller is sent, up to that screen\n"
    "  --png FILE   write a picture of the screen in the PC's font\n"
    "  Without either, the screen is painted on this terminal."};

// The kit waits this long or longer only for a caller's key; its shorter
// waits are the start-up probe, a delay, or the end of an escape sequence.
constexpr Millis kCallerWait{10'000};
const std::string kCursorQuestion = CursorPositionQuestion();
// The fake terminal's answers to the start-up probe's two questions, as a
// terminal that prints every byte of code page 437: its first glyph took two
// cells (no REP), and byte 0x80 one.
const std::string kCp437CursorReports[] = {CursorPositionReport(1, 3), CursorPositionReport(1, 2)};

// The caller of a shown screen: answers the kit's cursor questions as a CP437
// terminal, presses its keys only when the door waits for a caller, and hangs
// up at the first such wait once the keys are used up. That wait's paint is
// the screen; everything written before it is kept.
class ShowLine : public ScriptedLine {
 public:
  ShowLine(ManualClock& clock, const std::vector<std::string>& keys)
      : ScriptedLine(clock), clock_(clock) {
    for (const auto& key : keys) AddInput(key);
  }

  std::size_t Read(char* buffer, std::size_t size, Millis timeout) override {
    std::string answers;
    for (auto at = Output().find(kCursorQuestion, asked_); at != std::string::npos;
         at = Output().find(kCursorQuestion, asked_)) {
      asked_ = at + kCursorQuestion.size();
      answers += kCp437CursorReports[answered_++ % 2];
    }
    if (!answers.empty() && size >= answers.size()) {
      std::memcpy(buffer, answers.data(), answers.size());
      return answers.size();
    }
    if (timeout < kCallerWait) {
      clock_.Advance(timeout);
      return 0;
    }
    if (InputDone()) {
      reached_at_ = Output().size();
      throw CarrierLost{};
    }
    return ScriptedLine::Read(buffer, size, timeout);
  }

  /// The bytes written when the door waited on the screen, nothing when it never got there.
  std::optional<std::size_t> ReachedAt() const { return reached_at_; }

 private:
  ManualClock& clock_;
  std::size_t asked_ = 0;
  std::size_t answered_ = 0;
  std::optional<std::size_t> reached_at_;
};

// A department's or an item's letter (A to J, either case), or for an item its number 1 to 10.
std::optional<std::string> EntryKey(const std::string& word, bool numbers) {
  if (word.size() == 1) {
    const int n = EntryNumber(std::string(1, AsciiUpper(word[0])));
    if (n != 0) return std::string(kEntryKeys[n - 1]);
  }
  if (numbers && !word.empty() && word.size() <= 2 &&
      std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isdigit(c); })) {
    const int n = std::stoi(word);
    if (n >= 1 && n <= 10) return std::string(kEntryKeys[n - 1]);
  }
  return std::nullopt;
}

// The wire's character set as the head names it; the fake terminal answers
// an AUTO probe as CP437.
bool HeadSaysUtf8(const std::string& config_path) {
  // Any failure ends the reading here; the door reports it when it starts.
  class EndAtFailure : public FailureHandler {
   public:
    using FailureHandler::Handle;
    TrapOutcome Handle(int) override { return TrapOutcome::EndDoor; }
  } failures;
  try {
    FieldFile file;
    file.Open(config_path);
    return ReadKitHead(file, failures, config_path).charset == CharsetChoice::Utf8;
  } catch (const DoorFailure&) {
    return false;
  } catch (const DoorExited&) {
    return false;
  }
}

// CP437 glyphs from 0x80 as UTF-8, for a sysop's terminal that speaks it;
// escape sequences are plain ASCII and pass unchanged.
std::string Cp437WireToUtf8(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) out.push_back(c);
    else AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

std::string Errno() { return std::strerror(errno); }

// Writes all of `bytes` to an open descriptor and closes it; "" or why not.
std::string WriteAndClose(int fd, std::string_view bytes) {
  const int error = WriteAll(fd, bytes);
  const std::string why = error == 0 ? "" : std::strerror(error);
  if (::close(fd) != 0 && why.empty()) return Errno();
  return why;
}

// A new file in the target's folder, renamed over the target once whole, so
// a failed write leaves the earlier file as it was and no part of a new one.
std::string ReplaceThroughTemporary(const std::string& path, std::string_view bytes) {
  std::string temporary = FolderOf(path) + "/.vendaric-show-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return Errno();
  // A picture is for showing around: readable as a new file would be.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::string why = WriteAndClose(fd, bytes);
  if (why.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) why = Errno();
  if (!why.empty()) ::unlink(temporary.c_str());
  return why;
}

// Writes a file of `show` (the caller's bytes, a picture) whole; "" or why
// not, in the system's words. Nothing blocks: a FIFO is refused at once
// (with or without a reader), a device (/dev/null, /dev/full) is written
// directly and its failures are reported, and a temporary file is made only
// in a folder the tool may write, for a plain file or a new name there. A
// link is written through, in place, and stays a link.
std::string WriteOutputFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENXIO) return "a FIFO: show writes to a file or a device, never a FIFO";
    if (errno != ENOENT) return Errno();
    if (::access(FolderOf(path).c_str(), W_OK | X_OK) != 0) return Errno();
    return ReplaceThroughTemporary(path, bytes);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const std::string why = Errno();
    ::close(fd);
    return why;
  }
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    ::close(fd);
    return S_ISFIFO(st.st_mode) ? "a FIFO: show writes to a file or a device, never a FIFO"
                                : "a socket: show writes to a file or a device";
  }
  struct stat named {};
  const bool link = ::lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode);
  if (S_ISREG(st.st_mode) && !link && ::access(FolderOf(path).c_str(), W_OK | X_OK) == 0) {
    ::close(fd);
    return ReplaceThroughTemporary(path, bytes);
  }
  // A device, a link, or a file in a folder the tool may not write: in place.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    const std::string why = Errno();
    ::close(fd);
    return why;
  }
  return WriteAndClose(fd, bytes);
}

bool TerminalSpeaksUtf8() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// Paints the screen as it stands at the end on the sysop's terminal (not the
// screens the caller passed on the way, nor the start-up probe), and leaves
// plain colours and the cursor on a fresh line below the picture. The
// terminal is raw meanwhile, so nothing of the paint is translated.
void PaintOnTerminal(const CallerView& view, std::ostream& out) {
  ScreenPicture picture;
  picture.Feed(view.utf8 ? TextFileAsCp437(view.bytes) : view.bytes);
  int last = 0;
  for (int r = 1; r <= picture.Rows(); ++r) {
    if (picture.RowText(r).find_first_not_of(' ') != std::string::npos) last = r;
  }
  const std::string paint = ResetAttributes() + ClearAll() + picture.PlainAnsi();
  std::string bytes = TerminalSpeaksUtf8() ? Cp437WireToUtf8(paint) : paint;
  bytes += ResetAttributes();
  bytes += last < picture.Rows() ? CursorPosition(last + 1, 1)
                                 : CursorPosition(picture.Rows(), 1) + "\r\n";
  out.flush();
  RawModeGuard raw(STDOUT_FILENO);
  out << bytes << std::flush;
}

struct ShowArgs {
  std::string ansi_file, png_file, config = "vendaric.cfg";
  std::vector<std::string> words;
};

// Options anywhere; the first word that names no screen is the configuration.
std::optional<ShowArgs> ParseShowArgs(const std::vector<std::string>& args, std::string& error) {
  ShowArgs parsed;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      continue;
    } else if (a == "--ansi" || a == "--png") {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a file name";
        return std::nullopt;
      }
      (a == "--ansi" ? parsed.ansi_file : parsed.png_file) = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return std::nullopt;
    } else {
      words.push_back(a);
    }
  }
  std::string ignored;
  if (!words.empty() && !KeysToScreen(words, ignored)) {
    parsed.config = words.front();
    words.erase(words.begin());
  }
  parsed.words = std::move(words);
  return parsed;
}

}  // namespace

std::optional<std::vector<std::string>> KeysToScreen(const std::vector<std::string>& words,
                                                     std::string& error) {
  const std::string screen = words.empty() ? std::string() : AsciiLower(words[0]);
  const std::size_t extra = words.empty() ? 0 : words.size() - 1;
  const std::vector<std::string> to_main = {" "};
  if ((screen == "opening" || screen == "main" || screen == "order" || screen == "support") && extra == 0) {
    if (screen == "opening") return std::vector<std::string>{};
    std::vector<std::string> keys = to_main;
    if (screen == "order") keys.push_back("1");
    if (screen == "support") keys.push_back("Q");
    return keys;
  }
  if ((screen == "department" && extra == 1) || (screen == "item" && extra == 2)) {
    auto department = EntryKey(words[1], false);
    auto item = screen == "item" ? EntryKey(words[2], true) : std::optional<std::string>("");
    if (department && item) {
      std::vector<std::string> keys = {" ", *department};
      if (!item->empty()) keys.push_back(*item);
      return keys;
    }
  }
  error = words.empty() ? "no screen named" : "no such screen: ";
  for (std::size_t k = 0; k < words.size(); ++k) error += (k ? " " : "") + words[k];
  return std::nullopt;
}

CallerView CallerViewAt(const std::string& config_path, const std::vector<std::string>& keys) {
  ManualClock clock;
  auto line = std::make_unique<ShowLine>(clock, keys);
  ShowLine& shown = *line;
  // Local mode, and no activity log even where the head names one: no caller called.
  KitEnvironment environment;
  environment.clock = &clock;
  environment.line = std::move(line);
  DoorVars vars;
  auto kit = MakeAnsiDoorKit(vars, {"-L", "--log", "", "--notify", "", config_path}, std::move(environment));
  CatalogueConfig config;
  AnswerSlots answers;
  Door door{*kit, vars, config, answers};
  RunDoor(door);
  CallerView view;
  view.utf8 = HeadSaysUtf8(config_path);
  view.department_off = keys.size() == 3 && config.Departments[EntryNumber(keys[1])].Disabled == 1;
  if (auto at = shown.ReachedAt()) {
    view.reached = true;
    view.bytes = shown.Output().substr(0, *at);
  }
  return view;
}

int RunShow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (WantsHelp(args)) {
    out << kShowUsage << "\n";
    return 0;
  }
  std::string error;
  auto parsed = ParseShowArgs(args, error);
  auto keys = parsed ? KeysToScreen(parsed->words, error) : std::nullopt;
  if (!keys) {
    err << "vendaric show: " << error << "\n" << kShowUsage << "\n";
    return 2;
  }
  const CallerView view = CallerViewAt(parsed->config, *keys);
  if (!view.reached) {
    err << "vendaric show: the door ended before that screen\n";
    return 1;
  }
  if (view.department_off) {
    err << "vendaric show: department " << (*keys)[1] << " is switched off; a caller sees its refusal: show "
        << "department " << (*keys)[1] << "\n";
    return 1;
  }
  if (!parsed->ansi_file.empty()) {
    if (const std::string failed = WriteOutputFile(parsed->ansi_file, view.bytes); !failed.empty()) {
      err << "vendaric show: cannot write " << parsed->ansi_file << ": " << failed << "\n";
      return 2;
    }
  }
  if (!parsed->png_file.empty()) {
    std::string png;
    std::string failed = RenderScreenPng(view.utf8 ? TextFileAsCp437(view.bytes) : view.bytes, png);
    if (failed.empty()) failed = WriteOutputFile(parsed->png_file, png);
    if (!failed.empty()) {
      err << "vendaric show: cannot write " << parsed->png_file << ": " << failed << "\n";
      return 2;
    }
  }
  if (parsed->ansi_file.empty() && parsed->png_file.empty()) PaintOnTerminal(view, out);
  return 0;
}

}  // namespace vendaric
