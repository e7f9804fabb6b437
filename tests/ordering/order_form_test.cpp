// The order form as the caller meets it: title and refusal, the continue and
// save questions, the input step of each answer type, how many questions are
// asked, and the location a failure report names at each step.
#include "ordering/order_form.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ordering/card_answer.h"
#include "support/order_session.h"

namespace vendaric {
namespace {

// Reads() skips any call whose name is not in this set, so a new input step of the kit must be
// added here, or the exact comparisons below will not notice that it read a key.
const std::set<std::string> kInputOps = {"InputLine", "GetMenuKey", "InputKind101", "InputKind104",
                                         "InputKind105", "PressAnyKey"};

// Every read of the caller's keys, as "op" or "op length".
std::vector<std::string> Reads(const FakeDoorKit& kit) {
  // Calls keep their order. Only InputLine carries its length, so a question with limit 40 gives
  // "InputLine 40", while the other steps give the bare name.
  std::vector<std::string> out;
  for (const KitCall& call : kit.calls) {
    if (kInputOps.count(call.op) == 0) continue;
    out.push_back(call.op == "InputLine" ? call.op + " " + std::to_string(static_cast<int>(call.number))
                                         : call.op);
  }
  return out;
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST(OrderFormScreen, ShowsTheTitleUnderlinedIntroductionAndContinueQuestion) {
  OrderSession<> s;
  s.config.QuestionCount = 1;
  s.SetQuestion(1, "Your name?", "40");
  s.kit.keys = {"n"};
  // Run() returns an empty result when the form comes back normally and the exit, with its code,
  // when a failure ended it; false is therefore the good outcome throughout these tests.
  EXPECT_FALSE(s.Run());
  // What the caller sees: the title centred on row 1, the 18-wide double line under it.
  EXPECT_EQ(s.kit.Row(1), std::string(32, ' ') + "Ordering Section" + std::string(32, ' '));
  // Centring on 80 columns: the title has 16 characters, so (80 - 16) / 2 = 32 blanks on each
  // side; the line under it is 18 wide, so 31. Their first cells are thus columns 33 and 32, which
  // is where the colours are read.
  EXPECT_EQ(s.kit.Row(2), std::string(31, ' ') + std::string(18, '\xCD') + std::string(31, ' '));
  EXPECT_EQ(s.kit.ColourAt(1, 33), 3);
  EXPECT_EQ(s.kit.ColourAt(2, 32), 7);
  const auto files = s.kit.CallsOf("ShowFile");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].text, "intro.txt");
  EXPECT_EQ(files[0].colour, 3);
  const auto inputs = s.kit.CallsOf("InputLine");
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].text, "Do you want to continue [y/N]? ");
  EXPECT_EQ(inputs[0].colour, 6);
  EXPECT_EQ(inputs[0].centre, 1);
  EXPECT_TRUE(inputs[0].prepared);
  EXPECT_EQ(inputs[0].number, 1);
  EXPECT_EQ(s.kit.clears, 1);
}

TEST(OrderFormScreen, APromptWiderThanTheScreenStartsAtColumnOne) {
  OrderSession<> s;
  s.config.QuestionCount = 1;
  // Longer than 80, so half of the space left over would be a negative indent; the prompt has to
  // start at column 1 instead.
  const std::string prompt = "Please give the full street address, the town, the county and the postcode for delivery?";
  ASSERT_GT(prompt.size(), 80u);
  s.SetQuestion(1, prompt, "40");
  s.kit.keys = {"y"};
  // The result is not checked and only the continue question has a key queued, because the test is
  // about the row the prompt lands on.
  s.Run();
  bool shown = false;
  // The row number is left open: any of the 25 rows may hold the prompt's first 80 characters.
  for (int r = 1; r <= 25; ++r) shown = shown || s.kit.Row(r) == prompt.substr(0, 80);
  EXPECT_TRUE(shown);
}

