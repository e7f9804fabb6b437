// The order form: title, refusal or introduction, the continue question, the
// configured questions with their input steps, and the save question.
#include "ordering/order_form.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorkit/base/activity_log.h"
#include "doorkit/kit/answer_types.h"
#include "errors/locations.h"
#include "ordering/card_number.h"
#include "ordering/order_log.h"
#include "session/show.h"

namespace vendaric {

namespace {

constexpr char kDoubleHorizontal = '\xCD';
constexpr std::string_view kTitle = "Ordering Section";
// Two wider than the title, so the line runs one character past each end.
constexpr std::size_t kUnderlineLength = 18;
constexpr std::string_view kRefusal = " Ordering section disabled by SysOp!! ";
constexpr std::string_view kContinueQuestion = "Do you want to continue [y/N]? ";
constexpr std::string_view kSaveQuestion = "Do you want to save your answers [y/N]??";
constexpr std::int16_t kYesNoLength = 1;
// The value the trap leaves after withdrawing an announcement.
constexpr std::int16_t kNothingAnnounced = 1;

bool IsYes(const std::string& key) { return key == "Y" || key == "y"; }

void AskYesNo(Door& door, std::string_view question) {
  door.vars.DoorCentre = 1;
  door.vars.DoorColour = 6;
  door.vars.DoorText = std::string(question);
  door.kit.PrepareText();
  door.kit.InputLine(kYesNoLength);
}

// Reads the answer into DoorKey; a card number is handed back as such too.
std::optional<CardAnswer> ReadAnswer(Door& door, const std::string& answer_type) {
  const AnswerType* type = AnswerTypeOf(answer_type);
  if (type == nullptr) {
    // The kit takes the line's limit from any other text itself.
    door.kit.InputLine(std::string_view(answer_type));
    return std::nullopt;
  }
  switch (type->step) {
    case AnswerStep::FreeText:
      door.kit.InputKind101();
      break;
    case AnswerStep::MenuKey:
      door.kit.GetMenuKey();
      break;
    case AnswerStep::OneCharacter:
      door.kit.InputLine(type->length);
      break;
    case AnswerStep::Telephone:
      door.kit.InputKind104();
      break;
    case AnswerStep::Date:
      door.kit.InputKind105();
      break;
    case AnswerStep::CardNumber:
      return EnterCardNumber(door, type->length);
  }
  return std::nullopt;
}

// The key card numbers are sealed to, when the shop seals them: read before
// the introduction, so that nobody types an order that could not be stored.
// A key that cannot be used ends the door with the trap's report for the
// file, and no card is ever written in the clear instead.
std::optional<SealPublicKey> ReadSealKey(Door& door) {
  const std::string& path = door.kit.SealKeyFile();
  if (path.empty()) return std::nullopt;
  std::optional<SealPublicKey> key;
  RunStep(door.kit.Failures(), [&] {
    door.vars.ExpectedError = kNothingAnnounced;
    try {
      key = ReadPublicKeyFile(path);
    } catch (DoorFailure& failure) {
      failure.file_note = "the key to seal card numbers to, " + failure.file_note +
                          ": no order is taken, so that no card is stored in the clear";
      throw;
    }
  });
  return key;
}

// Title, refusal or introduction, and the continue question. True when the
// caller goes on to the questions; `seal_to` then holds the key card numbers
// are sealed to, when the shop seals them.
bool OpenOrderForm(Door& door, std::optional<SealPublicKey>& seal_to) {
  LocationScope here(door, kLocOrderFormStart);
  const CatalogueConfig& cfg = door.config;
  // Title and its double underline.
  door.kit.ClearScreen();
  ShowCentred(door, 3, kTitle);
  ShowCentred(door, 7, std::string(kUnderlineLength, kDoubleHorizontal));
  // A closed form refuses, pauses and touches nothing else.
  if (cfg.OrderingDisabled == 1) {
    ShowCentred(door, 2, kRefusal);
    door.vars.DoorColour = 1;
    door.kit.PressAnyKey();
    return false;
  }
  seal_to = ReadSealKey(door);
  // The introduction file.
  door.vars.DoorColour = 3;
  door.kit.ShowFile(cfg.OrderIntroFile);
  // Only an exact "Y" or "y" goes on.
  AskYesNo(door, kContinueQuestion);
  return IsYes(door.vars.DoorKey);
}

// The card-number answers of one visit, by question (index q - 1).
using CardAnswers = std::vector<std::optional<CardAnswer>>;

// Question 1 always, then question q + 1 while QuestionCount is greater
// than q. Returns n, the number of questions asked; `cards` gets each
// question's card number, if it asked for one.
int AskQuestions(Door& door, CardAnswers& cards) {
  const CatalogueConfig& cfg = door.config;
  const int asked = std::clamp<int>(cfg.QuestionCount, 1, cfg.Questions.Size());
  for (int q = 1; q <= asked; ++q) {
    LocationScope here(door, QuestionLocation(q));
    door.vars.DoorCentre = 1;
    door.vars.DoorColour = 3;
    door.vars.DoorText = cfg.Questions[q].Prompt;
    door.kit.PrepareText();
    door.kit.ShowLine();
    cards.push_back(ReadAnswer(door, cfg.Questions[q].AnswerType));
    door.Answers[q] = door.vars.DoorKey;
  }
  return asked;
}

// The order log's policy for the running call: the lock is waited for through
// the kit, so the caller's line and the call's limits are watched meanwhile;
// the caller is told of a long wait and of an order kept in the side file;
// a failure of the log goes to the trap, whose report ends the door.
class CallPolicy : public LogPolicy {
 public:
  explicit CallPolicy(Door& door) : door_(door) {}
  static constexpr Millis kDeadline{10000};
  Millis LockDeadline() const override { return kDeadline; }
  Millis Now() override { return door_.kit.Time().Now(); }
  void Pause(Millis pause) override { door_.kit.Delay(static_cast<double>(pause.count()) / 1000); }
  void WaitingLong() override {
    door_.kit.Activity().Record("waiting for the order log: another node holds its lock");
    ShowCentred(door_, 6, kOrderWaitLine);
  }
  // Only an order the caller saved is announced as saved; a declined one
  // kept aside is the sysop's to know, not news for the caller.
  void SavedAside(const std::string&, OrderEnding end) override {
    if (end == OrderEnding::Saved) ShowCentred(door_, 6, kOrderSavedAsideLine);
  }
  void Fail(const DoorFailure& failure) override {
    RunStep(door_.kit.Failures(), [&] {
      door_.vars.ExpectedError = kNothingAnnounced;
      throw failure;
    });
  }

