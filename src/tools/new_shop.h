// `vendaric new DIR`: a small working shop in an empty folder, to start from.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vendaric {

/// The tool's synopsis: its usage line after "vendaric ", and its line in the door's list of tools.
inline constexpr char kNewSynopsis[] = "new DIR";

/// One file of the new shop: its name inside the shop's folder and its bytes.
struct ShopFile {
  std::string name;
  std::string bytes;
};

/// The files of the new shop: the configuration (vendaric.cfg), the order
/// form's two files and the items, one of them an ANSI picture.
std::vector<ShopFile> NewShopFiles();

/// The tool: `vendaric new DIR`. Refuses a folder that is not empty and never
/// overwrites a file.
int RunNew(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vendaric