TEST(OrderFormScreen, AClosedFormRefusesPausesAndWritesNothing) {
  OrderSession<> s;
  s.config.OrderingDisabled = 1;
  s.config.QuestionCount = 1;
  s.SetQuestion(1, "Your name?", "40");
  // Keys for a complete order are queued on purpose: a form that wrongly went on would find them
  // and write a log, which the last check would catch.
  s.kit.keys = {"y", "Bob", "y", " "};
  EXPECT_FALSE(s.Run());
  const auto lines = s.kit.CallsOf("ShowLine");
  // The title, its underline and the refusal, in that order.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].text, " Ordering section disabled by SysOp!! ");
  EXPECT_EQ(lines[2].colour, 2);
  EXPECT_EQ(lines[2].centre, 1);
  // The refusal is 38 characters wide with its outer blanks, so (80 - 38) / 2 = 21 columns stand
  // before it.
  EXPECT_EQ(s.kit.Row(3).substr(21, 38), " Ordering section disabled by SysOp!! ");
  EXPECT_EQ(Reads(s.kit), std::vector<std::string>{"PressAnyKey"});
  EXPECT_EQ(s.kit.CallsOf("PressAnyKey")[0].colour, 1);
  EXPECT_TRUE(s.kit.CallsOf("ShowFile").empty());
  EXPECT_FALSE(FileExists(s.config.OrderLogFile));
}

TEST(OrderFormScreen, OnlyTheValueOneClosesTheForm) {
  for (std::int16_t value : {0, 2, -1}) {
    OrderSession<> s;
    s.config.OrderingDisabled = value;
    s.kit.keys = {"n"};
    EXPECT_FALSE(s.Run());
    // One file shown is the introduction, which a closed form never reaches; the "n" then ends the
    // visit before the closing file could add a second.
    EXPECT_EQ(s.kit.CallsOf("ShowFile").size(), 1u) << value;
  }
}

TEST(ContinueQuestion, OnlyAnExactYesGoesOn) {
  struct Answer {
    const char* key;
    bool goes_on;
  };
  const Answer answers[] = {{"Y", true}, {"y", true}, {"N", false}, {"n", false},
                            {"", false}, {"x", false}, {" ", false}};
  for (const Answer& a : answers) {
    SCOPED_TRACE(std::string("answer \"") + a.key + "\"");
    OrderSession<> s;
    s.config.QuestionCount = 1;
    s.SetQuestion(1, "Your name?", "40");
    // The save question gets "n", yet a log is still expected after a yes: an abandoned order is
    // logged as aborted. So the log's existence tells whether the form went past the continue
    // question.
    s.kit.keys = {a.key, "Bob", "n"};
    EXPECT_FALSE(s.Run());
    EXPECT_EQ(FileExists(s.config.OrderLogFile), a.goes_on);
    // A yes leads to the name, read with its limit of 40, and then to the one-character save
    // question; any other answer leaves the continue question as the only read.
    const std::vector<std::string> reads =
        a.goes_on ? std::vector<std::string>{"InputLine 1", "InputLine 40", "InputLine 1"}
                  : std::vector<std::string>{"InputLine 1"};
    EXPECT_EQ(Reads(s.kit), reads);
  }
}

TEST(SaveQuestion, OnlyAnExactYesSavesAndShowsTheClosingFile) {
  struct Answer {
    const char* key;
    bool saves;
  };
  const Answer answers[] = {{"y", true}, {"Y", true}, {"n", false}, {"", false}, {"x", false}};
  for (const Answer& a : answers) {
    SCOPED_TRACE(std::string("answer \"") + a.key + "\"");
    OrderSession<> s;
    s.config.QuestionCount = 1;
    s.SetQuestion(1, "Your name?", "40");
    // The blank at the end is for the pause after a save; after an abort it stays unread.
    s.kit.keys = {"y", "Bob", a.key, " "};
    EXPECT_FALSE(s.Run());
    const auto lines = s.LogLines();
    ASSERT_GE(lines.size(), 5u);
    // Four heading lines come first in each logged visit, so index 4 is where a saved order has
    // its first question and an abandoned one its notice.
    EXPECT_EQ(lines[4], a.saves ? "Your name?" : "Aborted by user...");
    const auto question = s.kit.CallsOf("InputLine").back();
    EXPECT_EQ(question.text, "Do you want to save your answers [y/N]??");
    EXPECT_EQ(question.colour, 6);
    EXPECT_TRUE(question.prepared);
    // After a save: the closing file, then a pause. After an abort: nothing.
    if (a.saves) {
      ASSERT_GE(s.kit.calls.size(), 2u);
      const auto& last = s.kit.calls[s.kit.calls.size() - 1];
      const auto& before = s.kit.calls[s.kit.calls.size() - 2];
      EXPECT_EQ(before.op, "ShowFile");
      EXPECT_EQ(before.text, "thanks.txt");
      EXPECT_EQ(last.op, "PressAnyKey");
    } else {
      // The save question itself is the last call, and the one file shown is the introduction.
      EXPECT_EQ(s.kit.calls.back().op, "InputLine");
      EXPECT_EQ(s.kit.CallsOf("ShowFile").size(), 1u);
    }
  }
}

