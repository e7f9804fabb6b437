// Line input editing on the real kit over the in-memory line: any keys, in any
// chunks, at every kind of line input. The answer keeps to its kind's length
// and characters, and every write is valid for the caller's wire.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "doorkit/kit/ansi_door_kit.h"
#include "errors/error_trap.h"
#include "fuzz/fuzz_support.h"
#include "startup/run_door.h"
#include "support/metered_line.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

// The kit's own head, one configuration per character set, written once.
struct Configurations {
  TempFolder folder;
  std::string cp437 = folder.Write("cp437.cfg", "\"\"\r\nLOCAL\r\n0\r\nCP437\r\n");
  std::string utf8 = folder.Write("utf8.cfg", "\"\"\r\nLOCAL\r\n0\r\nUTF8\r\n");
  int local_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
};

const Configurations& Files() {
  static const Configurations files;
  return files;
}

bool IsDateCharacter(char c) { return (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.'; }
bool IsPhoneCharacter(char c) {
  return (c >= '0' && c <= '9') || std::string_view(" -()+.xX/").find(c) != std::string_view::npos;
}
bool IsPrintable(char c) {
  const auto b = static_cast<std::uint8_t>(c);
  return (b >= 0x20 && b < 0x7F) || (b >= 0x80 && b < 0xFF);
}

// Runs one line input of the kind `op` names; checks the answer it leaves.
void InputOne(DoorKit& kit, DoorVars& vars, std::uint8_t op) {
  std::size_t limit = 0;
  bool (*accepts)(char) = IsPrintable;
  switch (op % 4) {
    case 0: {
      const std::int16_t asked = static_cast<std::int16_t>(op / 4) - 2;
      kit.InputLine(asked);
      limit = asked >= 1 && asked <= 255 ? static_cast<std::size_t>(asked) : 60;
      break;
    }
    case 1:
      kit.InputKind101(), limit = 60;
      break;
    case 2:
      kit.InputKind104(), limit = 20, accepts = IsPhoneCharacter;
      break;
    default:
      kit.InputKind105(), limit = 10, accepts = IsDateCharacter;
      break;
  }
  if (vars.DoorKey.size() > limit) FailIf("an answer past its limit", "line input");
  for (char c : vars.DoorKey) {
    if (!IsPrintable(c) || !accepts(c)) FailIf("a character the input does not take", "line input");
  }
}

}  // namespace
}  // namespace vendaric

// The input: flags (bit 0 UTF-8, bit 1 masked input, bit 2 raw telnet), the
// kinds of input in a piece, then the caller's chunks (each a length byte and
// its bytes). The inputs run one after another until the chunks are used up.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vendaric;
  const CallerInput input = ReadCallerInput(data, size, 16);
  const std::string_view ops = input.header;
  ManualClock clock;
  auto owned = std::make_unique<MeteredLine>(clock);
  MeteredLine& line = *owned;
  line.HangUpWhenDone();
  for (std::string_view chunk : input.chunks)
    line.AddInput(std::string(chunk), Millis{(input.flags >> 3) * 100});
  KitEnvironment environment;
  environment.clock = &clock;
  environment.line = std::move(owned);
  environment.local_fd = Files().local_fd;
  std::vector<std::string> args = {"-L", input.Flag(0) ? Files().utf8 : Files().cp437};
  if (input.Flag(2)) args.insert(args.begin(), "-T");
  DoorVars vars;
  auto kit = MakeAnsiDoorKit(vars, args, std::move(environment));
  CatalogueConfig config;
  AnswerSlots answers;
  Door door{*kit, vars, config, answers};
  ErrorTrap trap(door);
  kit->SetFailureHandler(&trap);
  SetKitValues(vars);
  vars.KitSetting2 = input.Flag(1) ? 1 : 0;
  try {
    kit->DoorStart();
    for (std::size_t k = 0; k < 256 && !line.InputDone(); ++k) {
      InputOne(*kit, vars, ops.empty() ? 0 : static_cast<std::uint8_t>(ops[k % ops.size()]));
    }
  } catch (const DoorExited&) {
  }
  const Wire wire{true, input.Flag(0)};
  for (const std::string& write : line.Writes()) {
    FailIf(WireFault(input.Flag(2) ? TelnetData(write) : write, wire), "line input's output");
  }
  kit->SetFailureHandler(nullptr);
  return 0;
}
