// Start-up order, opening screen, and the loop that runs one screen after another.
#include "startup/run_door.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "errors/error_trap.h"
#include "errors/locations.h"
#include "ordering/order_log_file.h"
#include "screens/department_menu.h"
#include "screens/main_menu.h"
#include "screens/support_screen.h"
#include "session/show.h"
#include "startup/config_reader.h"
#include "startup/field_shift.h"
#include "startup/ordering_trust.h"
#include "startup/version.h"

namespace vendaric {

namespace {

// The opening screen's fixed "Compiled:" date (see Door::BuildDate); not the
// build's date, which --version tells.
constexpr char kOpeningBuildDate[] = "December 31, 1991";

// A configuration whose fields moved (an unquoted comma, a line missing)
// still reads, so the catalogue runs; but the sysop is told, on standard
// error and in the activity log, where to look and with what.
void WarnOfMovedFields(Door& door, const std::vector<ReadField>& fields, const std::string& config) {
  const std::optional<FieldShift> shift = FindFieldShift(fields);
  if (!shift) return;
  const std::string where = config + " line " + std::to_string(shift->Line(fields));
  const std::string event =
      shift->comma_split
          ? "shifted shop: the configuration's fields most likely moved at " + where +
                " (an unquoted comma splits it): later fields are read out of place; run vendaric check " + config
          : "shifted shop: a value does not fit its field at " + where +
                ": a field is most likely missing or extra before it; run vendaric check " + config;
  door.kit.WriteLocalLine("vendaric: " + event);
  door.kit.Activity().Record(event);
}

// Ordering fields that cannot be trusted would show a caller the order log
// or send orders where nobody looks: the ordering section is then off, as a
// sysop turns it off, and the sysop is told why and where.
void DistrustOrderingFields(Door& door, const std::vector<ReadField>& fields, const std::string& config) {
  const Notification& notify = door.kit.Notify();
  const std::vector<HeadFile> head_files = {{"the activity log", notify.activity_log},
                                            {"the notification program", notify.choice.program}};
  const std::optional<OrderingDistrust> distrust = DistrustOfOrdering(
      fields, door.config, [&](const std::string& name) { return door.kit.ResolveFileName(name); }, head_files);
  if (!distrust) return;
  door.config.OrderingDisabled = 1;
  const std::string event = "ordering off: " + config + ": " + distrust->reason +
                            "; no order is taken until it is mended; run vendaric check " + config;
  door.kit.WriteLocalLine("vendaric: " + event);
  door.kit.Activity().Record(event);
}

void StartAndReadConfiguration(Door& door, ShownOrderLogGuard& shown_files) {
  LocationScope here(door, kLocStartup);
  // The kit opens file 1 at the program's first field.
  door.kit.DoorStart();
  const std::string config = door.kit.ConfigFile().Path();
  // Read the configuration, ending either way at CloseConfiguration.
  door.BuildDate = kOpeningBuildDate;
  door.ReadingConfig = 1;
  FieldCollector fields;
  try {
    ReadConfiguration(door, &fields);
  } catch (const ConfigurationReadEnded&) {
    // The file ended early: the catalogue works with what was read.
  }
  CloseConfiguration(door);
  WarnOfMovedFields(door, fields.fields, config);
  DistrustOrderingFields(door, fields.fields, config);
  // No file shown to a caller is the order log, whatever the ordering section's state.
  if (!door.config.OrderLogFile.empty()) shown_files.Watch(door.kit.ResolveFileName(door.config.OrderLogFile));
}

// The guard on shown files lives as long as the call: installed before the
// first file can be shown, taken away on every way out.
class ShownFilesGuarded {
 public:
  ShownFilesGuarded(DoorKit& kit, ShownFileGuard& guard) : kit_(kit) { kit.SetShownFileGuard(&guard); }
  ~ShownFilesGuarded() { kit_.SetShownFileGuard(nullptr); }
  ShownFilesGuarded(const ShownFilesGuarded&) = delete;
  ShownFilesGuarded& operator=(const ShownFilesGuarded&) = delete;

