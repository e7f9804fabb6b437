// The configuration file's fields, in their fixed order: title, department
// list, ten item sections, the order files, and up to twenty questions.
#include "startup/config_reader.h"

#include <string>

namespace vendaric {

namespace {

class FieldReader {
 public:
  FieldReader(FieldFile& file, FailureHandler& failures, ConfigFieldObserver* observer)
      : file_(file), failures_(failures), observer_(observer) {}

  void Text(std::string& out, const ConfigFieldId& id) {
    std::string text;
    if (Read(text, id)) out = std::move(text);
  }
  void Integer(std::int16_t& out, const ConfigFieldId& id) {
    std::string text;
    if (Read(text, id)) out = LeadingInteger16(text);
  }
  /// Separator fields mark the sections and are thrown away.
  void Separator(const ConfigFieldId& id) {
    std::string ignored;
    Read(ignored, id);
  }
  bool AtEnd() const { return file_.AtEnd(); }

 private:
  bool Read(std::string& text, const ConfigFieldId& id) {
    const bool done = RunStep(failures_, [&] { text = file_.ReadText(); });
    if (done && observer_ != nullptr) observer_->FieldRead(id, text, file_.LastField());
    return done;
  }

  FieldFile& file_;
  FailureHandler& failures_;
  ConfigFieldObserver* observer_;
};

void ReadDepartments(FieldReader& in, CatalogueConfig& cfg) {
  for (int d = 1; d <= 10; ++d) {
    in.Text(cfg.Departments[d].Name, {ConfigField::DepartmentName, d});
    in.Integer(cfg.Departments[d].Disabled, {ConfigField::DepartmentSwitch, d});
  }
  in.Separator({ConfigField::ItemsSeparator});
  for (int d = 1; d <= 10; ++d) {
    for (int i = 1; i <= 10; ++i) {
      CatalogueItem& item = cfg.Departments[d].Items[i];
      in.Text(item.Name, {ConfigField::ItemName, d, i});
      in.Text(item.File, {ConfigField::ItemFile, d, i});
      in.Text(item.Disabled, {ConfigField::ItemSwitch, d, i});
    }
    in.Separator({ConfigField::DepartmentEnd, d});
  }
}

void ReadQuestions(FieldReader& in, CatalogueConfig& cfg) {
  for (int q = 1; q <= 20; ++q) {
    in.Text(cfg.Questions[q].Prompt, {ConfigField::QuestionPrompt, 0, 0, q});
    in.Text(cfg.Questions[q].AnswerType, {ConfigField::QuestionAnswerType, 0, 0, q});
    cfg.QuestionCount = static_cast<std::int16_t>(q);
    if (in.AtEnd()) return;
  }
}

}  // namespace

void ReadConfigurationFields(FieldFile& file, FailureHandler& failures, CatalogueConfig& cfg,
                             ConfigFieldObserver* observer) {
  FieldReader in(file, failures, observer);
  // Header, department list, the ten item sections.
  in.Text(cfg.CatalogueTitle, {ConfigField::Title});
  in.Separator({ConfigField::Note});  // a text that is read and not used
  in.Separator({ConfigField::HeadingSeparator});
  ReadDepartments(in, cfg);
  // The order form's files and its switch.
  in.Text(cfg.OrderIntroFile, {ConfigField::OrderIntroFile});
  in.Text(cfg.OrderClosingFile, {ConfigField::OrderClosingFile});
  in.Text(cfg.OrderLogFile, {ConfigField::OrderLogFile});
  in.Integer(cfg.OrderingDisabled, {ConfigField::OrderingSwitch});
  // The questions, unless the form is off or the file has ended.
  if (cfg.OrderingDisabled == 1 || in.AtEnd()) return;
  in.Separator({ConfigField::QuestionsSeparator});
  if (in.AtEnd()) return;
  ReadQuestions(in, cfg);
}

void ReadConfiguration(Door& door, ConfigFieldObserver* observer) {
  ReadConfigurationFields(door.kit.ConfigFile(), door.kit.Failures(), door.config, observer);
}

void ApplyEndOfReadRules(CatalogueConfig& cfg) {
  if (cfg.QuestionCount == 0) cfg.OrderingDisabled = 1;
}

void CloseConfiguration(Door& door) {
  door.ReadingConfig = 0;
  door.kit.CloseConfigFile();
  ApplyEndOfReadRules(door.config);
}

}  // namespace vendaric
