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

/// One visit to the real order form, its record appended to the log at `log`:
/// three questions (ship to, a card number of type 107, gift wrap) and the
/// caller's keys from the continue question on; sealed to `seal_key` when
/// one is named.
inline void VisitOrderForm(const std::string& log, const std::string& caller, std::vector<std::string> keys,
                           const std::string& seal_key = "") {
  OrderSession<> s;
  s.config.OrderLogFile = log;
  s.vars.CallerName = caller;
  s.vars.CallerPhone = "555-0100";
  s.SetQuestion(1, "Ship to?", "79");
  s.SetQuestion(2, "Card number?", "107");
  s.SetQuestion(3, "Gift wrap?", "102");
  s.config.QuestionCount = 3;
  s.kit.clock.SetLocal({2026, 12, 22, 9, 30, 0});
  if (!seal_key.empty()) s.kit.SetSealKeyFile(seal_key);
  for (std::string& key : keys) s.kit.keys.push_back(std::move(key));
  s.Run();
}

}  // namespace vendaric