 private:
  DoorKit& kit_;
};

}  // namespace

void SetKitValues(DoorVars& v) {
  v.DoorTitle = "Vendaric";
  v.DoorId = "VENDARIC";
  v.DoorVersion = kDoorVersion;
  v.KitSetting1 = 0;
  v.KitSetting2 = 0;
  v.KitSetting3 = 1;
  v.KitSetting4 = 0;
  v.KitSetting5 = 0;
}

void ShowOpeningScreen(Door& door) {
  LocationScope here(door, kLocOpeningScreen);
  DoorVars& v = door.vars;
  // A cleared screen, cursor at row 1, column 1.
  door.kit.ClearScreen();
  // The 17-wide box on rows 1 to 3.
  ShowCentred(door, 5, "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  ShowCentred(door, 5, "\xB3               \xB3");
  ShowCentred(door, 5, "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  // The product name inside the box.
  v.DoorColour = 6;
  v.DoorRow = 2;
  v.DoorCol = 35;
  v.DoorText = v.DoorTitle + " " + v.DoorVersion;
  door.kit.ShowText();
  // The build date on row 5; the rows after it follow from the line ends.
  v.DoorRow = 5;
  v.DoorCol = 1;
  ShowCentred(door, 2, "Compiled: " + door.BuildDate);
  // What the door is and the boards it was made for, between empty lines.
  EmptyLine(door);
  ShowCentred(door, 4, "OnLine Retail Sales Door");
  EmptyLine(door);
  ShowCentred(door, 7, "For PCBoard 14.x, GAP 5.x, RBBS-PC 17.x,");
  ShowCentred(door, 7, "Spitfire 3.x, Wildcat! 2.x, Wildcat! 3.x");
  EmptyLine(door);
  // The caller reads it until a key is pressed.
  door.kit.PressAnyKey();
}

void RunScreen(Door& door) {
  switch (door.next) {
    case Screen::MainMenu:
      MainMenu(door);
      break;
    case Screen::Department:
      DepartmentMenu(door, door.next_department);
      break;
    case Screen::Support:
      SupportScreen(door);
      break;
  }
}

void RunScreens(Door& door) {
  for (;;) RunScreen(door);
}

namespace {

// How the door ended and after how long, for the sysop's activity log.
std::string EndEvent(const DoorExited& exited, Millis lasted) {
  const long long seconds = std::max<long long>(0, lasted.count() / 1000);
  char after[48];
  std::snprintf(after, sizeof after, "%lldh%02lldm%02llds", seconds / 3600, seconds / 60 % 60, seconds % 60);
  switch (exited.reason) {
    case ExitReason::Normal:
      return std::string("ended: the caller left, after ") + after;
    case ExitReason::CallEnded:
      return std::string("ended: the call ended, after ") + after;
    case ExitReason::FailureReport:
      break;
  }
  return "ended: failure report, exit status " + std::to_string(exited.exit_code) + ", after " + after;
}

}  // namespace

int RunDoor(Door& door) {
  // Names and settings handed to the kit.
  SetKitValues(door.vars);
  door.TitleSeparator = "-";
  // From here on every failure goes to the trap.
  ErrorTrap trap(door);
  door.kit.SetFailureHandler(&trap);
  const Millis started = door.kit.Time().Now();
  ShownOrderLogGuard shown_files;
  ShownFilesGuarded guarded(door.kit, shown_files);
  try {
    StartAndReadConfiguration(door, shown_files);
    ShowOpeningScreen(door);
    door.next = Screen::MainMenu;
    RunScreens(door);
  } catch (const DoorExited& exited) {
    door.kit.SetFailureHandler(nullptr);
    door.kit.Activity().Record(EndEvent(exited, door.kit.Time().Now() - started));
    return exited.exit_code;
  }
}

}  // namespace vendaric
