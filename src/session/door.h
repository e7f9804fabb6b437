// The session bundle: everything one call of the door shares, passed by
// reference to every screen and step instead of globals.
#pragma once

#include <cstdint>
#include <string>

#include "doorkit/kit/door_kit.h"
#include "doorkit/kit/door_vars.h"
#include "session/catalogue_config.h"
#include "session/one_based.h"

namespace vendaric {

using AnswerSlots = OneBased<std::string, 20>;

/// The screens of the catalogue's state machine; each screen names the next.
enum class Screen { MainMenu, Department, Support };

struct Door {
  Door(DoorKit& k, DoorVars& v, CatalogueConfig& c, AnswerSlots& a)
      : kit(k), vars(v), config(c), Answers(a) {}

  DoorKit& kit;
  DoorVars& vars;
  CatalogueConfig& config;
  AnswerSlots& Answers;
  int location = 0;               ///< the step's location number for a failure report
  std::int16_t ReadingConfig = 0;
  std::string TitleSeparator;
  /// The text after "Compiled:" on the opening screen. It is part of the
  /// program's own opening text and always says December 31, 1991: it does not
  /// follow the build, so the opening screen reads the same from every build
  /// and every package. The real build's date is what --version tells
  /// (kBuildDate in startup/version.h, from the changelog).
  std::string BuildDate;
  Screen next = Screen::MainMenu;
  int next_department = 0;        ///< 1..10 when next is Screen::Department
};

/// Sets the location number of the steps in its scope and restores the outer one.
class LocationScope {
 public:
  LocationScope(Door& door, int location) : door_(door), outer_(door.location) {
    door.location = location;
  }
  ~LocationScope() { door_.location = outer_; }
  LocationScope(const LocationScope&) = delete;
  LocationScope& operator=(const LocationScope&) = delete;

 private:
  Door& door_;
  int outer_;
};

}  // namespace vendaric