// One question of the given type is asked: typed is what the caller enters, and stored is what
// must end up both in the answer slot and in the log.
struct AnswerTypeCase {
  const char* what;
  std::string type;
  std::string read;  ///< the input step, as Reads() writes it
  std::string typed;
  std::string stored;
};

// A type counts as a code only when the text matches exactly: "1 6" and " 106" are no card codes
// and get the plain line of 60. Other numbers serve as the length limit if they fit, as 5 and 40
// do, while 0, 80 and 109 fall back to 60 like a word or an empty text. The three card codes
// differ in their limits: 16, 23 and 17.
const AnswerTypeCase kAnswerTypeCases[] = {
    {"101", "101", "InputKind101", "Ada", "Ada"},
    {"102", "102", "GetMenuKey", "k", "k"},
    {"103 reads one character", "103", "InputLine 1", "ab", "a"},
    {"104", "104", "InputKind104", "x4", "x4"},
    {"105", "105", "InputKind105", "x5", "x5"},
    {"106 card", "106", "InputLine 16", "59", "59!!! - OK"},
    {"107 card", "107", "InputLine 23", "1234-5678-9012-3452", "1234-5678-9012-3452!!! - OK"},
    {"108 card", "108", "InputLine 17", "19", "19!!! - ERROR IN CARD NUMBER"},
    {"another number as the limit", "40", "InputLine 40", "free text", "free text"},
    {"a one-digit limit", "5", "InputLine 5", "abcdefg", "abcde"},
    {"a three-digit number", "109", "InputLine 60", "no check", "no check"},
    {"a code with a space", "1 6", "InputLine 60", "59", "59"},
    {"a code after a space", " 106", "InputLine 60", "59", "59"},
    {"a word", "text", "InputLine 60", "words", "words"},
    {"an empty text", "", "InputLine 60", "words", "words"},
    {"a limit past the line", "80", "InputLine 60", "words", "words"},
    {"zero", "0", "InputLine 60", "words", "words"},
};

class AnswerTypes : public ::testing::TestWithParam<AnswerTypeCase> {};

TEST_P(AnswerTypes, SelectTheInputStepAndTheStoredAnswer) {
  const AnswerTypeCase& c = GetParam();
  OrderSession<> s;
  s.config.QuestionCount = 1;
  s.SetQuestion(1, "Question?", c.type);
  s.kit.keys = {"y", c.typed, "y", " "};
  EXPECT_FALSE(s.Run());
  // The continue question, the step under test, the save question and the closing pause; a second
  // read for the answer would show up as an extra entry.
  EXPECT_EQ(Reads(s.kit), (std::vector<std::string>{"InputLine 1", c.read, "InputLine 1", "PressAnyKey"}));
  // Slots are numbered like the questions, from 1.
  EXPECT_EQ(s.answers[1], c.stored);
  const auto lines = s.LogLines();
  // Four heading lines, the prompt, the answer and the closing line make seven, so the answer is
  // at index 5.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], c.stored);
  // The prompt comes before the read, prepared, centred, in colour 3.
  int prompts = 0;
  for (const KitCall& call : s.kit.CallsOf("ShowLine")) {
    if (call.text != "Question?") continue;
    ++prompts;
    EXPECT_TRUE(call.prepared);
    EXPECT_EQ(call.colour, 3);
    EXPECT_EQ(call.centre, 1);
  }
  // Counted so that the checks in the loop cannot pass by finding no prompt at all, and so that a
  // prompt shown twice fails.
  EXPECT_EQ(prompts, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, AnswerTypes, ::testing::ValuesIn(kAnswerTypeCases),
                         [](const auto& info) { return CaseName(info.index, info.param.what); });

TEST(QuestionCount, QuestionOneIsAlwaysAskedAndNoMoreThanTwenty) {
  struct CountCase {
    std::int16_t count;
    int asked;
  };
  // The count is held between 1 and 20: below that range question 1 is still asked, and above it,
  // up to the largest int16_t value, the form stops at question 20.
  const CountCase cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {19, 19}, {20, 20}, {21, 20}, {32767, 20}};
  for (const CountCase& c : cases) {
    SCOPED_TRACE("QuestionCount " + std::to_string(c.count));
    OrderSession<> s;
    s.config.QuestionCount = c.count;
    s.kit.keys = {"y"};
    // All twenty questions get a text, whatever the count, so that only QuestionCount can decide
    // where the form stops. Answers are queued just for those expected: one question too many
    // would swallow the "y" meant for the save question.
    for (int q = 1; q <= 20; ++q) {
      s.SetQuestion(q, "Q" + std::to_string(q), "60");
      if (q <= c.asked) s.kit.keys.push_back("A" + std::to_string(q));
    }
    s.kit.keys.insert(s.kit.keys.end(), {"y", " "});
    EXPECT_FALSE(s.Run());
    const auto lines = s.LogLines();
    // Four heading lines, two for each question and the closing line: 2 * 20 + 5 = 45 for a full
    // form, 7 for a single question.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * c.asked + 5));
    EXPECT_EQ(lines[4], "Q1");
    // The last answer stands just before the closing line, at index 2 * 20 + 3 = 43 of a full form
    // and at 5 for one question.
    EXPECT_EQ(lines[2 * c.asked + 3], "A" + std::to_string(c.asked));
    EXPECT_TRUE(s.kit.keys.empty());  // every answer, the save and the pause were read
  }
}

