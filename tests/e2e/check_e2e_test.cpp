// `vendaric check` with the built binary, on what a sysop's first hour gets
// wrong: a configuration saved as UTF-16 or UTF-32, a misspelt setting in the
// head, a comma in the head, a setting given twice, a notification script the
// system cannot start; and, run as root, the truth about the board user's
// rights: the shop folder's owner is checked as, and what that user cannot do
// is a warning.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/board_harness.h"
#include "support/caller_view.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

// The configuration's line `number` (from 1) replaced by `text`.
void ReplaceLine(const ShopCopy& shop, int number, const std::string& text) {
  ReplaceFileLine(shop.Config(), number, text);
}

// The ASCII text in UTF-16 or UTF-32: each byte widened to `width` bytes.
std::string Widened(const std::string& text, int width, bool big_endian, const std::string& bom) {
  std::string out = bom;
  for (char c : text) {
    const std::string pad(static_cast<std::size_t>(width - 1), '\0');
    out += big_endian ? pad + c : c + pad;
  }
  return out;
}

std::string Script(const ShopCopy& shop, const std::string& name, const std::string& body) {
  shop.Write(name, body);
  chmod(shop.Path(name).c_str(), 0755);
  return name;
}

struct CheckCase {
  const char* what;
  std::function<void(const ShopCopy&)> edit;
  int status;
  std::string says;  ///< a line of the report, whole
};

TEST(CheckNames, WhatIsWrongIsNamedWhereItIs) {
  const CheckCase cases[] = {
      {"UTF-16 with a byte-order mark",
       [](const ShopCopy& s) { s.Write("vendaric.cfg", Widened(s.Read("vendaric.cfg"), 2, false, "\xFF\xFE")); },
       2, ": the door could not start (error 64): the file is saved in UTF-16 (little-endian), with a byte-order "
          "mark; the door reads a configuration as plain text, one byte a character: save it as code page 437 "
          "(or UTF-8) text"},
      {"UTF-16 big-endian without a mark",
       [](const ShopCopy& s) { s.Write("vendaric.cfg", Widened(s.Read("vendaric.cfg"), 2, true, "")); }, 2,
       ": the door could not start (error 64): the file is saved in UTF-16 (big-endian); "},
      {"UTF-32 without a mark",
       [](const ShopCopy& s) { s.Write("vendaric.cfg", Widened(s.Read("vendaric.cfg"), 4, false, "")); }, 2,
       ": the door could not start (error 64): the file is saved in UTF-32 (little-endian); "},
      {"a misspelt setting after the connection word",
       [](const ShopCopy& s) { ReplaceLine(s, 2, "AUTO NOTIFIY=notify.sh"); }, 2,
       "vendaric.cfg: line 2: the head's connection field \"AUTO NOTIFIY=notify.sh\" names NOTIFIY=, which is no "
       "setting the head knows: after the connection word come LOG=FILE and NOTIFY=PROGRAM (or NOTIFY ALL=, "
       "NOTIFY FULL=, NOTIFY ALL FULL=)"},
      {"a comma in the head", [](const ShopCopy& s) { ReplaceLine(s, 2, "AUTO, LOG=act.log"); }, 2,
       "vendaric.cfg: line 2: a comma ends the head's connection at \"AUTO\", so \"LOG=act.log\" is read as the "
       "idle minutes"},
      {"the notification program named twice",
       [](const ShopCopy& s) {
         ReplaceLine(s, 2, "AUTO NOTIFY=" + Script(s, "a.sh", "#!/bin/sh\n") + " LOG=act.log NOTIFY ALL=" +
                               Script(s, "b.sh", "#!/bin/sh\n"));
       },
       1, "  line 2: connection: NOTIFY= is given more than once; the door takes the last one, \"b.sh\", and "
          "ignores the others"},
      {"the activity log named twice", [](const ShopCopy& s) { ReplaceLine(s, 2, "AUTO LOG=a.log LOG=b.log"); }, 1,
       "  line 2: connection: LOG= is given more than once; the door takes the last one, \"b.log\", and ignores "
       "the others"},
      {"a notification script saved with CR LF",
       [](const ShopCopy& s) { ReplaceLine(s, 2, "AUTO NOTIFY=" + Script(s, "n.sh", "#!/bin/sh\r\ncat\r\n")); }, 1,
       "the notification program \"n.sh\" cannot be started (its first line \"#!/bin/sh\" ends in a CR (it was saved with CR LF line "
       "ends), so the system looks for an interpreter named \"/bin/sh\\r\", which is not there; save it with LF "
       "line ends): no program hears of the orders; vendaric notify-test runs it once"},
      {"a notification script whose interpreter is not there",
       [](const ShopCopy& s) {
         ReplaceLine(s, 2, "AUTO NOTIFY=" + Script(s, "n.py", "#!/usr/bin/python9 -u\nprint()\n"));
       },
       1, "the notification program \"n.py\" cannot be started (its interpreter \"/usr/bin/python9\", named on its first line, cannot be "
          "started: No such file or directory): no program hears of the orders"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    ShopCopy shop;
    c.edit(shop);
    const ToolRun run = RunTool(shop.Folder(), {"check", "vendaric.cfg"});
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
  }
}

// Every file of the shop given to `owner`, the shop's folder readable by all.
void GiveShopTo(const ShopCopy& shop, const passwd& owner) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(shop.Folder())) {
    ASSERT_EQ(lchown(entry.path().c_str(), owner.pw_uid, owner.pw_gid), 0);
  }
  ASSERT_EQ(chown(shop.Folder().c_str(), owner.pw_uid, owner.pw_gid), 0);
  ASSERT_EQ(chmod(shop.Folder().c_str(), 0755), 0);
}

