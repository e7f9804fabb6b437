// The test base for the real kit's own tests: one KitFixture per case, and the
// check that every wait of the session reached the caller in one write.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/kit_fixture.h"

namespace vendaric {

class KitTest : public testing::Test {
 protected:
  /// Builds the kit and runs DoorStart.
  KitFixture& Start(KitSetup setup = {}) {
    Build(std::move(setup));
    kit_->Start();
    return *kit_;
  }
  /// Builds the kit without starting it.
  KitFixture& Build(KitSetup setup = {}) {
    kit_ = std::make_unique<KitFixture>(std::move(setup));
    return *kit_;
  }

  void TearDown() override {
    if (kit_) {
      EXPECT_LE(kit_->Line().MostWritesBetweenReads(), 1) << "more than one write in a wait";
    }
  }

  std::unique_ptr<KitFixture> kit_;
};

/// The row of the terminal that holds the text, or 0.
inline int RowWith(const VtermScreen& screen, const std::string& text) {
  for (int r = 1; r <= screen.Rows(); ++r) {
    if (screen.Row(r).find(text) != std::string::npos) return r;
  }
  return 0;
}

/// Row r without its trailing blanks.
inline std::string Trimmed(const VtermScreen& screen, int r) {
  std::string row = screen.Row(r);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

}  // namespace vendaric
