// Taking the rights of the board's user for a sysop's tool run as root:
// `check` tests every file with them, `notify-test` runs the notification
// program with them, as the door would when the board starts it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace vendaric {

struct BoardUser {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};

/// The user of that name on this system, if there is one.
std::optional<BoardUser> UserNamed(const std::string& name);

/// "user bbs (uid 1001, gid 1001)", for the tools' headings.
std::string UserWords(const BoardUser& user);

/// When this process runs as root: the owner of `folder` when that is
/// another user with a name on this system (the board's user, who owns the
/// shop); nothing otherwise.
std::optional<BoardUser> FolderOwnerForRoot(const std::string& folder);

/// Runs `work` with the user's rights: its groups (initgroups), its group and
/// its uid, in a child whose report is copied to `out` and whose status is
/// returned. As that user already, `work` runs here. Only root may take
/// another user's rights; otherwise, or when the rights cannot be taken, `tool`
/// ("vendaric check") says so on `err` and the status is 2.
int RunWithRightsOf(const BoardUser& user, const std::string& tool,
                    const std::function<int(std::ostream&)>& work, std::ostream& out, std::ostream& err);

}  // namespace vendaric
