// `vendaric new DIR`: writes the new shop's files into an empty folder.
#include "tools/new_shop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "doorkit/base/path_name.h"
#include "doorkit/base/write_all.h"
#include "doorkit/kit/door_kit.h"
#include "tools/tool_args.h"

namespace vendaric {

namespace {

// Goes to the normal output when help is asked for, and to the error output after a misuse
// message.
constexpr ToolUsage kNewUsage{kNewSynopsis,
    "Writes a small working shop into DIR, which must be empty or not yet exist:\n"
    "a configuration with two departments, item files (one of them ANSI), the\n"
    "order form's introduction and closing files, and questions of the common kinds.\n"};

// Creates the file, never over an existing one; "" or what went wrong.
std::string WriteNewFile(const std::string& path, const std::string& bytes) {
  // O_EXCL makes the open fail if the name exists, even as a symbolic link, so a file that appears
  // after the folder was checked is not overwritten.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  const int error = WriteAll(fd, bytes);
  if (error != 0) {
    // The write's error is already held in `error`, so this close cannot replace the reason
    // reported.
    close(fd);
    return std::strerror(error);
  }
  // Some file systems report a failed write only at close, so a failing close counts as a failed
  // file.
  return close(fd) == 0 ? "" : std::strerror(errno);
}

// The folder made when missing; "" when it is there and empty.
std::string PrepareFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  // With an error code passed in, these calls report failures through it instead of throwing.
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    if (!fs::create_directories(dir, ec)) return "cannot make the folder: " + ec.message();
    return "";
  }
  if (!fs::is_directory(dir, ec)) return "is not a folder";
  // is_empty also gives false when the folder cannot be read; ec tells that case from a folder
  // that holds something.
  if (!fs::is_empty(dir, ec)) return ec ? ec.message() : "is not empty: give a new or an empty folder";
  return "";
}

// Stops at the first failure and leaves the files already written, so a second try on the same
// folder is refused as not empty until they are removed.
std::string WriteShop(const std::string& dir) {
  for (const ShopFile& file : NewShopFiles()) {
    const std::string path = dir + "/" + file.name;
    // The result is ignored because the second file of a sub-folder finds it already made. If the
    // folder is truly missing, creating the file fails next and reports it.
    if (const std::string sub = FolderPrefix(file.name); !sub.empty()) mkdir((dir + "/" + sub).c_str(), 0755);
    const std::string why = WriteNewFile(path, file.bytes);
    if (!why.empty()) return path + ": " + why;
  }
  return "";
}

// The file names and line numbers below are fixed text: a change to the files from NewShopFiles
// must be matched here.
void PrintNextSteps(const std::string& dir, std::ostream& out) {
  const std::string cfg = dir + "/vendaric.cfg";
  out << "A new shop is in " << dir << ":\n"
      << "  vendaric.cfg       the configuration: title, departments, items, order form\n"
      << "  items/             one file per item, plain text or ANSI (t-shirt.ans)\n"
      << "  order-intro.txt    shown before the order form's questions\n"
      << "  order-thanks.txt   shown after an order is saved\n"
      << "Edit next:\n"
      << "  1. vendaric.cfg, line 5: the catalogue's title; lines 8 and 10: the two departments.\n"
      << "  2. Each item: its name, its file in items/, and its switch (1 = off).\n"
      << "     A name that holds a comma goes in double quotes.\n"
      << "  3. The questions at the end: prompt, then answer type (101 text, 104 telephone,\n"
      << "     105 date, 107 card number, a number from 1 to " << DoorKit::kLongestLineLimit
      << " for a line of that length).\n"
      << "  4. The item files and the two order files: what your callers read.\n"
      << "Then:\n"
      << "  vendaric check " << cfg << "   what the door reads, and warnings\n"
      << "  vendaric -L " << cfg << "      try the shop on this terminal\n"
      << "Orders land in " << dir << "/orders.log, created readable by its owner only.\n";
}

}  // namespace

// Returns 0 for success or help, 2 for wrong arguments and 1 when the folder or a file fails.
int RunNew(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (WantsHelp(args)) {
    out << kNewUsage;
    return 0;
  }
  if (const std::string wrong = MisusedArguments(args, 1, "folder"); !wrong.empty()) {
    err << "vendaric new: " << wrong << "\n" << kNewUsage;
    return 2;
  }
  // Trailing slashes are dropped because paths are built with their own "/": "shop//" becomes
  // "shop", while "/" alone stays.
  std::string dir = args[0];
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // The reason is worded to follow the folder's name, as in "shop is not a folder"; WriteShop's
  // reasons already carry their path.
  if (const std::string why = PrepareFolder(dir); !why.empty()) {
    err << "vendaric new: " << dir << " " << why << "\n";
    return 1;
  }
  if (const std::string why = WriteShop(dir); !why.empty()) {
    err << "vendaric new: " << why << "\n";
    return 1;
  }
  PrintNextSteps(dir, out);
  return 0;
}

}  // namespace vendaric
