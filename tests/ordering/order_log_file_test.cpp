// The verdict on an order log's name: each kind of name gives its error
// number and reason, and the door, deciding on the file it opened, says the
// same of a file as the sysop's check, deciding on its name.
#include "ordering/order_log_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "doorkit/base/dos_errors.h"
#include "doorkit/base/path_name.h"
#include "ordering/record_layout.h"
#include "support/order_session.h"
#include "support/temp_folder.h"

namespace vendaric {
namespace {

// Made from the door's own constant, so the test files follow the line that real records open
// with. As a std::string it can be joined with a line end.
const std::string kRule(kOrderRuleLine);
// Written out in full, so that a change to the wording the sysop reads has to be made here as
// well.
const std::string kNotOrderRecords =
    "not an order log (its first line is not the line of 74 asterisks that opens every order record), so no "
    "order is written to it";

// Facts for a name that could not be opened because nothing is there. The other arguments tell the
// outcomes apart: a link without a target, no folder, a folder that refuses a new file, or, with
// create_error 0, a log the door can create.
OrderLogFacts Missing(bool link, bool folder, int create_error = 0) {
  OrderLogFacts facts;
  facts.open_error = ENOENT;
  facts.name_is_link = link;
  facts.folder_exists = folder;
  facts.create_error = create_error;
  return facts;
}

// Facts for an open that failed for another reason than a missing file. The error alone decides,
// so the other facts keep their defaults.
OrderLogFacts Unreachable(int error) {
  OrderLogFacts facts;
  facts.open_error = error;
  return facts;
}

// Facts for a file that was opened. std::nullopt says that no content was read, as for a FIFO or a
// write-only log, which is not the same as "", a file read and found empty.
OrderLogFacts Found(mode_t mode, std::optional<std::string> first_bytes) {
  OrderLogFacts facts;
  facts.mode = mode;
  facts.first_bytes = std::move(first_bytes);
  return facts;
}

// error is the door's own number and system_error the errno behind it. The latter is 0 where the
// facts and no failed call decide, as for a FIFO or for a dangling link, although its open gave
// ENOENT.
struct VerdictCase {
  const char* what;
  OrderLogFacts facts;
  OrderLogFault fault;
  int error;
  int system_error;
  std::string reason;
};

// Several rows fix the order of the checks: a letter with mode 0604 is refused for its mode, and
// only the 0600 one for its content. The reason shows the permission bits as four octal digits, so
// 02640 appears as 2640 without the file type.
TEST(OrderLogVerdict, EachKindOfNameGivesItsNumberAndReason) {
  const VerdictCase cases[] = {
      {"no file yet: the door creates it", Missing(false, true), OrderLogFault::None, 0, 0, ""},
      {"a link to nothing", Missing(true, true), OrderLogFault::DanglingLink, 53, 0, "not found"},
      {"a missing folder", Missing(false, false), OrderLogFault::NoFolder, 76, ENOENT,
       "No such file or directory"},
      {"a folder closed to the door", Missing(false, true, EACCES), OrderLogFault::CannotCreate, 70, EACCES,
       "Permission denied"},
      {"a folder on a read-only disk", Missing(false, true, EROFS), OrderLogFault::CannotCreate, 70, EROFS,
       "Read-only file system"},
      {"a link loop", Unreachable(ELOOP), OrderLogFault::Unreachable, 75, ELOOP,
       "Too many levels of symbolic links"},
      {"a folder in its place", Unreachable(EISDIR), OrderLogFault::Unreachable, 75, EISDIR, "Is a directory"},
      {"a file the door may not write", Unreachable(EACCES), OrderLogFault::Unreachable, 70, EACCES,
       "Permission denied"},
      {"a FIFO", Found(S_IFIFO | 0600, std::nullopt), OrderLogFault::NotPlainFile, 75, 0, "not a plain file"},
      {"a device others can read", Found(S_IFCHR | 0666, std::nullopt), OrderLogFault::NotPlainFile, 75, 0,
       "not a plain file"},
      {"a log others can read", Found(S_IFREG | 0644, kRule + "\r\n"), OrderLogFault::ReadableByOthers, 70, 0,
       "can be read by others (mode 0644); it holds card numbers, so no order is written to it until only its "
       "owner can read it (chmod 600)"},
      {"a log its group can read, set-group-id", Found(S_IFREG | 02640, ""), OrderLogFault::ReadableByOthers,
       70, 0,
       "can be read by others (mode 2640); it holds card numbers, so no order is written to it until only its "
       "owner can read it (chmod 600)"},
      {"a letter, readable by others: the mode is told first", Found(S_IFREG | 0604, "Dear sysop\r\n"),
       OrderLogFault::ReadableByOthers, 70, 0,
       "can be read by others (mode 0604); it holds card numbers, so no order is written to it until only its "
       "owner can read it (chmod 600)"},
      {"a private letter", Found(S_IFREG | 0600, "Dear sysop\r\n"), OrderLogFault::NotOrderLog, 75, 0,
       kNotOrderRecords},
      {"a private order log", Found(S_IFREG | 0600, kRule + "\r\n"), OrderLogFault::None, 0, 0, ""},
      {"an empty private log", Found(S_IFREG | 0600, ""), OrderLogFault::None, 0, 0, ""},
      {"a private log the door may write but not read", Found(S_IFREG | 0200, std::nullopt),
       OrderLogFault::None, 0, 0, ""},
  };
  for (const VerdictCase& c : cases) {
    // Names the row in the output of a failed check, since all rows run inside one test.
    SCOPED_TRACE(c.what);
    const OrderLogVerdict v = JudgeOrderLog(c.facts);
    EXPECT_EQ(v.fault, c.fault);
    EXPECT_EQ(v.error_number, c.error);
    EXPECT_EQ(v.system_error, c.system_error);
    EXPECT_EQ(v.reason, c.reason);
  }
}

// A real name in a folder; the configured log is always the folder's name `log`.
struct FileCase {
  const char* what;
  const char* log;
  // A plain function pointer, so the lambdas below cannot capture anything and get the folder as
  // their argument.
  void (*arrange)(const TempFolder& folder);
  int error;
};

const FileCase kFileCases[] = {
    {"a log others can read", "orders.log",
     [](const TempFolder& f) {
       WriteFileBytes(f.File("orders.log"), kRule + "\r\n");
       // Set after the file is written, because the mode of a new file depends on the umask of
       // whoever runs the tests.
       chmod(f.File("orders.log").c_str(), 0644);
     },
     70},
    {"a link to a log its group can read", "orders.log",
     [](const TempFolder& f) {
       // Empty content would be accepted in a log, so the mode of the target is the only reason
       // for refusal, and it has to be found through the link.
       WriteFileBytes(f.File("target.log"), "");
       chmod(f.File("target.log").c_str(), 0640);
       if (symlink("target.log", f.File("orders.log").c_str()) != 0) ADD_FAILURE();
     },
     70},
    {"a private letter", "orders.log",
     [](const TempFolder& f) {
       WriteFileBytes(f.File("orders.log"), "Thank you for your order!\r\n");
       // Private on purpose: the mode is judged before the content, and a mode open to others
       // would give 70 here and not 75.
       chmod(f.File("orders.log").c_str(), 0600);
     },
     75},
    {"a FIFO", "orders.log", [](const TempFolder& f) { mkfifo(f.File("orders.log").c_str(), 0600); }, 75},
    {"a folder", "orders.log", [](const TempFolder& f) { mkdir(f.File("orders.log").c_str(), 0700); }, 75},
    {"a link loop", "orders.log",
     [](const TempFolder& f) {
       // The link names itself, so following it ends in ELOOP.
       if (symlink("orders.log", f.File("orders.log").c_str()) != 0) ADD_FAILURE();
     },
     75},
    {"a dangling link", "orders.log",
     [](const TempFolder& f) {
       // The target is never made, but its folder exists. That gives 53, not the 76 of a missing
       // folder, and the door does not create the target through the link.
       if (symlink("gone.log", f.File("orders.log").c_str()) != 0) ADD_FAILURE();
     },
     53},
    {"a missing folder", "nowhere/orders.log", [](const TempFolder&) {}, 76},
};

class OrderLogVerdictOnFile : public ::testing::TestWithParam<FileCase> {};

// The door decides on the descriptor it opened, the check on the name: both
// end in the same verdict, so the sysop is told beforehand what the door says.
TEST_P(OrderLogVerdictOnFile, TheDoorRefusesAsTheCheckSays) {
  const FileCase& c = GetParam();
  OrderSession<> s;
  s.config.QuestionCount = 1;
  s.SetQuestion(1, "Your name?", "40");
  s.config.OrderLogFile = s.folder.File(c.log);
  c.arrange(s.folder);
  // Taken before the door runs, so the check and the door judge the name in the same state.
  const OrderLogVerdict checked = JudgeOrderLog(OrderLogFactsAt(s.config.OrderLogFile));
  EXPECT_EQ(checked.error_number, c.error);
  // Keys for a complete, saved order, so the visit does not end early because the caller declined.
  s.kit.keys = {"y", "Bob", "y", " "};
  const auto exited = s.Run();
  ASSERT_TRUE(exited);
  // The door leaves with the verdict's error number as its exit code.
  EXPECT_EQ(exited->exit_code, c.error);
  // Compared with the reason the check gave and not with a fixed text, which ties the two
  // together. It must also be the only local line.
  EXPECT_EQ(s.kit.local_lines,
            std::vector<std::string>{"vendaric: " + s.config.OrderLogFile + ": " + checked.reason});
}

INSTANTIATE_TEST_SUITE_P(Table, OrderLogVerdictOnFile, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return CaseName(info.index, info.param.what); });

TEST(OrderLogVerdictOnFile, ANameTheDoorWillUseHasNoFault) {
  TempFolder folder;
  const std::string log = folder.File("orders.log");
  EXPECT_EQ(JudgeOrderLog(OrderLogFactsAt(log)).fault, OrderLogFault::None);  // no file yet
  WriteFileBytes(log, kRule + "\r\n stamp\r\n");
  // Without this the mode left by the umask could let others read the file, and the verdict would
  // be ReadableByOthers.
  chmod(log.c_str(), 0600);
  const OrderLogFacts facts = OrderLogFactsAt(log);
  // The file is short enough to be held whole, and its line ends come back unchanged as CR LF.
  EXPECT_EQ(facts.first_bytes, kRule + "\r\n stamp\r\n");
  EXPECT_EQ(JudgeOrderLog(facts).fault, OrderLogFault::None);
  EXPECT_EQ(FolderOf(log), folder.Path());
  // A name without a slash lies in the current folder. One directly under the root keeps its
  // slash, as cutting it off would leave no path at all.
  EXPECT_EQ(FolderOf("orders.log"), ".");
  EXPECT_EQ(FolderOf("/orders.log"), "/");
}

// The side files beside the log, for the shown-file guard and the readers:
// the log's name, ".node" and a number, then at most "." and a number; no
// other name beside the log. The numbers come back as their digits stand.
TEST(ShownOrderLog, SideFileNamesAreTheLogsNodeForms) {
  const struct {
    const char* name;
    const char* node;    ///< nullptr: not a side file
    const char* number;
  } cases[] = {
      {"orders.log.node3", "3", ""},      {"orders.log.node0", "0", ""},     {"orders.log.node12.2", "12", "2"},
      {"orders.log.node3.0", "3", "0"},   {"orders.log.node007.10", "007", "10"},
      {"orders.log", nullptr, ""},        {"orders.log.node", nullptr, ""},  {"orders.log.node3.", nullptr, ""},
      {"orders.log.node.2", nullptr, ""}, {"orders.log.node3.bak", nullptr, ""},
      {"orders.log.node2.1.1", nullptr, ""}, {"orders.log.1", nullptr, ""}, {"xorders.log.node3", nullptr, ""},
      {"orders.log.nodeA", nullptr, ""},  {"orders.lognode3", nullptr, ""},
  };
  for (const auto& c : cases) {
    const auto numbers = SideFileNumbersOf("orders.log", c.name);
    ASSERT_EQ(numbers.has_value(), c.node != nullptr) << c.name;
    if (numbers) {
      EXPECT_EQ(numbers->node, c.node) << c.name;
      EXPECT_EQ(numbers->number, c.number) << c.name;
    }
  }
  EXPECT_FALSE(SideFileNumbersOf("", ".node3"));
}

// The identity check needs no particular bytes: a log whose first record was
// cut in its stamp line is caught as the log, its side file as a side file,
// while a file of the same bytes elsewhere is the sysop's own.
TEST(ShownOrderLog, TheLogAndItsSideFilesAreKnownByIdentity) {
  TempFolder folder;
  const std::string cut = kRule + "\r\n 01-0";
  const std::string log = folder.Write("orders.log", cut);
  folder.Write("orders.log.node4.1", cut);
  folder.Write("notes.txt", cut);
  const auto identity = [](const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return FileIdentity{info.st_dev, info.st_ino};
  };
  EXPECT_EQ(OrderLogShownRefusal(log, identity(log), cut), "it is the order log " + log);
  EXPECT_EQ(OrderLogShownRefusal(log, identity(folder.File("orders.log.node4.1")), cut),
            "it is the order log's side file " + folder.File("orders.log.node4.1"));
  EXPECT_EQ(OrderLogShownRefusal(log, identity(folder.File("notes.txt")), cut), "");
  // No log named: only the bytes tell.
  const std::string record = OrderLogBytes(OrderRecordHeader({2026, 1, 3, 12, 0, 0}, "Ada", "555"));
  EXPECT_EQ(OrderLogShownRefusal("", identity(folder.File("notes.txt")), record),
            "it opens as an order record does (a copy of an order log)");
}

}  // namespace
}  // namespace vendaric