 private:
  Door& door_;
};

// The policy of a door that is ending: a brief wait, nothing shown; what the
// sysop must know (an order kept in the side file, one that could not be
// kept) goes to the sysop's screen and the activity log.
class EndingPolicy : public BriefWait {
 public:
  explicit EndingPolicy(Door& door) : door_(door) {}
  void Fail(const DoorFailure& failure) override {
    door_.kit.WriteLocalLine("vendaric: " + failure.file_note);
    door_.kit.Activity().Record("order log: " + failure.file_note);
  }

 private:
  Door& door_;
};

// Takes the date and time once, when the caller agrees to go on, and begins
// the record with its header. A log that cannot be used is reported here.
void BeginOrderRecord(Door& door, OrderLog& log) {
  LocationScope here(door, kLocOrderFirstQuestion);
  // An announcement an earlier kit step left (53 after a file display, 57
  // around line input) never passes over a failure of the log or a later step.
  door.vars.ExpectedError = kNothingAnnounced;
  const LocalDateTime begun = door.kit.Time().LocalNow();
  const OrderLines header = OrderRecordHeader(begun, door.vars.CallerName, door.vars.CallerPhone);
  const std::string about = "node " + std::to_string(door.kit.NodeNumber()) + ", caller " +
                            Quoted(door.vars.CallerName) + ", begun " + OrderStampText(begun);
  CallPolicy policy(door);
  log.NotifyTo(door.kit.Notify());
  log.Begin(door.kit.ResolveFileName(door.config.OrderLogFile), door.kit.NodeNumber(), header, about, policy);
}

// Questions[q].Prompt and Answers[q] for q = 1..n, n held to 1..20; a card
// number's line is its own, sealed when the shop seals cards.
void EndOrderSaved(Door& door, OrderLog& log, int n, const CardAnswers& cards, const SealPublicKey* seal_to) {
  LocationScope here(door, kLocOrderSaved);
  const int asked = std::clamp(n, 1, door.config.Questions.Size());
  std::vector<OrderAnswer> answered;
  for (int q = 1; q <= asked; ++q) {
    const std::size_t i = static_cast<std::size_t>(q - 1);
    const CardAnswer* card = i < cards.size() && cards[i] ? &*cards[i] : nullptr;
    answered.push_back({door.config.Questions[q].Prompt, door.Answers[q], card});
  }
  CallPolicy policy(door);
  log.End(SavedRecordEnd(answered, seal_to), OrderEnding::Saved, policy);
}

void EndOrderAborted(Door& door, OrderLog& log) {
  LocationScope here(door, kLocOrderSaveQuestion);
  CallPolicy policy(door);
  log.End(AbortedRecordEnd(), OrderEnding::Aborted, policy);
}

// For a door that ends while a record is pending: appends it with the
// call-ended closing, or the closing already chosen when the door ended
// while waiting for the lock.
void EndOrderInterrupted(Door& door, OrderLog& log) {
  EndingPolicy policy(door);
  log.End(CallEndedRecordEnd(), OrderEnding::CallEnded, policy);
}

// The save question, then the saved record with the closing file and
// a pause, or the aborted record with nothing after it.
void FinishOrder(Door& door, OrderLog& log, int asked, const CardAnswers& cards, const SealPublicKey* seal_to) {
  const CatalogueConfig& cfg = door.config;
  {
    LocationScope here(door, kLocOrderSaveQuestion);
    EmptyLine(door);
    AskYesNo(door, kSaveQuestion);
    if (!IsYes(door.vars.DoorKey)) {
      EndOrderAborted(door, log);
      door.kit.Activity().Record("order aborted: the caller did not save it");
      return;
    }
  }
  LocationScope here(door, kLocOrderSaved);
  EndOrderSaved(door, log, asked, cards, seal_to);
  door.kit.Activity().Record("order saved: " + std::to_string(asked) + " answers in " + cfg.OrderLogFile);
  door.kit.ShowFile(cfg.OrderClosingFile);
  door.kit.PressAnyKey();
}

}  // namespace

void RunOrderForm(Door& door) {
  std::optional<SealPublicKey> seal_to;
  if (!OpenOrderForm(door, seal_to)) return;
  OrderLog log;
  try {
    int asked = 0;
    CardAnswers cards;
    {
      // End the answer's line; the header is in the log before question 1.
      LocationScope here(door, kLocOrderFirstQuestion);
      EmptyLine(door);
      BeginOrderRecord(door, log);
      asked = AskQuestions(door, cards);
    }
    FinishOrder(door, log, asked, cards, seal_to ? &*seal_to : nullptr);
  } catch (const DoorExited&) {
    // A door that ends mid-form, the call gone or a failure reported, still
    // leaves a whole record; one already on its way to the log is not repeated.
    // A record no file could take has been reported as such by the failure.
    if (!log.RecordStored() && !log.RecordLost()) {
      door.kit.Activity().Record("order not saved: the door ended in the order form");
    }
    EndOrderInterrupted(door, log);
    throw;
  }
}

}  // namespace vendaric
