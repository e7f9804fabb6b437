// The real kit over its own small configuration, in memory and on a manual clock.
#include "support/kit_fixture.h"

#include "startup/run_door.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "doorkit/kit/ansi_door_kit.h"

namespace vendaric {

// Wires the kit to files in a temporary folder, an in-memory line and a manual clock, so a test
// can call it one step at a time. Construction writes the configuration, opens the local screen's
// file and installs the trap when asked; Start then sets the kit values and calls DoorStart. What
// the kit sends collects in the line's output, and the line's marks, one per chunk read, cut that
// output into the stretches that ScreenBefore and SentBefore work from.
KitFixture::KitFixture(KitSetup setup) : setup_(std::move(setup)) {
  folder_.Write("vendaric.cfg", "\"\"\r\n" + setup_.connection + "\r\n" +
                                    std::to_string(setup_.idle_minutes) + "\r\n" + setup_.charset +
                                    "\r\n");
  const std::string local = folder_.File("local-screen.txt");
  local_fd_ = ::open(local.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (local_fd_ < 0) throw std::runtime_error("cannot open the local screen's file");

  auto line = std::make_unique<MeteredLine>(clock);
  // Taken before the move below empties `line`; the environment owns the object from then on.
  line_ = line.get();
  KitEnvironment environment;
  environment.clock = &clock;
  environment.line = std::move(line);
  environment.local_fd = local_fd_;
  std::vector<std::string> args;
  if (!setup_.drop_file.empty()) {
    args = {"-D", folder_.Write(setup_.drop_file_name, setup_.drop_file)};
  }
  args.insert(args.end(), setup_.args.begin(), setup_.args.end());
  args.push_back(folder_.File("vendaric.cfg"));
  kit_ = MakeAnsiDoorKit(vars, std::move(args), std::move(environment));
  door_ = std::make_unique<Door>(*kit_, vars, config, answers);
  if (setup_.trap) {
    trap_ = std::make_unique<ErrorTrap>(*door_);
    kit_->SetFailureHandler(trap_.get());
  }
}

KitFixture::~KitFixture() {
  // trap_ is declared after kit_ and so destroyed first; clearing the handler keeps the kit from
  // holding a dangling pointer meanwhile.
  kit_->SetFailureHandler(nullptr);
  if (local_fd_ >= 0) ::close(local_fd_);
}

void KitFixture::Start() {
  SetKitValues(vars);  // the values the door itself hands over
  kit_->DoorStart();
}

const VtermScreen& KitFixture::Screen() {
  const std::string& out = line_->Output();
  // The terminal keeps its state between calls, so only the bytes past fed_ go in.
  screen_.Feed(std::string_view(out).substr(fed_));
  fed_ = out.size();
  return screen_;
}

std::unique_ptr<VtermScreen> KitFixture::ScreenBefore(std::size_t k) const {
  auto screen = std::make_unique<VtermScreen>();
  const auto& marks = line_->Marks();
  const std::size_t end = k < marks.size() ? marks[k].output_bytes : line_->Output().size();
  screen->Feed(std::string_view(line_->Output()).substr(0, end));
  return screen;
}

std::string KitFixture::SentBefore(std::size_t k) const {
  const auto& marks = line_->Marks();
  const std::size_t end = k < marks.size() ? marks[k].output_bytes : line_->Output().size();
  // With marks at 10 and 25 and 40 bytes in all, k = 1 gives bytes 10 to 25, k = 2 gives 25 to 40,
  // and k = 3 gives an empty string.
  const std::size_t start = k == 0 ? 0 : k - 1 < marks.size() ? marks[k - 1].output_bytes : end;
  return line_->Output().substr(start, end - start);
}

std::string KitFixture::LocalOutput() const { return folder_.Read("local-screen.txt"); }

std::string KitFixture::WriteFile(const std::string& name, const std::string& contents) const {
  folder_.Write(name, contents);
  return name;
}

}  // namespace vendaric
