// The catalogue's screens drawn from any configuration and walked with any
// keys, on the fake kit: whatever a file holds, start-up and every menu end
// the call with an exit status, never a crash.
//
// The orders the keys place go to the order log the configuration names. The
// target works in a scratch folder of its own and takes only a configuration
// whose log lies inside it (a relative name without ".."), so a run never
// writes into the folder it was started from or anywhere else.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "startup/run_door.h"
#include "support/fake_door_kit.h"
#include "support/temp_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static vendaric::TempFolder scratch;
  if (chdir(scratch.Path().c_str()) != 0) std::abort();
  return 0;
}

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
  const int status = RunDoor(door);
  if (status < 0 || status > 255) FailIf("exit status " + std::to_string(status), "the catalogue");
  return 0;
}
