// The sysop's tools of the built binary as the end-to-end tests run them: one
// run to its end with its output and status, and `vendaric orders --follow`
// left running while the test changes the log.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/board_harness.h"
#include "support/temp_folder.h"

namespace vendaric {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

/// The binary with `args`, in `cwd`, on pipes, run to its end.
ToolRun RunTool(const std::string& cwd, const std::vector<std::string>& args);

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
  /// Sends the signal and waits for the status.
  int Stop(int signal);

 private:
  std::unique_ptr<BoardSession> session_;
};

}  // namespace vendaric
