// The order form: title, refusal or introduction, the continue question, the
// configured questions with their input steps, and the save question.
#include "ordering/order_form.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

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

enum class InputStep { Kind101, MenuKey, OneCharacter, Kind104, Kind105, CardNumber };

struct AnswerType {
  std::string_view code;
  InputStep step;
  std::int16_t length;  ///< the card number's maximum length
};

// Matched as whole, exact texts; any other text goes to InputLine itself.
constexpr AnswerType kAnswerTypes[] = {
    {"101", InputStep::Kind101, 0},    {"102", InputStep::MenuKey, 0},
    {"103", InputStep::OneCharacter, 0}, {"104", InputStep::Kind104, 0},
    {"105", InputStep::Kind105, 0},    {"106", InputStep::CardNumber, 16},
    {"107", InputStep::CardNumber, 23}, {"108", InputStep::CardNumber, 17},
};

bool IsYes(const std::string& key) { return key == "Y" || key == "y"; }

void AskYesNo(Door& door, std::string_view question) {
  door.vars.DoorCentre = 1;
  door.vars.DoorColour = 6;
  door.vars.DoorText = std::string(question);
  door.kit.PrepareText();
  door.kit.InputLine(kYesNoLength);
}

void ReadAnswer(Door& door, const std::string& answer_type) {
  for (const AnswerType& type : kAnswerTypes) {
    if (type.code != answer_type) continue;
    switch (type.step) {
      case InputStep::Kind101:
        return door.kit.InputKind101();
      case InputStep::MenuKey:
        return door.kit.GetMenuKey();
      case InputStep::OneCharacter:
        return door.kit.InputLine(kYesNoLength);
      case InputStep::Kind104:
        return door.kit.InputKind104();
      case InputStep::Kind105:
        return door.kit.InputKind105();
      case InputStep::CardNumber:
        return EnterCardNumber(door, type.length);
    }
  }
  // The kit takes the line's limit from the answer-type text itself.
  door.kit.InputLine(std::string_view(answer_type));
}

// Title, refusal or introduction, and the continue question. True when the
// caller goes on to the questions.
bool OpenOrderForm(Door& door) {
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
  // The introduction file.
  door.vars.DoorColour = 3;
  door.kit.ShowFile(cfg.OrderIntroFile);
  // Only an exact "Y" or "y" goes on.
  AskYesNo(door, kContinueQuestion);
  return IsYes(door.vars.DoorKey);
}

// Question 1 always, then question q + 1 while QuestionCount is greater
// than q. Returns n, the number of questions asked.
int AskQuestions(Door& door) {
  const CatalogueConfig& cfg = door.config;
  const int asked = std::clamp<int>(cfg.QuestionCount, 1, cfg.Questions.Size());
  for (int q = 1; q <= asked; ++q) {
    LocationScope here(door, QuestionLocation(q));
    door.vars.DoorCentre = 1;
    door.vars.DoorColour = 3;
    door.vars.DoorText = cfg.Questions[q].Prompt;
    door.kit.PrepareText();
    door.kit.ShowLine();
    ReadAnswer(door, cfg.Questions[q].AnswerType);
    door.Answers[q] = door.vars.DoorKey;
  }
  return asked;
}

// The save question, then the saved record with the closing file and
// a pause, or the aborted record with nothing after it.
void FinishOrder(Door& door, OrderLog& log, int asked) {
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
  EndOrderSaved(door, log, asked);
  door.kit.Activity().Record("order saved: " + std::to_string(asked) + " answers in " + cfg.OrderLogFile);
  door.kit.ShowFile(cfg.OrderClosingFile);
  door.kit.PressAnyKey();
}

}  // namespace

void RunOrderForm(Door& door) {
  if (!OpenOrderForm(door)) return;
  OrderLog log;
  try {
    int asked = 0;
    {
      // End the answer's line; the header is in the log before question 1.
      LocationScope here(door, kLocOrderFirstQuestion);
      EmptyLine(door);
      BeginOrderRecord(door, log);
      asked = AskQuestions(door);
    }
    FinishOrder(door, log, asked);
  } catch (const DoorExited&) {
    door.kit.Activity().Record("order not saved: the door ended in the order form");
    // A door that ends mid-form, the call gone or a failure reported, still
    // leaves a whole record; one already on its way to the log is not repeated.
    EndOrderInterrupted(log);
    throw;
  }
}

}  // namespace vendaric
