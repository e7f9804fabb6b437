// `vendaric orders --follow` on pipes.
#include "support/follow_tool.h"

#include <signal.h>

namespace vendaric {

using std::chrono::milliseconds;

// Runs the order-log follower as a child on pipes, its working folder set to the test's so that
// the bare name orders.log is found there. One BoardSession carries the run: the waits read
// through it, and Stop ends it.
FollowTool::FollowTool(const TempFolder& folder, std::vector<std::string> options) {
  DoorLaunch launch;
  launch.stdio = DoorLaunch::Stdio::Pipes;
  launch.cwd = folder.Path();
  launch.args = {"orders", "orders.log", "--follow"};
  launch.args.insert(launch.args.end(), options.begin(), options.end());
  session_ = std::make_unique<BoardSession>(launch);
}

bool FollowTool::Shows(const std::string& text, milliseconds limit) { return session_->ReadUntilText(text, limit); }

bool FollowTool::Says(const std::string& text) {
  // Standard error is fetched afresh at each check, because the text may come later.
  return session_->ReadUntil([&] { return session_->Stderr().find(text) != std::string::npos; }, milliseconds(5000));
}

int FollowTool::Stop(int signal) {
  kill(session_->Pid(), signal);
  return session_->WaitExit(milliseconds(5000));
}

}  // namespace vendaric
