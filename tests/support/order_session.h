// Test helpers for the ordering section: a temporary folder made at run time,
// a door session over a fake kit with the error trap installed, and reading an
// order log back as CR LF lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doorkit/base/failure.h"
#include "errors/error_trap.h"
#include "ordering/order_form.h"
#include "session/door.h"
#include "support/fake_door_kit.h"
#include "support/temp_folder.h"

namespace vendaric {

/// A fresh folder under the system's temporary folder, removed with its files.
/// The whole file, or an empty text when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
/// A test name made of a table row's description: letters and digits kept,
/// everything else an underscore, the row's index in front to keep it unique.
std::string CaseName(std::size_t index, const std::string& what);

/// One caller's session: shared block, fake kit (or a subclass), configuration
/// with an order log in a temporary folder, answer slots, and the trap.
template <typename Kit = FakeDoorKit>
struct OrderSession {
  TempFolder folder;
  DoorVars vars;
  Kit kit{vars};
  CatalogueConfig config;
  AnswerSlots answers;
  Door door{kit, vars, config, answers};
  ErrorTrap trap{door};

  OrderSession() {
    kit.SetFailureHandler(&trap);
    vars.DoorTitle = "Vendaric";
    kit.DoorStart();
    vars.CallerName = "Ada Lovelace";
    vars.CallerPhone = "555-0100";
    config.OrderIntroFile = "intro.txt";
    config.OrderClosingFile = "thanks.txt";
    config.OrderLogFile = folder.File("orders.log");
  }

  void SetQuestion(int q, const std::string& prompt, const std::string& type) {
    config.Questions[q] = {prompt, type};
  }

  /// Runs the form; the DoorExited that ended the door, if one did.
  std::optional<DoorExited> Run() {
    try {
      RunOrderForm(door);
    } catch (const DoorExited& exited) {
      return exited;
    }
    return std::nullopt;
  }

  std::vector<std::string> LogLines() const { return SplitCrLfLines(ReadFileBytes(config.OrderLogFile)); }

  /// The texts of the ShowLine calls from the first one holding `from`.
  std::vector<std::string> ShownFrom(const std::string& from) const {
    std::vector<std::string> out;
    for (const KitCall& call : kit.CallsOf("ShowLine")) {
      if (out.empty() && call.text != from) continue;
      out.push_back(call.text);
    }
    return out;
  }
};

}  // namespace vendaric
