// The real door kit, as the call runs: display operations compose into the
// screen model, and every wait (a key, a line, a delay, the end of the door)
// goes through the caller's line (call_line.h), which first brings the
// caller's terminal up to date in one write. DoorStart hands the start to
// StartCall (call_start.h); line input is the line editor's (line_editor.h).
#include "doorkit/kit/ansi_door_kit.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "doorkit/base/ascii.h"
#include "doorkit/base/dos_errors.h"
#include "doorkit/base/path_name.h"
#include "doorkit/base/small_file.h"
#include "doorkit/base/write_all.h"
#include "doorkit/kit/answer_types.h"
#include "doorkit/kit/call_line.h"
#include "doorkit/kit/call_start.h"
#include "doorkit/kit/file_pager.h"
#include "doorkit/kit/line_editor.h"
#include "doorkit/screen/colour_codes.h"
#include "doorkit/screen/screen_writer.h"

namespace vendaric {

namespace {

constexpr char kAnyKeyPrompt[] = "Press any key to continue...";

// The last part of a file name, which the caller may see; the sysop's folders stay private.
std::string FileBaseName(std::string name) {
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name == "/" ? name : std::string(BaseName(name));
}

// What the caller is told of a file that cannot be shown. An item without a
// file name gets the line without a name, not a double blank.
std::string NotAvailableLine(const std::string& name) {
  const std::string shown = FileBaseName(name);
  if (shown.empty()) return "Sorry, the file is not available.";
  return "Sorry, the file " + shown + " is not available.";
}

class AnsiDoorKit : public DoorKit {
 public:
  AnsiDoorKit(DoorVars& vars, std::vector<std::string> args, KitEnvironment environment)
      : DoorKit(vars),
        args_(std::move(args)),
        env_(std::move(environment)),
        clock_(env_.clock != nullptr ? *env_.clock : system_clock_),
        line_(vars, clock_, Failures(), Activity()),
        screen_(line_.Screen()),
        pager_(screen_, [this] { return line_.WaitForEvent(); },
               [this](std::string painted) { line_.KeepForNextWrite(painted); }) {}

  ~AnsiDoorKit() override = default;

  void DoorStart() override { StartCall(*this, args_, env_, file1_, line_, call_); }
  FieldFile& ConfigFile() override { return file1_; }
  void CloseConfigFile() override { file1_.Close(); }
  void ClearScreen() override;
  void ShowText() override { Show(false); }
  void ShowLine() override { Show(true); }
  void PrepareText() override { prepared_ = true; }
  void PressAnyKey() override;
  void GetMenuKey() override;
  void GetItemKey() override;
  void ShowFile(const std::string& name) override;
  using DoorKit::InputLine;
  void InputLine(std::int16_t max_length) override;
  void InputKind101() override { ReadAnswer<AnswerStep::FreeText>(); }
  void InputKind104() override { ReadAnswer<AnswerStep::Telephone>(); }
  void InputKind105() override { ReadAnswer<AnswerStep::Date>(); }
  void Delay(double seconds) override;
  void WriteLocalLine(std::string_view line) override;
  Clock& Time() override { return clock_; }
  int NodeNumber() const override { return call_.NodeNumber(); }

 protected:
  void FinishDoor() override;

 private:
  // Display.
  void Show(bool end_line);
  void ShowPiece(const std::string& text);
  void ApplyPosition();
  void ResetSettings();
  void Tick() { line_.Tick(); }

  // Keys.
  void ReadKey(bool fold_upper);
  void ReadLine(std::size_t max_length, LineEditor::Accepts accepts);
  /// A line of the length and characters of the answer type read by the step.
  template <AnswerStep Step>
  void ReadAnswer() {
    constexpr const AnswerType& type = AnswerTypeFor(Step);
    ReadLine(static_cast<std::size_t>(type.length), type.accepts);
  }

