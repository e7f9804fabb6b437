// A whole call of the example shop on the real kit over the in-memory line,
// with any keys in any chunks: the call ends with a status of its own, every
// write is valid for the caller's wire, and an order saved or cut short holds
// no control byte outside its line ends.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "support/kit_session.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

// The example shop copied once for each character set, and a plain caller's
// drop file beside it.
struct Shops {
  TempFolder cp437_folder, utf8_folder;
  std::string cp437 = CopyExampleShopWithCharset(cp437_folder, "CP437");
  std::string utf8 = CopyExampleShopWithCharset(utf8_folder, "UTF8");
  std::string plain_drop =
      cp437_folder.Write("DOOR.SYS", SampleDoorSys("Ada Lovelace", "555-0100", "3600", "60", "NG"));
};

Shops& TheShops() {
  static Shops shops;
  return shops;
}

}  // namespace
}  // namespace vendaric

// The input: flags (bit 0 UTF-8, bit 1 raw telnet, bit 2 a caller without
// ANSI), then the caller's chunks (each a length byte and its bytes).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vendaric;
  Shops& shops = TheShops();
  const CallerInput input = ReadCallerInput(data, size);
  const bool utf8 = input.Flag(0), telnet = input.Flag(1), plain = input.Flag(2);
  const std::string config = utf8 ? shops.utf8 : shops.cp437;
  std::vector<std::string> args = {"-L", config};
  if (plain) args.insert(args.begin(), {"-D", shops.plain_drop});
  if (telnet) args.insert(args.begin(), "-T");
  const std::string log = std::filesystem::path(config).parent_path() / "orders.log";
  std::filesystem::remove(log);
  int status = 0;
  {
    KitSession session(args);
    session.Keys(std::vector<std::string>(input.chunks.begin(), input.chunks.end()));
    status = session.Run();
    const Wire wire{!plain, utf8};
    for (const std::string& write : session.Line().Writes()) {
      FailIf(WireFault(telnet ? TelnetData(write) : write, wire), "the call's output");
    }
  }
  if (status != 0) FailIf("exit status " + std::to_string(status), "the call");
  FailIf(StoredTextFault(ReadFileBytes(log)), "the order log");
  return 0;
}
