// The sysop's tools for sealed card numbers: `vendaric keygen`, which makes
// the key pair, and `vendaric seal`, which seals the clear cards of a log.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vendaric {

/// The tool's synopsis: its usage line after "vendaric ", and its line in the door's list of tools.
inline constexpr char kSealSynopsis[] = "seal --key KEYFILE.pub [LOG]";

/// The tool's synopsis: its usage line after "vendaric ", and its line in the door's list of tools.
inline constexpr char kKeygenSynopsis[] = "keygen KEYFILE";

/// `vendaric keygen KEYFILE`: the secret key in KEYFILE (0600), the public
/// key in KEYFILE.pub; refused when either exists.
int RunKeygen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// `vendaric seal --key KEYFILE.pub [LOG]`: every clear card of the log and
/// its side files sealed in place, every other byte kept.
int RunSeal(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vendaric
