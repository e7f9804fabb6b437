// The configuration file's fields, in their fixed order: title, department
// list, ten item sections, the order files, and up to twenty questions.
#include "startup/config_reader.h"

#include <string>

namespace vendaric {

namespace {

class FieldReader {
 public:
  explicit FieldReader(Door& door) : kit_(door.kit), file_(door.kit.ConfigFile()) {}

  void Text(std::string& out) {
    RunStep(kit_.Failures(), [&] { out = file_.ReadText(); });
  }
  void Integer(std::int16_t& out) {
    RunStep(kit_.Failures(), [&] { out = file_.ReadInteger(); });
  }
  /// Separator fields mark the sections and are thrown away.
  void Separator() {
    std::string ignored;
    Text(ignored);
  }
  bool AtEnd() const { return file_.AtEnd(); }

 private:
  DoorKit& kit_;
  FieldFile& file_;
};

void ReadDepartments(FieldReader& in, CatalogueConfig& cfg) {
  for (int d = 1; d <= 10; ++d) {
    in.Text(cfg.Departments[d].Name);
    in.Integer(cfg.Departments[d].Disabled);
  }
  in.Separator();
  for (int d = 1; d <= 10; ++d) {
    for (int i = 1; i <= 10; ++i) {
      CatalogueItem& item = cfg.Departments[d].Items[i];
      in.Text(item.Name);
      in.Text(item.File);
      in.Text(item.Disabled);
    }
    in.Separator();
  }
}

void ReadQuestions(FieldReader& in, CatalogueConfig& cfg) {
  for (int q = 1; q <= 20; ++q) {
    in.Text(cfg.Questions[q].Prompt);
    in.Text(cfg.Questions[q].AnswerType);
    cfg.QuestionCount = static_cast<std::int16_t>(q);
    if (in.AtEnd()) return;
  }
}

}  // namespace

void ReadConfiguration(Door& door) {
  CatalogueConfig& cfg = door.config;
  FieldReader in(door);
  // Header, department list, the ten item sections.
  in.Text(cfg.CatalogueTitle);
  in.Separator();  // a text that is read and not used
  in.Separator();
  ReadDepartments(in, cfg);
  // The order form's files and its switch.
  in.Text(cfg.OrderIntroFile);
  in.Text(cfg.OrderClosingFile);
  in.Text(cfg.OrderLogFile);
  in.Integer(cfg.OrderingDisabled);
  // The questions, unless the form is off or the file has ended.
  if (cfg.OrderingDisabled == 1 || in.AtEnd()) return;
  in.Separator();
  if (in.AtEnd()) return;
  ReadQuestions(in, cfg);
}

void CloseConfiguration(Door& door) {
  door.ReadingConfig = 0;
  door.kit.CloseConfigFile();
  if (door.config.QuestionCount == 0) door.config.OrderingDisabled = 1;
}

}  // namespace vendaric