// Run as root without --user, check takes the rights of the shop folder's
// owner and says so: a log folder that user cannot write is a warning and
// the status 1, where root alone would find nothing.
TEST(CheckAsRoot, ChecksAsTheShopFoldersOwnerAndFailsWhatThatUserCannotDo) {
  if (geteuid() != 0) GTEST_SKIP() << "taking another user's rights needs root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  ShopCopy shop;
  ASSERT_EQ(mkdir(shop.Path("logs").c_str(), 0755), 0);
  std::string cfg = shop.Read("vendaric.cfg");
  cfg.replace(cfg.find("\norders.log\r"), 12, "\nlogs/orders.log\r");
  shop.Write("vendaric.cfg", cfg);
  GiveShopTo(shop, *nobody);
  // The sysop made the log folder as root and left it so.
  ASSERT_EQ(chown(shop.Path("logs").c_str(), 0, 0), 0);
  const std::string header = "Checked with the rights of user nobody (uid " + std::to_string(nobody->pw_uid) +
                             ", gid " + std::to_string(nobody->pw_gid) +
                             "), the owner of the shop's folder; --user NAME checks as another.\n";
  const ToolRun run = RunTool("/", {"check", shop.Config()});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(run.out.rfind(header, 0), 0u) << run.out;
  EXPECT_NE(run.out.find("order log: the door cannot create the log in \"" + shop.Path("logs") +
                         "\": Permission denied (error 70 at the first order)"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("Run as root"), std::string::npos) << run.out;
  // Once the board's user owns the folder, nothing is left to warn of.
  ASSERT_EQ(chown(shop.Path("logs").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  const ToolRun mended = RunTool("/", {"check", shop.Config()});
  EXPECT_EQ(mended.status, 0) << mended.out;
  EXPECT_NE(mended.out.find("\nNo warnings: "), std::string::npos) << mended.out;
}

// With --user, the activity log is tested with the board user's rights too:
// a log the user cannot write, or a folder it cannot create one in.
TEST(CheckAsRoot, TheUsersRightsAreTestedOnTheActivityLog) {
  if (geteuid() != 0) GTEST_SKIP() << "taking another user's rights needs root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  struct Case {
    const char* what;
    std::string log;      ///< LOG= in the head
    bool exists;          ///< the log is there already, root's and 0600
    std::string says;
  };
  const Case cases[] = {
      {"a log the user cannot write", "activity.log", true,
       "line 2: connection: the door cannot write the activity log \"%/activity.log\": Permission denied: the "
       "door keeps none"},
      {"a folder the user cannot create it in", "logs/activity.log", false,
       "line 2: connection: the door cannot create the activity log in \"%/logs\": Permission denied: the door "
       "keeps none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShopCopy shop;
    ASSERT_EQ(mkdir(shop.Path("logs").c_str(), 0755), 0);
    ReplaceLine(shop, 2, "AUTO LOG=" + c.log);
    GiveShopTo(shop, *nobody);
    ASSERT_EQ(chown(shop.Path("logs").c_str(), 0, 0), 0);
    if (c.exists) {
      shop.Write(c.log, "");
      ASSERT_EQ(chmod(shop.Path(c.log).c_str(), 0600), 0);
    }
    std::string says = c.says;
    says.replace(says.find('%'), 1, shop.Folder());
    const ToolRun run = RunTool("/", {"check", "--user", "nobody", shop.Config()});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(says), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace vendaric
