// The configuration record: every value of the configuration file, filled once
// at start-up by ReadConfiguration and only read afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "session/one_based.h"

namespace vendaric {

struct CatalogueItem {
  std::string Name;
  std::string File;
  std::string Disabled;  ///< exactly "1" = refused
};

struct CatalogueDepartment {
  std::string Name;
  std::int16_t Disabled = 0;  ///< 1 = refused
  OneBased<CatalogueItem, 10> Items;
};

struct OrderQuestion {
  std::string Prompt;
  std::string AnswerType;
};

struct CatalogueConfig {
  std::string CatalogueTitle;
  OneBased<CatalogueDepartment, 10> Departments;
  std::string OrderIntroFile;
  std::string OrderClosingFile;
  std::string OrderLogFile;
  std::int16_t OrderingDisabled = 0;  ///< 1 = refused
  OneBased<OrderQuestion, 20> Questions;
  std::int16_t QuestionCount = 0;
};

}  // namespace vendaric
