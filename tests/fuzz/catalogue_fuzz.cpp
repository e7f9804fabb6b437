// The catalogue's screens drawn from any configuration and walked with any
// keys, on the fake kit: whatever a file holds, start-up and every menu end
// the call with an exit status, never a crash.
//
// The orders the keys place go to the order log the configuration names. The
// door runs with a scratch folder of the target's own as its working folder,
// and only a configuration whose log lies inside it (a relative name without
// "..") is taken, so a run never writes into the folder it was started from or
// anywhere else. Between runs the working folder is the one the fuzzer was
// started in, where its corpus and findings go; give it absolute paths
// (as scripts/run-fuzz.sh does) so a finding's input is kept whatever the
// folder at the moment of the crash.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "startup/run_door.h"
#include "support/fake_door_kit.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

// The scratch folder as the working folder for as long as it lives.
class InScratchFolder {
 public:
  InScratchFolder() : back_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    static const TempFolder scratch;
    if (back_ < 0 || chdir(scratch.Path().c_str()) != 0) std::abort();
  }
  ~InScratchFolder() {
    if (fchdir(back_) != 0) std::abort();
    close(back_);
  }
  InScratchFolder(const InScratchFolder&) = delete;
  InScratchFolder& operator=(const InScratchFolder&) = delete;

 private:
  int back_;
};

}  // namespace
}  // namespace vendaric

// The input: a count of keys (up to 15), the keys (each a piece of up to 4
// bytes), then the configuration's program fields.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vendaric;
  FuzzBytes input(data, size);
  DoorVars vars;
  FakeDoorKit kit{vars};
  const int keys = input.Byte() % 16;
  for (int k = 0; k < keys; ++k) kit.keys.emplace_back(input.Piece(4));
  kit.config_text = std::string(input.Rest());
  const std::string log = ReadLikeStartup(kit.config_text).config.OrderLogFile;
  if (log.starts_with('/') || log.find("..") != std::string::npos) return -1;
  CatalogueConfig config;
  AnswerSlots answers;
  Door door{kit, vars, config, answers};
  int status;
  {
    InScratchFolder scratch;
    status = RunDoor(door);
  }
  if (status < 0 || status > 255) FailIf("exit status " + std::to_string(status), "the catalogue");
  return 0;
}
