// The detector of moved fields and the verdict on the order form's fields:
// every shape of shop the configuration allows reads as it stands and keeps
// ordering on, while a line lost or added anywhere before the ordering
// fields turns ordering off; and the order log may be no other named file.
#include "startup/ordering_trust.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "doorkit/base/field_file.h"
#include "doorkit/options/kit_options.h"
#include "startup/config_reader.h"
#include "startup/field_shift.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"
#include "tools/new_shop.h"

namespace vendaric {
namespace {

// Ends the read at the file's end, as the trap does while the configuration is read.
class EndAtEnd : public FailureHandler {
 public:
  TrapOutcome Handle(int) override { return TrapOutcome::EndConfigurationRead; }
};

struct ReadShop {
  std::vector<ReadField> fields;
  CatalogueConfig config;
};

// The configuration as the door reads it: the kit's head, then the program's fields.
ReadShop Read(const std::string& text) {
  // The kit's head must be taken off first, because both reads share one FieldFile and the
  // program's fields begin where the head stops. The four leading lines that Shop::Text writes are
  // that head, which is why the line tests below start at index 4, the title.
  ReadShop shop;
  FieldFile file;
  file.OpenText(text);
  EndAtEnd failures;
  ReadKitHead(file, failures, "vendaric.cfg");
  FieldCollector collector;
  // A text that runs out early leaves by this exception. The collector is declared outside the
  // try, so the fields gathered up to that point survive, and the end-of-read rules run on the
  // configuration whether the read was cut short or not.
  try {
    ReadConfigurationFields(file, failures, shop.config, &collector);
  } catch (const ConfigurationReadEnded&) {
  }
  ApplyEndOfReadRules(shop.config);
  shop.fields = std::move(collector.fields);
  return shop;
}

// No file is there: names are only compared.
std::optional<OrderingDistrust> Distrust(const ReadShop& shop, const std::vector<HeadFile>& head = {}) {
  return DistrustOfOrdering(shop.fields, shop.config, [](const std::string& n) { return "/nowhere/shop/" + n; },
                            head);
}

// A shop written field by field, one field a line: seven departments with
// ten items each, three empty departments, six questions.
struct Shop {
  std::string eol = "\r\n";
  std::string title = "Blue Heron Computer Supply", note = "Spring catalogue";
  std::string heading = "----- Departments -----", items_separator = "----- Items -----";
  std::array<std::string, 10> department;
  std::array<std::string, 10> department_switch;
  struct Item {
    std::string name, file, off;
  };
  std::array<std::array<Item, 10>, 10> items;
  std::array<std::string, 10> department_end;
  // In file order: introduction file, closing file, order log, ordering switch. Tests change these
  // by index, and "0" in the last place leaves ordering on.
  std::vector<std::string> ordering = {"order-intro.txt", "order-thanks.txt", "orders.log", "0"};
  std::string questions_separator = "----- Questions -----";
  // Entries go in pairs, so an even index is a question's text and the odd index after it is that
  // question's answer type. Index 11, for example, is the type of the sixth question.
  std::vector<std::string> questions = {"Your full name:", "101", "Daytime telephone number:", "104",
                                        "\"Address (street, city, ZIP):\"", "70", "What would you like?", "101",
                                        "Card number:", "107", "Card expiry date:", "105"};

  Shop() {
    for (int d = 0; d < 10; ++d) {
      const std::string n = std::to_string(d + 1);
      // An empty department still takes up its full share of lines, with a quoted empty name and
      // the switch at 1. Positions in the file therefore do not depend on how many departments are
      // in use.
      department[d] = d < 7 ? "Department " + n : "\"\"";
      department_switch[d] = d < 7 ? "0" : "1";
      department_end[d] = "----- End of department " + n + " -----";
      for (int i = 0; i < 10; ++i) {
        const std::string m = n + "-" + std::to_string(i + 1);
        items[d][i] = d < 7 ? Item{"Item " + m, "items/item-" + m + ".txt", "0"} : Item{"\"\"", "\"\"", "1"};
      }
    }
  }

