// A whole call through the example shop, as a script of keys: every
// department and an item of each, a text item with indents, the ANSI item,
// an unknown key, a disabled department, two order forms (long answers and
// short ones with a card number that fails its check) and the support
// screen. The end-to-end tests compare every screen of it on several
// terminals; the benchmark counts its bytes on every wire.
#pragma once

#include <string>
#include <vector>

namespace vendaric {

struct SessionStep {
  std::string keys;   ///< sent in one piece ("" for the start of the call)
  std::string shows;  ///< a text the screen shows once the door has taken them
};

/// The steps, from the start of the call to the support screen; the last
/// step's key ends the door.
const std::vector<SessionStep>& WholeSessionScript();

}  // namespace vendaric