TEST(AnswerSlots, AVisitWritesOnlyTheSlotsItAsks) {
  OrderSession<> s;
  s.config.QuestionCount = 3;
  for (int q = 1; q <= 3; ++q) s.SetQuestion(q, "Q" + std::to_string(q), "60");
  // Each answer names its visit, so that one left over from the first visit could not pass for an
  // answer of the second.
  s.kit.keys = {"y", "first 1", "first 2", "first 3", "y", " "};
  EXPECT_FALSE(s.Run());
  // A shorter form on the next visit: slot 3 stays, but is not written.
  s.config.QuestionCount = 2;
  s.kit.keys = {"y", "second 1", "second 2", "y", " "};
  EXPECT_FALSE(s.Run());
  EXPECT_EQ(s.answers[3], "first 3");
  const auto lines = s.LogLines();
  // The second visit is appended to the same log: three questions give 2 * 3 + 5 = 11 lines and
  // two give 9.
  ASSERT_EQ(lines.size(), 11u + 9u);
  // The second order must repeat the first one's heading lines, hold only its own two questions
  // and close with the same line that opens it; "first 3" is still in its slot but must not
  // appear.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 11, lines.end()),
            (std::vector<std::string>{lines[0], lines[1], lines[2], " ", "Q1", "second 1", "Q2", "second 2",
                                      lines[0]}));
}

TEST(OrderFormFiles, MissingIntroductionAndClosingFilesAreShownAsMissingAndTheOrderGoesOn) {
  // The kit announces a missing file; the trap shows its line and passes over.
  OrderSession<> s;
  s.kit.missing_files = {"intro.txt", "thanks.txt"};
  s.config.QuestionCount = 1;
  s.SetQuestion(1, "Your name?", "40");
  s.kit.keys = {"y", "Bob", "y", " "};
  EXPECT_FALSE(s.Run());
  EXPECT_FALSE(s.ShownFrom("File not found: intro.txt").empty());
  // Still the full seven lines of an order with one question, so the missing introduction cost
  // nothing of the log.
  EXPECT_EQ(s.LogLines().size(), 7u);
  EXPECT_EQ(s.kit.calls.back().op, "PressAnyKey");
}

// Fails one read of the caller's line, with no announcement, as a broken line would.
class FailingReadKit : public FakeDoorKit {
 public:
  using FakeDoorKit::FakeDoorKit;
  using FakeDoorKit::InputLine;
  // Must match the method name given to MaybeFail; the default empty text matches none, so a kit
  // left as it is fails nothing.
  std::string fail_op;
  int fail_at = 1;  ///< which call of fail_op fails