  std::string Text() const {
    std::vector<std::string> lines = {"\"\"", "AUTO", "10", "AUTO", title, note, heading};
    for (int d = 0; d < 10; ++d) {
      lines.push_back(department[d]);
      lines.push_back(department_switch[d]);
    }
    lines.push_back(items_separator);
    for (int d = 0; d < 10; ++d) {
      for (const Item& item : items[d]) {
        lines.insert(lines.end(), {item.name, item.file, item.off});
      }
      lines.push_back(department_end[d]);
    }
    lines.insert(lines.end(), ordering.begin(), ordering.end());
    lines.push_back(questions_separator);
    lines.insert(lines.end(), questions.begin(), questions.end());
    std::string text;
    for (const std::string& line : lines) text += line + eol;
    return text;
  }
};

std::string NewShopConfiguration() {
  for (const ShopFile& f : NewShopFiles()) {
    if (f.name == "vendaric.cfg") return f.bytes;
  }
  return "";
}

std::string ExampleShopConfiguration() { return ReadFileBytes(ExampleShopFolder() + "/vendaric.cfg"); }

struct ShopCase {
  const char* what;
  std::string text;
};

// Each case starts from a fresh Shop and bends one kind of field, so a failure points at the shape
// that was misread. These are the detector's false alarms to avoid: a new shape that the
// configuration accepts belongs in this list.
std::vector<ShopCase> SoundShops() {
  std::vector<ShopCase> cases = {{"the example shop", ExampleShopConfiguration()},
                                 {"vendaric new's shop", NewShopConfiguration()},
                                 {"a shop written field by field", Shop().Text()}};
  Shop lf;
  lf.eol = "\n";
  cases.push_back({"LF line ends", lf.Text()});
  Shop commas;
  // The quotes are part of the line, as in the default address question, and hold the commas
  // inside one field. Each of these lines still counts as a single field.
  commas.title = "\"Heron, Crane & Stork\"";
  commas.department[0] = "\"Modems, Cables\"";
  commas.items[0][0].name = "\"Modem, 2400 baud\"";
  commas.questions[0] = "\"Your name, please:\"";
  cases.push_back({"quoted commas", commas.Text()});
  Shop empty;
  for (int d = 1; d < 10; ++d) {
    empty.department[d] = "\"\"";
    empty.department_switch[d] = "1";
    for (Shop::Item& item : empty.items[d]) item = {"\"\"", "\"\"", "1"};
  }
  cases.push_back({"empty departments", empty.Text()});
  // Names and file names stay as they were and only the switches become 1, so an item that is off
  // need not be an empty one.
  Shop off;
  for (auto& department : off.items) {
    for (Shop::Item& item : department) item.off = "1";
  }
  cases.push_back({"every item off", off.Text()});
  Shop other_switches;
  // None of these values is the plain 1 that turns an item off. The detector has to accept them in
  // a switch's place instead of insisting on 0 or 1.
  other_switches.items[0][0].off = "Y";
  other_switches.items[0][1].off = "no";
  other_switches.items[0][2].off = "01";
  other_switches.items[0][3].off = "\"\"";
  other_switches.department_switch[1] = "01";
  cases.push_back({"item switches that leave items on", other_switches.Text()});
  Shop full;
  // The loop overshoots in steps of 12 characters and the resize cuts back, so the name has
  // exactly the greatest length a field may have.
  std::string long_name;
  while (long_name.size() < FieldFile::kMaxFieldLength) long_name += "Heron Modem ";
  long_name.resize(FieldFile::kMaxFieldLength);
  full.title = long_name;
  full.department[0] = long_name;
  full.items[0][0].name = long_name;
  // The folder and its slash take 6 characters and the extension 4, so the 10 taken off here bring
  // the whole name to exactly the limit.
  full.items[0][1].file = "items/" + std::string(FieldFile::kMaxFieldLength - 10, 'a') + ".txt";
  full.items[0][2].off = std::string(FieldFile::kMaxFieldLength, 'N');
  // With its 6 leading characters this heading goes past the limit, unlike the other texts here,
  // and the fields after it must still be read in their places.
  full.heading = "----- " + long_name;
  full.questions[0] = long_name;
  cases.push_back({"texts of the full length", full.Text()});
  Shop words;
  words.questions[11] = "date";
  words.questions[3] = "phone";
  cases.push_back({"answer types written as words", words.Text()});
  // A number where a separator belongs looks like a switch that has slipped by a line. It is
  // allowed there, so by itself it must not count as a sign of a shift.
  Shop numbers;
  numbers.note = "1992";
  numbers.heading = "1992";
  numbers.items_separator = "2024";
  numbers.department_end[0] = "1993";
  numbers.questions_separator = "42";
  cases.push_back({"separators that are numbers", numbers.Text()});
  // The opposite confusion: these names look like separator lines but stand where names belong.
  Shop rules;
  rules.title = "*** Heron Supply ***";
  rules.department[0] = "--- Modems ---";
  rules.department[1] = "=== Disks ===";
  rules.items[0][0].name = "***SALE***";
  rules.items[0][1].name = "---";
  rules.items[0][2].name = "===NEW===";
  rules.questions[0] = "*** Your name: ***";
  cases.push_back({"names that start with ***, --- or ===", rules.Text()});
  // Names that could pass for file names, so a dot or a folder in a name's place is no proof that
  // a file field has moved into it.
  Shop dots;
  dots.department[0] = "Node.js";
  dots.items[0][0].name = "COMMAND.COM";
  dots.items[0][1].name = "Node.js";
  dots.items[0][2].name = "OS/2";
  dots.items[0][3].name = "A:\\SETUP.EXE";
  dots.questions[0] = "CONFIG.SYS";
  cases.push_back({"names with a dot or a folder", dots.Text()});
  // And file names that could pass for plain names: an extension cannot be demanded, not even of
  // the order log.
  Shop bare;
  bare.ordering = {"INTRO", "THANKS", "ORDERS", "0"};
  bare.items[0][0].file = "README";
  cases.push_back({"file names without an extension", bare.Text()});
  return cases;
}

TEST(OrderingTrust, NoShapeTheConfigurationAllowsTripsTheDetector) {
  for (const ShopCase& c : SoundShops()) {
    SCOPED_TRACE(c.what);
    const ReadShop shop = Read(c.text);
    // These two conditions give the test its meaning. With ordering off or no questions there is
    // no verdict at all, and the check for distrust below would pass without having tested
    // anything.
    ASSERT_NE(shop.config.OrderingDisabled, 1);
    ASSERT_GT(shop.config.QuestionCount, 0);
    const std::optional<FieldShift> shift = FindFieldShift(shop.fields);
    // The message reads through the optional, which is sound because gtest evaluates the streamed
    // part only when the expectation fails, and that is when a shift is present.
    EXPECT_FALSE(shift) << "line " << shift->Line(shop.fields) << ": "
                        << ConfigFieldName(shop.fields[shift->first_misfit].id) << " reads "
                        << shop.fields[shift->first_misfit].text;
    const std::optional<OrderingDistrust> distrust = Distrust(shop);
    EXPECT_FALSE(distrust) << distrust->reason;
  }
}

// Each piece keeps its own line end, and a last line without one is kept as it is: "a\r\nb" gives
// "a\r\n" and "b". Joined therefore gives back the same bytes, and an edited copy differs only by
// the edit.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// The 0-based line of the ordering switch: the fourth field after the last
// department's separator.
std::size_t OrderingSwitchLine(const std::string& text) {
  for (const ReadField& f : Read(text).fields) {
    if (f.id.field == ConfigField::OrderingSwitch) return f.place.line - 1;
  }
  return 0;
}

// A line lost, doubled or added anywhere from the title to the ordering
// switch: the door takes no orders from that shop. The same in the questions
// alone moves no file field: ordering stays on.
TEST(OrderingTrust, ALineLostOrAddedBeforeTheOrderingFieldsTurnsOrderingOff) {
  const ShopCase shops[] = {{"the example shop", ExampleShopConfiguration()},
                            {"vendaric new's shop", NewShopConfiguration()},
                            {"a shop written field by field", Shop().Text()},
                            {"every item off", [] {
                               Shop off;
                               for (auto& department : off.items) {
                                 for (Shop::Item& item : department) item.off = "1";
                               }
                               return off.Text();
                             }()}};
  for (const ShopCase& shop : shops) {
    const std::vector<std::string> lines = Lines(shop.text);
    const std::size_t ordering_switch = OrderingSwitchLine(shop.text);
    // Also catches the 0 that OrderingSwitchLine returns when no switch was read, which would make
    // the bounds below meaningless.
    ASSERT_GT(ordering_switch, 100u) << shop.what;
    // Taken from the title's line, so that an added line ends the way the shop's own lines do, be
    // it CR LF or LF alone.
    const std::string eol = lines[4].substr(lines[4].find_first_of("\r\n"));
    for (std::size_t n = 4; n < lines.size(); ++n) {
      // The last line that moves an ordering field: a doubled switch leaves
      // all four in place and adds a line to the questions.
      const struct {
        const char* change;
        std::vector<std::string> lines;
        // For a plain Shop the switch has index 341. Losing that line puts the questions'
        // separator in its place, and adding one there puts "Extra" in its place. Doubling index
        // 340, the log's line, makes the switch read "orders.log", but doubling 341 puts an equal
        // value there, so that bound is one lower.
        std::size_t last_moving;
      } changed[] = {
          {"lost", [&] { auto l = lines; l.erase(l.begin() + static_cast<long>(n)); return l; }(), ordering_switch},
          {"doubled", [&] { auto l = lines; l.insert(l.begin() + static_cast<long>(n), lines[n]); return l; }(),
           ordering_switch - 1},
          {"added", [&] { auto l = lines; l.insert(l.begin() + static_cast<long>(n), "Extra" + eol); return l; }(),
           ordering_switch},
      };
      for (const auto& c : changed) {
        SCOPED_TRACE(std::string(shop.what) + ": line " + std::to_string(n + 1) + " " + c.change + ": " + lines[n]);
        const std::optional<OrderingDistrust> distrust = Distrust(Read(Joined(c.lines)));
        if (n <= c.last_moving) {
          EXPECT_TRUE(distrust);
        } else {
          EXPECT_FALSE(distrust) << distrust->reason;
        }
      }
    }
  }
}

// Two lines lost together, anywhere before the ordering fields.
TEST(OrderingTrust, TwoLinesLostBeforeTheOrderingFieldsTurnOrderingOff) {
  const std::string text = ExampleShopConfiguration();
  const std::vector<std::string> lines = Lines(text);
  const std::size_t ordering_switch = OrderingSwitchLine(text);
  // The last pair is the log's line and the switch. Two lines are harder to notice than one among
  // the departments, where name and switch alternate: names still fall on names and switches on
  // switches, until the tenth department takes the items' separator for its name.
  for (std::size_t n = 4; n + 1 <= ordering_switch; ++n) {
    SCOPED_TRACE("lines " + std::to_string(n + 1) + " and " + std::to_string(n + 2) + " lost");
    std::vector<std::string> cut = lines;
    cut.erase(cut.begin() + static_cast<long>(n), cut.begin() + static_cast<long>(n) + 2);
    EXPECT_TRUE(Distrust(Read(Joined(cut))));
  }
}

// Four fields of the wrong shape, each on its own: three file names and a number.
TEST(OrderingTrust, OrderingFieldsOutOfShapeSayWhichField) {
  // Here field is an index into Shop::ordering. The rule for the ordering switch is stricter than
  // for an item's: a quoted empty text passes as an item switch in SoundShops but is distrusted
  // here.
  const struct {
    std::size_t field;
    const char* text;
    const char* names;
  } cases[] = {
      {0, "Thank you for your order", "order introduction file"},
      {1, "1", "order closing file"},
      {2, "0", "order log"},
      {2, "----- Order form questions -----", "order log"},
      {3, "orders.log", "ordering switch"},
      {3, "\"\"", "ordering switch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Shop shop;
    shop.ordering[c.field] = c.text;
    const std::optional<OrderingDistrust> distrust = Distrust(Read(shop.Text()));
    ASSERT_TRUE(distrust);
    EXPECT_NE(distrust->reason.find(std::string("the ") + c.names + " at line "), std::string::npos)
        << distrust->reason;
    EXPECT_EQ(distrust->line, 7u + 20 + 1 + 310 + 1 + c.field) << distrust->reason;
  }
}

// The sysop's own switch and a file that ends before a question are not the
// detector's: nothing is said, ordering is off already.
TEST(OrderingTrust, OrderingOffAlreadyNeedsNoVerdict) {
  Shop off;
  off.ordering[3] = "1";
  off.ordering[2] = "0";  // out of shape, but never used
  EXPECT_FALSE(Distrust(Read(off.Text())));
  // The file now stops after the questions' separator. The log is again out of shape, so silence
  // shows that the verdict was skipped, not that the fields passed.
  Shop no_questions;
  no_questions.questions.clear();
  no_questions.ordering[2] = "0";
  EXPECT_FALSE(Distrust(Read(no_questions.Text())));
}

// The order log may be no other file the configuration names, by name,
// by another name or by a hard link.
TEST(OrderingTrust, AnOrderLogThatIsAnotherNamedFileTurnsOrderingOff) {
  struct Case {
    const char* what;
    // Runs before the shop is turned into text, so it can change the shop's fields, put files in
    // the folder or add to the head's files. Being a plain function pointer, it takes lambdas
    // without captures only, and all it needs comes in as parameters.
    void (*set)(Shop& shop, const TempFolder& folder, std::vector<HeadFile>& head);
    const char* says;  ///< "" when ordering stays on
  };
  const Case cases[] = {
      {"nothing shared", [](Shop&, const TempFolder&, std::vector<HeadFile>&) {}, ""},
      {"the closing file by the log's name, neither there yet",
       [](Shop& s, const TempFolder&, std::vector<HeadFile>&) { s.ordering[1] = "orders.log"; },
       "the same file as the order closing file at line"},
      {"the introduction file by a path with dots",
       [](Shop& s, const TempFolder&, std::vector<HeadFile>&) { s.ordering[0] = "items/../orders.log"; },
       "the same file as the order introduction file"},
      {"an item file that is a link to the log",
       [](Shop& s, const TempFolder& f, std::vector<HeadFile>&) {
         f.Write("orders.log", "");
         symlink(f.File("orders.log").c_str(), f.File("picture.txt").c_str());
         // Indexes count from 0 and the message from A and 1, so [2][4] is reported as department
         // C, item 5.
         s.items[2][4].file = "picture.txt";
       },
       "the same file as the department C, item 5, file at line"},
      {"an item file that is a hard link to the log",
       [](Shop& s, const TempFolder& f, std::vector<HeadFile>&) {
         // The log has to exist before it can be linked. A hard link is a second name for the same
         // file with nothing in either path to show it, so comparing names, even resolved ones,
         // would miss this case.
         f.Write("orders.log", "");
         link(f.File("orders.log").c_str(), f.File("copy.txt").c_str());
         s.items[0][0].file = "copy.txt";
       },
       "the same file as the department A, item 1, file"},
      {"a disabled item's file",
       [](Shop& s, const TempFolder&, std::vector<HeadFile>&) {
         // The last item of an empty department, with its switch at 1: a file counts as named even
         // when its item is never offered.
         s.items[9][9].file = "orders.log";
       },
       "the same file as the department J, item 10, file"},
      {"the activity log",
       [](Shop&, const TempFolder& f, std::vector<HeadFile>& head) {
         // Files from the kit's head are not among the collected fields, so they come in
         // separately, with a label for the message and a full path.
         head.push_back({"the activity log", f.File("orders.log")});
       },
       "the same file as the activity log"},
      {"the notification program",
       [](Shop&, const TempFolder& f, std::vector<HeadFile>& head) {
         f.Write("orders.log", "");
         head.push_back({"the notification program", f.Path() + "/./orders.log"});
       },
       "the same file as the notification program"},
      {"a copy of the log is another file",
       [](Shop& s, const TempFolder& f, std::vector<HeadFile>&) {
         // Two empty files with equal contents: being the same file is what counts, not holding
         // the same bytes.
         f.Write("orders.log", "");
         f.Write("copy.txt", "");
         s.items[0][0].file = "copy.txt";
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    // A path such as items/../orders.log can be followed by the system only if the items folder
    // exists.
    mkdir(folder.File("items").c_str(), 0700);
    Shop shop;
    std::vector<HeadFile> head;
    c.set(shop, folder, head);
    const ReadShop read = Read(shop.Text());
    // Unlike the Distrust helper, this resolves names in a real folder, so links can be followed
    // to the files behind them.
    const std::optional<OrderingDistrust> distrust = DistrustOfOrdering(
        read.fields, read.config, [&](const std::string& n) { return ResolveInFolder(folder.Path() + "/", n); },
        head);
    if (*c.says == '\0') {
      EXPECT_FALSE(distrust) << distrust->reason;
      continue;
    }
    ASSERT_TRUE(distrust);
    EXPECT_NE(distrust->reason.find(c.says), std::string::npos) << distrust->reason;
    // The line reported is the log's own, 341, wherever the other file is named, even if that is
    // in the kit's head.
    EXPECT_EQ(distrust->line, 7u + 20 + 1 + 310 + 1 + 2) << distrust->reason;
  }
}

}  // namespace
}  // namespace vendaric
