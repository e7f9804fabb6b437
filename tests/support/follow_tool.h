// `vendaric orders --follow` of the built binary, left running while an
// end-to-end test changes the log (a run to its end is RunTool, board_harness.h).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/board_harness.h"
#include "support/temp_folder.h"

namespace vendaric {

/// `vendaric orders orders.log --follow` and `options`, started in the folder.
class FollowTool {
 public:
  FollowTool(const TempFolder& folder, std::vector<std::string> options);
  /// Waits until standard output holds the text.
  bool Shows(const std::string& text, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  /// Waits until standard error holds the text.
  bool Says(const std::string& text);
  const std::string& Output() const { return session_->Output(); }
  std::string Stderr() { return session_->Stderr(); }
  BoardSession& Session() { return *session_; }
  /// Sends the signal and waits for the status.
  int Stop(int signal);

 private:
  std::unique_ptr<BoardSession> session_;
};

}  // namespace vendaric
