// Reading the configuration file's program fields into CatalogueConfig.
#pragma once

#include <string>

#include "doorkit/base/failure.h"
#include "doorkit/base/field_file.h"
#include "session/door.h"

namespace vendaric {

/// Which field of the configuration was read; department, item and question
/// count from 1 where they apply and are 0 elsewhere.
enum class ConfigField {
  Title,
  Note,                 ///< read and not used
  HeadingSeparator,     ///< before the department list
  DepartmentName,
  DepartmentSwitch,
  ItemsSeparator,       ///< before the first department's items
  ItemName,
  ItemFile,
  ItemSwitch,
  DepartmentEnd,        ///< the separator after a department's ten items
  OrderIntroFile,
  OrderClosingFile,
  OrderLogFile,
  OrderingSwitch,
  QuestionsSeparator,
  QuestionPrompt,
  QuestionAnswerType,
};

struct ConfigFieldId {
  ConfigField field = ConfigField::Title;
  int department = 0;
  int item = 0;
  int question = 0;
};

/// Told of every field as it is read, with the text as read and where it stood.
class ConfigFieldObserver {
 public:
  virtual ~ConfigFieldObserver() = default;
  virtual void FieldRead(const ConfigFieldId& id, const std::string& text,
                         const FieldFile::FieldPlace& place) = 0;
};

/// Reads file 1 from the program's first field into door.config, each field a
/// step under the trap. A read past the end of the file leaves by
/// ConfigurationReadEnded; what was read so far stays in the record.
/// QuestionCount is kept equal to the number of complete questions read.
void ReadConfiguration(Door& door, ConfigFieldObserver* observer = nullptr);

/// The same reading from any field file, each field a step under `failures`,
/// with every field handed to the observer as well (when there is one).
void ReadConfigurationFields(FieldFile& file, FailureHandler& failures, CatalogueConfig& cfg,
                             ConfigFieldObserver* observer = nullptr);

/// The rules that hold whichever way the reading stopped: with no complete
/// question the ordering section is off.
void ApplyEndOfReadRules(CatalogueConfig& cfg);

/// Ends the configuration read, whichever way it stopped: ReadingConfig back
/// to 0, file 1 closed, and the end-of-read rules applied.
void CloseConfiguration(Door& door);

}  // namespace vendaric