  // Prompted questions arrive here as well, so the continue question is the first InputLine call,
  // a card entry comes after it and the save question is last. The failure comes before the base
  // call, so a failed read does not reach the base kit's input.
  void InputLine(std::int16_t max_length) override {
    MaybeFail("InputLine");
    FakeDoorKit::InputLine(max_length);
  }
  void InputKind105() override {
    MaybeFail("InputKind105");
    FakeDoorKit::InputKind105();
  }
  void PressAnyKey() override {
    MaybeFail("PressAnyKey");
    FakeDoorKit::PressAnyKey();
  }

 private:
  void MaybeFail(const std::string& op) {
    // The order of the two tests matters: seen_ goes up only when the name matches, so fail_at
    // counts calls of fail_op alone and not of the reads between them. Equality makes the failure
    // happen once, and later calls pass.
    if (op != fail_op || ++seen_ != fail_at) return;
    Vars().ExpectedError = 0;
    // 57 is the number the tests expect back twice, as the exit code and as "Error # 57" in the
    // report.
    Step([] { throw DoorFailure{57}; });
  }
  int seen_ = 0;
};

struct LocationCase {
  const char* what;
  bool disabled;
  std::string fail_op;
  int fail_at;
  // The number that must follow "in line" in the report; it names the step the form was at when
  // the read failed.
  int location;
};

// Questions 1, 2 and 20 are read with InputKind105, a card question with
// InputLine between them; the form has 20 questions.
const LocationCase kLocationCases[] = {
    {"the refusal's pause", true, "PressAnyKey", 1, 210},
    {"the continue question", false, "InputLine", 1, 210},
    {"question 1", false, "InputKind105", 1, 1123},
    {"question 2", false, "InputKind105", 2, 9012},
    {"the card entry at question 3", false, "InputLine", 2, 10025},
    {"question 20", false, "InputKind105", 19, 9030},
    {"the save question", false, "InputLine", 3, 972},
    {"the pause after a saved order", false, "PressAnyKey", 1, 9795},
};

class FailureLocations : public ::testing::TestWithParam<LocationCase> {};

TEST_P(FailureLocations, TheReportNamesTheStepsLocation) {
  const LocationCase& c = GetParam();
  OrderSession<FailingReadKit> s;
  s.kit.fail_op = c.fail_op;
  s.kit.fail_at = c.fail_at;
  // A closed form goes straight to the refusal's pause, so that row needs none of the questions
  // set up below.
  s.config.OrderingDisabled = c.disabled ? 1 : 0;
  s.config.QuestionCount = 20;
  s.kit.keys = {"y"};
  for (int q = 1; q <= 20; ++q) {
    // Question 3 is the one card question. That makes it the second InputLine call, after the
    // continue question, and leaves 19 InputKind105 calls for the other questions, so question 20
    // is reached with fail_at 19.
    s.SetQuestion(q, "Q" + std::to_string(q), q == 3 ? "106" : "105");
    s.kit.keys.push_back(q == 3 ? "59" : "A");
  }
  s.kit.keys.insert(s.kit.keys.end(), {"y", " "});
  const auto exited = s.Run();
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->exit_code, 57);
  // The whole report is compared, from its first line to its last, so a line added or lost in
  // between fails as well as a wrong location.
  EXPECT_EQ(s.ShownFrom("Comm Port I/O Error. Check your modem settings and settings in config."),
            (std::vector<std::string>{"Comm Port I/O Error. Check your modem settings and settings in config.",
                                      "Please notify SysOp: Program failure in Main Module of Vendaric.",
                                      "Error # 57 in line " + std::to_string(c.location) + "."}));
}

INSTANTIATE_TEST_SUITE_P(Table, FailureLocations, ::testing::ValuesIn(kLocationCases),
                         [](const auto& info) { return CaseName(info.index, info.param.what); });

}  // namespace
}  // namespace vendaric

