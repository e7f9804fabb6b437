// `vendaric keygen`: a key pair for sealing card numbers.
#include "tools/seal_tools.h"

#include "ordering/sealed_box.h"
#include "tools/sysop_tools.h"

namespace vendaric {

namespace {

constexpr char kKeygenUsage[] =
    "usage: vendaric keygen KEYFILE\n"
    "Makes a key pair for sealing card numbers: the secret key in KEYFILE (mode\n"
    "0600) and the public key in KEYFILE.pub. Neither file is written when either\n"
    "exists. The door needs only KEYFILE.pub (SEAL=KEYFILE.pub in the configuration's\n"
    "head, or --seal); keep KEYFILE off the board machine: only it opens the cards\n"
    "(vendaric orders --key KEYFILE). Exit status: 0 written, 1 a file could not\n"
    "be written or is there already, 2 a mistake on the command line.\n";

}  // namespace

int RunKeygen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (WantsHelp(args)) {
    out << kKeygenUsage;
    return 0;
  }
  if (const std::string misuse = MisusedArguments(args, 1, "key file"); !misuse.empty()) {
    err << "vendaric keygen: " << misuse << "\n" << kKeygenUsage;
    return 2;
  }
  const std::string& path = args[0];
  if (const std::string why = WriteKeyFiles(path); !why.empty()) {
    err << "vendaric keygen: " << why << "\n";
    return 1;
  }
  out << "The secret key is in " << path << " (only it opens sealed cards: keep it off the board machine),\n"
      << "the public key in " << path << ".pub (the door's SEAL= key).\n";
  return 0;
}

}  // namespace vendaric
