// The ordering tests' session: a fake-kit session with the trap installed, a
// caller, and an order log in a temporary folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ordering/order_form.h"
#include "support/fake_session.h"
#include "support/temp_folder.h"

namespace vendaric {

template <typename Kit = FakeDoorKit>
struct OrderSession : FakeSession<Kit> {
  TempFolder folder;

  OrderSession() {
    this->InstallTrap();
    this->kit.DoorStart();
    this->vars.CallerName = "Ada Lovelace";
    this->vars.CallerPhone = "555-0100";
    this->config.OrderIntroFile = "intro.txt";
    this->config.OrderClosingFile = "thanks.txt";
    this->config.OrderLogFile = folder.File("orders.log");
  }

  void SetQuestion(int q, const std::string& prompt, const std::string& type) {
    this->config.Questions[q] = {prompt, type};
  }

  /// Runs the form; the DoorExited that ended the door, if one did.
  std::optional<DoorExited> Run() {
    return this->EndOf([this] { RunOrderForm(this->door); });
  }

  std::vector<std::string> LogLines() const {
    return SplitCrLfLines(ReadFileBytes(this->config.OrderLogFile));
  }
};

}  // namespace vendaric