namespace vendaric {
namespace {

// A shop that seals card numbers: a free-text question and a card question.
struct SealingShop {
  OrderSession<> s;
  // Each shop makes its own pair and keeps the secret half, so a test can open what the form
  // sealed with the public half alone.
  SealKeyPair keys = MakeSealKeyPair();
  SealingShop() {
    // Type 101 takes free text and type 107 a card of up to 23 characters, so one visit writes
    // both kinds of answer to the log.
    s.config.QuestionCount = 2;
    s.SetQuestion(1, "Ship to?", "101");
    s.SetQuestion(2, "Card?", "107");
  }
  // Writes the file and points the kit at it in one step; this has to happen before Run(), which
  // reads the key ahead of the introduction.
  void WriteKey(const std::string& text) { s.kit.SetSealKeyFile(s.folder.Write("seal.pub", text)); }
  void UseKey() {
    // A key file is a line that says which half it holds, then the key's bytes in base64.
    WriteKey("# public\n" + ToBase64(std::string(keys.public_key.begin(), keys.public_key.end())) + "\n");
  }
};

TEST(SealedCards, OnlyTheCardAnswerIsSealedAndEveryOtherLineStaysAsItIs) {
  SealingShop shop;
  shop.UseKey();
  // The address carries a full card number of its own, which shows that the question's type
  // decides on sealing, not the look of the answer.
  shop.s.kit.keys = {"y", "12 Main Street 4111111111111111", "4111 1111 1111 1111", "y", " "};
  EXPECT_FALSE(shop.s.Run());
  const auto lines = shop.s.LogLines();
  // Two questions give 2 * 2 + 5 = 9 lines, with the free text at index 5 and the card at 7.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[4], "Ship to?");
  // Free text is never sealed, whatever the caller typed into it.
  EXPECT_EQ(lines[5], "12 Main Street 4111111111111111");
  EXPECT_EQ(lines[6], "Card?");
  const auto card = ReadCardLine(lines[7]);
  ASSERT_TRUE(card && card->Sealed()) << lines[7];
  EXPECT_EQ(card->last_four, "1111");
  EXPECT_TRUE(card->passed);
  EXPECT_EQ(OpenCardSeal(card->seal, shop.keys), "4111 1111 1111 1111");
  // The last four digits are 1111, so the card's first group has no place in the line, neither
  // alone nor as part of the number.
  EXPECT_EQ(lines[7].find("4111"), std::string::npos);
  // The answer slot holds what the card entry left, as every answer does.
  EXPECT_EQ(shop.s.answers[2], "4111 1111 1111 1111!!! - OK");
}

// error_number is the expected exit code, and said is a piece of the message that tells this cause
// from the others.
struct BadSealKey {
  const char* what;
  std::string contents;  ///< "" no file
  int error_number;
  const char* said;
};

// A missing file gives 53, while a file that is there with the wrong contents gives 75, whether it
// holds no key or the secret one; the message tells those two apart.
const BadSealKey kBadSealKeys[] = {
    {"a key that is not there", "", 53, "No such file"},
    {"a file that holds no key", "hello\n", 75, "not a public key file"},
    {"the secret key file", "# secret\n" + ToBase64(std::string(64, 's')) + "\n", 75, "a secret key file"},
};

class SealKeyRefused : public ::testing::TestWithParam<BadSealKey> {};

TEST_P(SealKeyRefused, TheFormEndsWithTheFileErrorBeforeTheIntroductionAndWritesNothing) {
  const BadSealKey& c = GetParam();
  SealingShop shop;
  // File() only names a path in the test's folder, so the key is configured but absent. That is
  // not the same as setting no key file at all, with which the form runs and logs the card in the
  // clear.
  if (c.contents.empty()) shop.s.kit.SetSealKeyFile(shop.s.folder.File("seal.pub"));
  else shop.WriteKey(c.contents);
  // Again a whole order is queued, so a form that ignored the bad key would go on to write a log
  // instead of stopping for want of keys.
  shop.s.kit.keys = {"y", "12 Main Street", "4111 1111 1111 1111", "y", " "};
  const auto exited = shop.s.Run();
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->exit_code, c.error_number);
  // The key is checked before anything is asked, so the caller never types a card that the form
  // could not seal.
  EXPECT_TRUE(shop.s.kit.CallsOf("ShowFile").empty());
  EXPECT_TRUE(shop.s.kit.CallsOf("InputLine").empty()) << "the continue question was asked";
  EXPECT_EQ(access(shop.s.config.OrderLogFile.c_str(), F_OK), -1) << "the log was created";
  // One local line has to carry both the path of the key file and the cause.
  ASSERT_EQ(shop.s.kit.local_lines.size(), 1u);
  const std::string& line = shop.s.kit.local_lines[0];
  EXPECT_NE(line.find(shop.s.kit.SealKeyFile()), std::string::npos) << line;
  EXPECT_NE(line.find(c.said), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Table, SealKeyRefused, ::testing::ValuesIn(kBadSealKeys),
                         [](const auto& info) { return CaseName(info.index, info.param.what); });

}  // namespace
}  // namespace vendaric