  std::vector<std::string> args_;
  KitEnvironment env_;
  SystemClock system_clock_;
  Clock& clock_;
  FieldFile file1_;
  ReadyCall call_;
  CallLine line_;
  ScreenWriter& screen_;
  bool prepared_ = false;
  FilePager pager_;
};

// ---- Display ---------------------------------------------------------------

void AnsiDoorKit::ResetSettings() {
  ForgetPieceSettings();
  prepared_ = false;
}

void AnsiDoorKit::ApplyPosition() {
  const DoorVars& v = Vars();
  if (v.DoorRow > 0 || v.DoorCol > 0) {
    screen_.MoveTo(v.DoorRow > 0 ? v.DoorRow : screen_.Row(), v.DoorCol > 0 ? v.DoorCol : screen_.Col());
  }
}

// Shows one piece in DoorColour; a prepared piece has its colour codes followed.
void AnsiDoorKit::ShowPiece(const std::string& text) {
  screen_.SetColour(Vars().DoorColour);
  if (!prepared_) {
    screen_.Write(text);
    return;
  }
  for (const auto& run : SplitColourCodes(text)) {
    switch (run.change) {
      case ColouredRun::Change::None:
        break;
      case ColouredRun::Change::Attribute:
        screen_.SetAttribute(run.value);
        break;
      case ColouredRun::Change::Foreground:
        screen_.SetAttribute(static_cast<std::uint8_t>((screen_.CurrentAttribute() & 0xF0) | run.value));
        break;
      case ColouredRun::Change::Background:
        screen_.SetAttribute(
            static_cast<std::uint8_t>((screen_.CurrentAttribute() & 0x0F) | (run.value << 4)));
        break;
    }
    screen_.Write(run.text);
  }
}

void AnsiDoorKit::Show(bool end_line) {
  Tick();
  const DoorVars& v = Vars();
  ApplyPosition();
  if (v.DoorCentre == 1) {
    std::size_t width = prepared_ ? WithoutColourCodes(v.DoorText).size() : v.DoorText.size();
    screen_.MoveTo(screen_.Row(), CentredColumn(width));
  }
  ShowPiece(v.DoorText);
  if (end_line) screen_.NewLine();
  ResetSettings();
}

void AnsiDoorKit::ClearScreen() {
  Tick();
  screen_.Clear();
  ResetSettings();
}

// ---- Keys ------------------------------------------------------------------

void AnsiDoorKit::ReadKey(bool fold_upper) {
  DoorVars& v = Vars();
  InputEvent ev = line_.WaitForEvent();
  v.DoorKey.clear();
  // Enter, Backspace, Escape and other control keys hand over the empty text,
  // so nothing unprintable ever reaches an answer or the order log.
  if (ev.kind == InputEvent::Kind::Key && IsPrintable(ev.key)) {
    char key = ev.key;
    if (fold_upper) key = AsciiUpper(key);
    v.DoorKey.assign(1, key);
  }
  Tick();
}

void AnsiDoorKit::GetMenuKey() {
  ResetSettings();
  ReadKey(false);
}

void AnsiDoorKit::GetItemKey() {
  ApplyPosition();
  screen_.SetColour(Vars().DoorColour);
  ResetSettings();
  ReadKey(true);
}

void AnsiDoorKit::PressAnyKey() {
  ResetSettings();
  const bool prompt = PromptsForAnyKey(Vars());
  int row = screen_.Row(), col = screen_.Col();
  if (prompt) {
    screen_.SetColour(0);
    screen_.Write(kAnyKeyPrompt);
  }
  line_.WaitForEvent();
  if (prompt) {
    // Take the prompt away again, so the screen is as the program drew it.
    screen_.MoveTo(row, col);
    screen_.Write(std::string(sizeof kAnyKeyPrompt - 1, ' '));
    screen_.MoveTo(row, col);
  }
  Tick();
}

void AnsiDoorKit::ReadLine(std::size_t max_length, LineEditor::Accepts accepts) {
  DoorVars& v = Vars();
  // A prompt put in DoorText shows first (centred when asked); the answer follows it.
  if (!v.DoorText.empty()) Show(false);
  ResetSettings();
  LineEditor editor(screen_, max_length, accepts, EchoesStars(v));
  while (!editor.Take(line_.WaitForEvent())) {
  }
  v.DoorKey = editor.Text();
  Tick();
}

// A limit from 1 to 255 stands; any other gives the ordinary line length.
void AnsiDoorKit::InputLine(std::int16_t max_length) {
  std::size_t n = max_length >= 1 && static_cast<std::size_t>(max_length) <= LineEditor::kMaxLength
                      ? static_cast<std::size_t>(max_length)
                      : kOrdinaryLineLength;
  ReadLine(n, IsPrintable);
}

// Keys typed meanwhile stay queued for the next read; a hang-up ends the
// wait at once, and so does the end of the call's time.
void AnsiDoorKit::Delay(double seconds) {
  Tick();
  // No call lasts longer than its 32767 minutes, so a longer delay (or one
  // that is no number) is held to that: the call's time ends it first.
  constexpr double kLongestDelay = CallTimer::kMaxMinutes * 60.0 + 1;
  if (!(seconds > 0)) seconds = 0;
  const double ms = std::min(seconds, kLongestDelay) * 1000;
  const Millis until = clock_.Now() + Millis(static_cast<long long>(ms));
  while (line_.WaitOnce(until, false)) {
  }
  Tick();
}

// ---- Files -----------------------------------------------------------------

void AnsiDoorKit::ShowFile(const std::string& name) {
  DoorVars& v = Vars();
  ResetSettings();
  std::string path = ResolveFileName(name);
  std::string content;
  // Announced: a missing file shows this line and the door goes on.
  // Any file that cannot be shown (missing, unreadable, a folder, a device or
  // a pipe, which would hang the read, or one too large) is "not available"
  // to the caller, so a sysop's slip in one item never ends the call.
  bool read = Step([&] {
    v.ExpectedError = kErrFileNotFound;
    v.DoorText = NotAvailableLine(name);
    FileIdentity identity;
    try {
      content = ReadSmallFile(path, kMaxSmallFileBytes, &identity);
    } catch (const DoorFailure& failure) {
      DoorFailure noted = failure;
      NoteFile(noted, path);
      Activity().Record("file not available: " + noted.file_note);
      throw DoorFailure{kErrFileNotFound};
    }
    // A file the program refuses (an order log under an item's name) is
    // missing for the caller; the sysop learns which file and why.
    if (const std::string why = ShownFileRefusal(identity, content); !why.empty()) {
      content.clear();
      const std::string refused = path + ": not shown to the caller: " + why;
      WriteLocalLine("vendaric: " + refused);
      Activity().Record("file not available: " + refused);
      throw DoorFailure{kErrFileNotFound};
    }
    v.DoorText.clear();
    v.ExpectedError = 1;  // the announcement ends with the step
  });
  if (!read) return;
  // Plain text in the program's colour; an ANSI file's own codes change it.
  screen_.SetColour(v.DoorColour);
  pager_.Show(content, PausesShownFiles(v));
}

// ---- The end ---------------------------------------------------------------

void AnsiDoorKit::FinishDoor() {
  try {
    line_.Flush(true);
  } catch (...) {
    // The caller has gone; nothing more can reach them.
  }
}

void AnsiDoorKit::WriteLocalLine(std::string_view line) {
  std::string out(line);
  out.push_back('\n');
  WriteAll(env_.local_fd, out);  // a local screen that takes no more loses the rest
}

}  // namespace

std::unique_ptr<DoorKit> MakeAnsiDoorKit(DoorVars& vars, std::vector<std::string> args,
                                         KitEnvironment environment) {
  return std::make_unique<AnsiDoorKit>(vars, std::move(args), std::move(environment));
}

std::unique_ptr<DoorKit> MakeAnsiDoorKit(DoorVars& vars, int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return MakeAnsiDoorKit(vars, std::move(args), KitEnvironment{});
}

}  // namespace vendaric
