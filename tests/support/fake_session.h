// One caller's session over a fake kit: the shared block, the kit (FakeDoorKit
// or a subclass that scripts a fault), a configuration, the answer slots, the
// Door and the error trap, with the read-backs the screen, order and trap tests
// share. Each of those tests sets the session up for its own part of the door.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "errors/error_trap.h"
#include "session/door.h"
#include "support/door_end.h"
#include "support/fake_door_kit.h"

namespace vendaric {

template <typename Kit = FakeDoorKit>
struct FakeSession {
  DoorVars vars;
  Kit kit{vars};
  CatalogueConfig config;
  AnswerSlots answers;
  Door door{kit, vars, config, answers};
  ErrorTrap trap{door};

  FakeSession() { vars.DoorTitle = "Vendaric"; }

  void InstallTrap() { kit.SetFailureHandler(&trap); }

  /// Runs one step of the door; the DoorExited that ended it, if one did.
  template <typename Step>
  std::optional<DoorExited> EndOf(Step&& step) {
    return vendaric::EndOf(std::forward<Step>(step));
  }

  /// The texts of every ShowLine call.
  std::vector<std::string> ShownLines() const {
    std::vector<std::string> lines;
    for (const KitCall& call : kit.CallsOf("ShowLine")) lines.push_back(call.text);
    return lines;
  }

  /// The texts of the ShowLine calls from the first one holding `from`.
  std::vector<std::string> ShownFrom(const std::string& from) const {
    std::vector<std::string> out;
    for (const KitCall& call : kit.CallsOf("ShowLine")) {
      if (out.empty() && call.text != from) continue;
      out.push_back(call.text);
    }
    return out;
  }

  /// The operation names of the calls from index `from` on.
  std::vector<std::string> OpsFrom(std::size_t from) const {
    std::vector<std::string> ops;
    for (std::size_t k = from; k < kit.calls.size(); ++k) ops.push_back(kit.calls[k].op);
    return ops;
  }
};

/// The index of the first call with this operation at or after `from`, or calls.size().
inline std::size_t FindCall(const FakeDoorKit& kit, const std::string& op, std::size_t from = 0) {
  for (std::size_t k = from; k < kit.calls.size(); ++k) {
    if (kit.calls[k].op == op) return k;
  }
  return kit.calls.size();
}

}  // namespace vendaric
